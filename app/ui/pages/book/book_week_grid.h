#pragma once
// The week view of the appointment book for one target: a column per shown day of the week from
// its Saturday (a day is shown when the clinic works on it or when it holds a live appointment of
// the target), the day grid's rows, blocks, time column and background, a now line over today's
// column only, and the free cells painted by one layer per column.
//
// Built for speed: a column builds only its rows with blocks, and only those near the visible part
// (WindowedColumn); the columns beyond the first screen start a frame apart. The page hands in
// everything with `setInput`; the grid rebuilds on every input, on a resize and at each new minute.
#include <QDate>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/work_hours.h"
#include "ui/pages/book/windowed_column.h"
#include "ui/quick/quick_target.h"

struct NUV_APP_EXPORT BookWeekInput {
    QDate weekStart;  // a Saturday
    WorkHours hours;  // the clinic's
    QuickTarget target;
    QList<MedAppt> appts;  // the week's appointments loaded for the target, every status
    bool canBook = false;
};

class NUV_APP_EXPORT BookWeekGrid : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMinColumn = 118;
    static constexpr int kMaxColumn = 400;

    using TapHandler = std::function<void(const MedAppt& first, const QList<MedAppt>& group)>;
    using FreeHandler = std::function<void(const QDateTime& start, const QuickTarget& target)>;
    // A day head tapped: the page switches to that day's view.
    using DayHandler = std::function<void(const QDate& day)>;

    explicit BookWeekGrid(QWidget* parent = nullptr);
    void setHandlers(TapHandler onTap, FreeHandler onFree, DayHandler onDay);
    void setInput(BookWeekInput input);

    QScrollBar* verticalBar() const;
    QList<QDate> shownDays() const { return shownDays_; }
    bool wide() const { return wide_; }
    double columnWidth() const { return columnWidth_; }
    int visibleColumns() const { return visible_; }
    // The day columns' windowed rows, in day order.
    QList<WindowedColumn*> columns() const;

    // (grid width − 64) ÷ days, clamped to 118 … 400.
    static double columnWidthFor(double gridWidth, int days);

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    void rebuild();
    QWidget* makeHeader(const QList<QList<MedAppt>>& perDay, const QDateTime& now);
    QWidget* makeBody(const QList<QList<MedAppt>>& perDay, const QDateTime& now, int viewport);

    BookWeekInput input_;
    TapHandler onTap_;
    FreeHandler onFree_;
    DayHandler onDay_;
    QPointer<QWidget> shown_;
    QPointer<QScrollArea> vertical_;
    QList<QPointer<WindowedColumn>> columns_;
    QList<QDate> shownDays_;
    QTimer minute_;
    bool wide_ = false;
    double columnWidth_ = 0;
    int visible_ = 0;
    int keptScroll_ = 0;
    QSize builtFor_;
};
