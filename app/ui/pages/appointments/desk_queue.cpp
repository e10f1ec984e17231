/*
 * Lays out the embedded day queue from top to bottom: title, day arrows, booking buttons, filter
 * chips, legend, rows and the button for folded ones. Everything is built from the page's current
 * state, and the controls only call back into the page, which then rebuilds the whole layout. No
 * state is kept here between builds.
 */
#include "ui/pages/appointments/desk_queue.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_box.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/book_lists.h"
#include "ui/pages/appointments/desk_rules.h"

namespace desk_queue {

namespace {

QWidget* deskQueueDayRow(AppointmentsPage& page) {
    QPointer<AppointmentsPage> self(&page);
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The layout mirrors in a right-to-left language, so the two arrow characters are swapped as
    // well. Only the sign changes: "apPrev" goes to the day before in both directions.
    auto* prev = new Btn(rtl ? QStringLiteral("›") : QStringLiteral("‹"), BtnKind::plain);
    prev->setObjectName(QStringLiteral("apPrev"));
    prev->setOnPressed([self] {
        if (self) self->_pickDay(desk_rules::dayBefore(self->day()));
    });
    auto* next = new Btn(rtl ? QStringLiteral("‹") : QStringLiteral("›"), BtnKind::plain);
    next->setObjectName(QStringLiteral("apNext"));
    next->setOnPressed([self] {
        if (self) self->_pickDay(desk_rules::dayAfter(self->day()));
    });
    auto* date = new DateBox(page.day(), [self](QDate d) {
        if (self) self->_pickDay(d);
    });
    date->setObjectName(QStringLiteral("apDate"));
    row->addWidget(prev);
    row->addWidget(date, 1);
    row->addWidget(next);
    auto* box = new QWidget;
    box->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    return box;
}

}  // namespace

QWidget* build(AppointmentsPage& page) {
    QPointer<AppointmentsPage> self(&page);
    const MedEssentials& med = AppSession::med();
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("apQueueList"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(10);
    col->addWidget(new KitText(L::t(QStringLiteral("med.apTitle")), [] { return T::bold(17, C::ink()); }));
    col->addWidget(deskQueueDayRow(page));
    if (med.canBook()) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* book = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("med.apBook")));
        book->setObjectName(QStringLiteral("apBook"));
        book->setOnPressed([self] {
            if (self) self->start([self] { return self->_new(false); });
        });
        auto* walkIn = new Btn(L::t(QStringLiteral("med.apWalkIn")), BtnKind::plain);
        walkIn->setObjectName(QStringLiteral("apWalkIn"));
        walkIn->setIcon(59390);
        walkIn->setOnPressed([self] {
            if (self) self->start([self] { return self->_new(true); });
        });
        buttons->addWidget(book, 1);
        buttons->addWidget(walkIn, 1);
        col->addLayout(buttons);
    }
    if (QWidget* chips = book_lists::deptChips(page)) col->addWidget(chips);
    const QList<MedAppt> shown = page._shown();
    // The legend gets the full list, before folding, so closed appointments are counted even while
    // their rows are hidden.
    col->addWidget(book_lists::statusLegend(shown));
    // Before the day is loaded an empty list says nothing about the day, so the message waits for
    // `loaded()`. Staff without a department get their own text, because their list is empty for
    // another reason.
    if (page.loaded() && shown.isEmpty()) {
        const bool staffWithout = med.isStaff() && med.myDepts.isEmpty();
        auto* empty =
            new KitText(L::t(staffWithout ? QStringLiteral("tk.staffNoDepts") : QStringLiteral("med.apNone")),
                        [] { return T::reg(13, C::muted()); });
        empty->setObjectName(QStringLiteral("apEmpty"));
        col->addWidget(empty);
    }
    QList<MedAppt> rows;
    QList<MedAppt> folded;
    // Both lists keep the order of `shown`. With statuses 0, 3, 1, 4 the rows are 0 and 1 and the
    // folded ones 3 and 4; once closed ones are shown, all four are rows in their original places.
    for (const MedAppt& a : shown) (a.Status >= 3 && !page.showClosed() ? folded : rows) << a;
    // The final row counts as last only when no button follows. With folded appointments it keeps
    // its line and the space below it, leading down to the button.
    for (int i = 0; i < rows.size(); ++i)
        col->addWidget(book_lists::row(page, rows[i], i == rows.size() - 1 && folded.isEmpty()));
    if (!folded.isEmpty()) {
        QStringList parts = desk_rules::closedCounts(folded);
        parts << L::t(QStringLiteral("med.stShow"));
        auto* show = new Btn(format::joinDot(parts), BtnKind::plain);
        show->setObjectName(QStringLiteral("apShowDone"));
        show->setIcon(59500);
        show->setFullWidth(true);
        // The button only unfolds: in the rebuilt layout `folded` is empty, so the button is no
        // longer there.
        show->setOnPressed([self] {
            if (self) self->_setShowClosed(true);
        });
        col->addWidget(show);
    }
    // The stretch takes up the spare height of the resizable scroll area; without it a short day's
    // rows would be spread over the whole height.
    col->addStretch(1);
    area->setWidget(list);
    return area;
}

}  // namespace desk_queue
