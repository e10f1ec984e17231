#pragma once
// The month picker of the book's side panel: weeks from Saturday to Friday, the chosen day filled,
// today outlined, a dot on days with appointments, past and closed days in grey. It only reports:
// a tapped day through `onPick`, an arrow through `onMonth` (−1 or +1); the page moves and rebuilds.
#include <QDate>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/work_hours.h"

struct NUV_APP_EXPORT MonthCalendarInput {
    QDate month;                     // any day of the month shown
    QDate selected;                  // the page's day
    QMap<QString, int> counts;       // live appointments by YYYY-MM-DD; a missing day counts 0
    std::optional<WorkHours> hours;  // none: no day is closed
};

class NUV_APP_EXPORT MonthCalendar : public QWidget {
    Q_OBJECT
  public:
    explicit MonthCalendar(QWidget* parent = nullptr);
    void setHandlers(std::function<void(const QDate&)> onPick, std::function<void(int)> onMonth);
    void setInput(MonthCalendarInput input);

    // Empty cells before day 1: 0 for a month from a Saturday, 6 from a Friday.
    static int offsetOf(const QDate& month);
    // Cell "cal-YYYY-MM-DD" of a shown day, or null.
    QWidget* cell(const QDate& day) const;

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void rebuild();

    MonthCalendarInput input_;
    std::function<void(const QDate&)> onPick_;
    std::function<void(int)> onMonth_;
    QWidget* content_ = nullptr;
};
