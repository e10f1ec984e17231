#include "ui/pages/appointments/book_grid_parts.h"

#include <QPointer>
#include <QSize>
#include <QVBoxLayout>
#include <optional>

#include "data/local/app_session.h"
#include "data/records/work_hours.h"
#include "nuv_ui/controls/busy_ring.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/book/book_day_grid.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/book_week_grid.h"
#include "ui/quick/quick_target.h"

namespace book_grid_parts {

namespace {

BookDayGrid::TapHandler bookGridTap(AppointmentsPage& page) {
    QPointer<AppointmentsPage> self(&page);
    return [self](const MedAppt& first, const QList<MedAppt>& group) {
        if (self) self->start([self, first, group] { return self->_tapAppt(first, group); });
    };
}

BookDayGrid::FreeHandler bookGridFree(AppointmentsPage& page) {
    QPointer<AppointmentsPage> self(&page);
    return [self](const QDateTime& start, const QuickTarget& target) {
        if (self) self->start([self, start, target] { return self->_free(start, target); });
    };
}

bool bookGridSameHours(const WorkHours& a, const WorkHours& b) {
    return a.days == b.days && a.from == b.from && a.to == b.to && a.slot == b.slot &&
           a.explicit_ == b.explicit_;
}

bool bookGridSameColumns(const QList<QuickTarget>& a, const QList<QuickTarget>& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].userName != b[i].userName || a[i].deptId != b[i].deptId || a[i].isDept != b[i].isDept ||
            a[i].label() != b[i].label())
            return false;
    return true;
}

// The day's list is compared by identity: the store hands back the very same list while the day
// did not change.
bool bookGridSameDay(const BookDayInput& a, const BookDayInput& b) {
    return a.day == b.day && a.canBook == b.canBook && a.appts.size() == b.appts.size() &&
           a.appts.constData() == b.appts.constData() && bookGridSameHours(a.hours, b.hours) &&
           bookGridSameColumns(a.targets, b.targets);
}

// The size of the grid (or the progress indicator) that the page shows now in the place the new
// grid takes: a week grid built at that size is built once, where one built at a new widget's
// default size is built again when the layout first sizes it.
std::optional<QSize> bookGridShownSize(const AppointmentsPage& page) {
    for (const char* name : {"apWeekGrid", "apDayGrid", "apGridBusy"})
        if (const auto* shown = page.findChild<QWidget*>(QLatin1String(name)); shown && shown->isVisible())
            return shown->size();
    return std::nullopt;
}

}  // namespace

QWidget* dayGrid(AppointmentsPage& page, const QList<QuickTarget>& columns) {
    BookDayInput input{page.day(), *page.hours(), columns, page.appts(), AppSession::med().canBook()};
    // The page's previous body may still hold the same day's grid: it moves over as it is.
    auto* grid = page.findChild<BookDayGrid*>(QStringLiteral("apDayGrid"));
    if (!grid || !bookGridSameDay(grid->input(), input)) {
        grid = new BookDayGrid;
        grid->setObjectName(QStringLiteral("apDayGrid"));
        grid->setHandlers(bookGridTap(page), bookGridFree(page));
        grid->setInput(std::move(input));
    }
    page.attachScroll(grid->verticalBar());
    return grid;
}

QWidget* weekGrid(AppointmentsPage& page, const QuickTarget& target) {
    QPointer<AppointmentsPage> self(&page);
    auto* grid = new BookWeekGrid;
    grid->setObjectName(QStringLiteral("apWeekGrid"));
    grid->setHandlers(bookGridTap(page), bookGridFree(page), [self](const QDate& day) {
        if (!self) return;
        self->_setView(0);
        self->_pickDay(day);
    });
    if (const std::optional<QSize> size = bookGridShownSize(page)) grid->resize(*size);
    grid->setInput({book_views::weekStartOf(page.day()), *page.hours(), target, page.weekAppts(),
                    AppSession::med().canBook()});
    page.attachScroll(grid->verticalBar());
    return grid;
}

QWidget* busy() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("apGridBusy"));
    auto* col = new QVBoxLayout(box);
    col->addStretch(1);
    auto* spinner = new BusyRing(28);
    spinner->setObjectName(QStringLiteral("busy-spinner"));
    col->addWidget(spinner, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return box;
}

}  // namespace book_grid_parts
