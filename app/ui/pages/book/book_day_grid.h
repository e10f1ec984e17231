#pragma once
// The day view of the appointment book: one column per booking target, one 44-px row per slot of
// the view hours, appointment blocks, free cells, the time column (on the reading-start side), the
// closed and past time shaded, and a line at the current time.
//
// The page hands in everything with `setInput` and owns the reactions through the two handlers;
// nothing here reads the store. The grid rebuilds on every input, when its width gives the columns
// another width, and at each new minute (the now line and the free cells follow the clock). A
// closed day without a live appointment shows "Day off" with the day's caption instead.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/work_hours.h"
#include "ui/quick/quick_target.h"

struct NUV_APP_EXPORT BookDayInput {
    QDate day;
    WorkHours hours;             // the clinic's
    QList<QuickTarget> targets;  // the columns, in order, already filtered by the page
    QList<MedAppt> appts;        // the day's appointments and tickets, every status
    bool canBook = false;        // without the book right no free cell is offered
};

class NUV_APP_EXPORT BookDayGrid : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMinColumn = 180;
    static constexpr int kMaxColumn = 600;

    // A block tapped: its first appointment and every appointment starting inside its rows.
    using TapHandler = std::function<void(const MedAppt& first, const QList<MedAppt>& group)>;
    // A free cell tapped: the slot's start and its target.
    using FreeHandler = std::function<void(const QDateTime& start, const QuickTarget& target)>;

    explicit BookDayGrid(QWidget* parent = nullptr);
    void setHandlers(TapHandler onTap, FreeHandler onFree);
    // Shows the day; the vertical scroll position is kept.
    void setInput(BookDayInput input);
    const BookDayInput& input() const { return input_; }

    // The page scrolls it (to an hour before now after its first load).
    QScrollBar* verticalBar() const;
    bool dayOff() const { return dayOff_; }
    bool wide() const { return wide_; }
    double columnWidth() const { return columnWidth_; }

    // (grid width − 64) ÷ targets, clamped to 180 … 600; the available width without a target.
    static double columnWidthFor(double gridWidth, int targets);
    // The first slot of the clinic's hours that has not ended and that no live appointment of the
    // target takes; none on a closed day.
    static std::optional<QDateTime> firstFree(const BookDayInput& input, const QuickTarget& target,
                                              const QDateTime& now);
    // "{n} appointments", then the first free time, or for a department "Department".
    static QString headCaption(const BookDayInput& input, const QuickTarget& target, const QDateTime& now);

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    // The same, from the target's own appointments and the clinic's slot starts of the day, which
    // the grid works out once for all its heads.
    static std::optional<QDateTime> firstFreeOf(const QList<MedAppt>& mine, const BookDayInput& input,
                                                const QList<QDateTime>& clinicStarts, const QDateTime& now);
    static QString captionOf(const QList<MedAppt>& mine, const BookDayInput& input, const QuickTarget& target,
                             const QList<QDateTime>& clinicStarts, const QDateTime& now);
    void rebuild();
    void armMinute();
    QWidget* makeHeader(double colW, const QList<QList<MedAppt>>& perTarget, const QDateTime& now);
    QWidget* makeBody(double colW, double bodyW, const QList<QList<MedAppt>>& perTarget,
                      const QDateTime& now);

    BookDayInput input_;
    TapHandler onTap_;
    FreeHandler onFree_;
    QPointer<QWidget> shown_;
    QPointer<QScrollArea> vertical_;
    QTimer minute_;
    bool dayOff_ = false;
    bool wide_ = false;
    double columnWidth_ = 0;
    int keptScroll_ = 0;
};
