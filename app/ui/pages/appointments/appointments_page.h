#pragma once
// The appointment book: one clinic day or week, its appointments and tickets, the counts per day, the
// clinic's hours and the booking targets, kept fresh after every sync and every change made here.
// AppointmentsPage: appointments_page.cpp (state, choice of layout, scrolling), appointments_page_loading.cpp
// (reads, refresh, day, view and target changes, booking), appointments_page_moves.cpp (call-in, arrival,
// a grid cell's tap). The layouts build from the page's state: desk_queue (embedded),
// appointments_wide_desk with desk_side_panel (wide), appointments_day_list (narrow).
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/work_hours.h"
#include "data/store/med_store.h"
#include "ui/quick/quick_target.h"

class QScrollBar;
class QVBoxLayout;
struct PullCounts;

class NUV_APP_EXPORT AppointmentsPage : public QWidget {
    Q_OBJECT
  public:
    // Wide from this width on; narrower windows get the narrow layout.
    static constexpr int kWideFrom = 1000;

    // `embedded`: the desk queue of the main page, which reads only the day. `startAction` "book"
    // or "walkIn" opens the new-appointment dialog after the first frame.
    explicit AppointmentsPage(bool embedded = false, std::optional<QString> startAction = std::nullopt,
                              QWidget* parent = nullptr);
    ~AppointmentsPage() override;

    QDate day() const { return day_; }
    int view() const { return view_; }
    QString deptFilter() const { return dept_; }
    QString colFilter() const { return col_; }
    bool showClosed() const { return showClosed_; }
    QDate month() const { return month_; }
    bool embedded() const { return embedded_; }
    bool loaded() const { return loaded_; }
    // Whether the shown appointments are the chosen day's: false from a day change until its read
    // arrives, while the previous day stays on screen and no free slot may be booked.
    bool dayCurrent() const { return loaded_ && apptsDay_ == day_; }
    const QList<MedAppt>& appts() const { return *appts_; }
    const QMap<QString, int>& counts() const { return counts_; }
    const QList<MedAppt>& weekAppts() const { return weekAppts_; }
    bool weekLoading() const { return weekLoading_; }
    const std::optional<WorkHours>& hours() const { return hours_; }
    bool wide() const { return wide_; }
    // Day lists applied and rebuilds made so far.
    int dayApplied() const { return dayApplied_; }
    int dayReads() const { return gen_; }
    int rebuilds() const { return rebuilds_; }
    // Work started from the page that has not ended.
    int busy() const { return busy_; }

    // Re-reads the day; then, unless embedded, the book with counts. Only the newest read applies.
    QCoro::Task<> _load();
    // Hours (once), the day counts (with `withCounts`) and the week target's week, applied together.
    QCoro::Task<> _loadBook(bool withCounts = true);
    std::optional<QuickTarget> _weekTarget() const;
    QList<MedAppt> _shown() const;
    QString _deptOf(const MedAppt& appt) const;
    void _pickDay(QDate day);
    void _setView(int view);
    void _pickWeekCol(const QuickTarget& target);
    void _setDept(const QString& deptId);
    // The wide day grid's target filter: one target key, or empty for all columns.
    void _setCol(const QString& key);
    void _setShowClosed(bool on);
    // The month calendar's arrows: the month moves by `delta`, then the counts follow.
    void _moveMonth(int delta);
    // Calls a waiting patient of the queue card in, then opens the ticket or the visit; a call refused
    // on the re-read copy (gone, moved elsewhere, not movable) only reloads.
    QCoro::Task<> _call(MedAppt appt);
    // The day list's one-tap arrival; an appointment no longer booked only reloads.
    QCoro::Task<> _arrive(MedAppt appt);
    // A grid block: asks which appointment when the cell holds several, then its action sheet.
    QCoro::Task<> _tapAppt(MedAppt appt, QList<MedAppt> cell);
    // Puts now about an hour below the top of the shown grid.
    void _toNow();
    // The layouts hand in the grid's scroll bar: it takes the page's position and keeps it current.
    void attachScroll(QScrollBar* bar);
    // Runs work started by a tap of the page; its failure is logged and shown.
    void start(std::function<QCoro::Task<>()> job);
    // Books the free slot at `time` for the target; nothing without hours or the book right.
    QCoro::Task<> _free(QDateTime time, QuickTarget target);
    // The new-appointment dialog; a walk-in moves the page to today.
    QCoro::Task<> _new(bool walkIn);
    // The appointment's action sheet, reloading the page.
    QCoro::Task<> _act(MedAppt appt);

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void rebuild();
    // The day's read; then the book, its counts re-read when `recount` or when the day moved out of
    // the counted dates.
    QCoro::Task<> loadDay(bool recount);
    // The dates the counts are read for around the chosen day and the shown month.
    std::pair<QDate, QDate> countSpan() const;
    // Once after a day or view change, after the next frame, the grid goes to about now.
    void scrollSoon();
    void applyScroll();
    void onSync();
    void onPulled(const PullCounts& counts);

    bool embedded_;
    std::optional<QString> startAction_;
    bool started_ = false;
    QDate day_;
    MedStore::DayList appts_;
    QDate apptsDay_;  // the day `appts_` belongs to
    bool loaded_ = false;
    QString dept_;
    bool showClosed_ = false;
    QString col_;
    int scrollY_ = 0;
    bool scrolled_ = false;
    QPointer<QScrollBar> bar_;
    bool applyingScroll_ = false;
    int gen_ = 0;
    int view_ = 0;
    std::optional<WorkHours> hours_;
    QMap<QString, int> counts_;
    std::optional<std::pair<QDate, QDate>> counted_;  // the span `counts_` was read for
    QList<MedAppt> weekAppts_;
    bool weekLoading_ = false;
    QString weekKey_;
    QDate month_;
    int bookGen_ = 0;
    bool wide_ = false;
    int dayApplied_ = 0;
    int rebuilds_ = 0;
    int busy_ = 0;
    QVBoxLayout* box_ = nullptr;
    QPointer<QWidget> body_;
};
