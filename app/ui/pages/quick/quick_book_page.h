#pragma once
// The quick booking page: for one chosen doctor or service department, a grid of today and the next
// 13 days by the clinic's slots (past, taken, free); a tap on a free slot books the picked patient
// and closes the page with the appointment. Also the first free slot of today for the quick home.
// The grid is drawn in quick_book_page_grid.cpp. UI thread.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_essentials.h"
#include "data/records/work_hours.h"
#include "data/store/book_entry.h"
#include "ui/parts/page_frame.h"
#include "ui/quick/quick_pick.h"
#include "ui/quick/quick_target.h"

namespace quick_book_page {

// The start of the earliest slot of today from now that is free for the signed-in doctor, or for
// any of the clinic's doctors; none on a day off or when every slot left is taken.
NUV_APP_EXPORT std::optional<QDateTime> firstFreeToday(const WorkHours& hours, const QList<MedAppt>& appts);

// The slot of a start minute of the day, -1 outside the opening hours.
NUV_APP_EXPORT int _slotOfMinute(const WorkHours& hours, int minute);
// Whether an appointment of that department can be a doctor's own: none, or a known clinic
// department (a ticket of a service or unknown department is not).
NUV_APP_EXPORT bool _doctorsOwn(const MedEssentials& med, const QString& deptId);
// The width of a day column on a screen of that width.
NUV_APP_EXPORT int _columnWidth(int screenWidth);

}  // namespace quick_book_page

class NUV_APP_EXPORT QuickBookPage : public PageFrame {
    Q_OBJECT
  public:
    static constexpr int kDays = 14, kRowPitch = 52, kCellHeight = 46, kColumnGap = 6;

    explicit QuickBookPage(QuickPick pick, QWidget* parent = nullptr);

    // The booked appointment of a closed page's result; none for the back button.
    static std::optional<MedAppt> bookedOf(const QVariant& result);

    const QuickPick& pick() const { return pick_; }
    bool loaded() const { return loaded_; }
    bool booking() const { return booking_; }
    const QList<QuickTarget>& targets() const { return targets_; }
    // The chosen target, none without targets.
    std::optional<QuickTarget> _t() const;
    const QString& kind() const { return kind_; }
    const QString& usual() const { return usual_; }
    const std::optional<WorkHours>& hours() const { return hours_; }
    // The start of the loaded range.
    const QDateTime& rangeStart() const { return rangeStart_; }
    QScrollArea* grid() const { return gridArea_; }

    void _choose(int target);
    void _setKind(const QString& kind);
    QCoro::Task<> _book(QDateTime start);
    QCoro::Task<> _taken(QDateTime start, QList<BookEntry> appts);
    // The appointments of the chosen target by "YYYY-MM-DD|slot".
    const QHash<QString, QList<BookEntry>>& _cells();

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    QCoro::Task<> _load();
    void _scrollToNow();
    void _redraw();
    QWidget* _body();
    QWidget* _chips();
    QWidget* _kindRow();
    QWidget* _legend();
    QWidget* _head(const QDate& day, int width);
    QWidget* _column(const QDate& day, int width);
    void _buildVisibleColumns();

    QuickPick pick_;
    QList<QuickTarget> targets_;
    int chosen_ = 0;
    QString usual_;
    QString kind_ = QStringLiteral("exam");
    std::optional<WorkHours> hours_;
    QDateTime rangeStart_;
    QList<BookEntry> entries_;
    QHash<QString, QList<BookEntry>> cells_;
    // The chosen target the cells were built for (-1: no target); dropped after a reload.
    static constexpr int kCellsDropped = -2;
    int cellsFor_ = kCellsDropped;
    bool loaded_ = false;
    bool booking_ = false;
    bool scrolledToNow_ = false;
    QPointer<QScrollArea> gridArea_;
    QPointer<QScrollArea> headArea_;
    QList<QPointer<QWidget>> columns_;
    QList<QDate> days_;
    int columnWidth_ = 0;
};
