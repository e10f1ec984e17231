#include "ui/pages/appointments/book_grid_parts.h"

#include <QPointer>
#include <QVBoxLayout>

#include "data/local/app_session.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/book/book_day_grid.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/book_week_grid.h"
#include "ui/pages/sign_in/busy_spinner.h"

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

}  // namespace

QWidget* dayGrid(AppointmentsPage& page, const QList<QuickTarget>& columns) {
    auto* grid = new BookDayGrid;
    grid->setObjectName(QStringLiteral("apDayGrid"));
    grid->setHandlers(bookGridTap(page), bookGridFree(page));
    grid->setInput({page.day(), *page.hours(), columns, page.appts(), AppSession::med().canBook()});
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
    col->addWidget(new BusySpinner(28), 0, Qt::AlignHCenter);
    col->addStretch(1);
    return box;
}

}  // namespace book_grid_parts
