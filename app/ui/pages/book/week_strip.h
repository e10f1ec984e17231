#pragma once
// The week picker of the book's narrow layout, on the page's band: seven pills from the week's
// Saturday with the short day name, the day of the month, and the day's count ("·" for none) or
// "Off" for a closed day. It only reports a tapped day through `onPick`.
#include <QDate>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/work_hours.h"

struct NUV_APP_EXPORT WeekStripInput {
    QDate weekStart;  // a Saturday
    QDate selected;
    QMap<QString, int> counts;       // live appointments by YYYY-MM-DD
    std::optional<WorkHours> hours;  // none: no day is closed
};

class NUV_APP_EXPORT WeekStrip : public QWidget {
    Q_OBJECT
  public:
    explicit WeekStrip(QWidget* parent = nullptr);
    void setOnPick(std::function<void(const QDate&)> onPick);
    void setInput(WeekStripInput input);

    // The three lines of a day's pill.
    static QStringList linesOf(const QDate& day, const WeekStripInput& input);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void rebuild();

    WeekStripInput input_;
    std::function<void(const QDate&)> onPick_;
    QWidget* content_ = nullptr;
};
