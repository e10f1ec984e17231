/*
 * Builds the side panel as a snapshot of the page's state: build reads the page once and stacks
 * the calendar, the queue card and the first-free card in a scroll area. The rows get their order,
 * waiting minutes and free starts from desk_rules. Taps go back to the page through guarded
 * pointers, since a widget's handler may fire after the page is gone. Nothing here refreshes
 * itself, so new data or a later time needs a new panel.
 */
#include "ui/pages/appointments/desk_side_panel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/dash_card.h"
#include "nuv_ui/controls/chip_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/book_lists.h"
#include "ui/pages/appointments/desk_rules.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/month_calendar.h"
#include "ui/pages/send_dept/send_dept_rules.h"

namespace desk_side_panel {

namespace {

QWidget* sideLine() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget does not fill its background with the palette's Window colour unless this is
    // on; without it the line would not show.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, C::tone(0xFFEEF2F1));
    line->setPalette(pal);
    return line;
}

QWidget* sideQueueRow(AppointmentsPage& page, const MedAppt& a, const QDateTime& now) {
    QPointer<AppointmentsPage> self(&page);
    const MedEssentials& med = AppSession::med();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("apQueue-") + a.Id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new KitText(a.PatientName, [] { return T::semi(14, C::ink()); });
    name->setWrap(false);
    texts->addWidget(name);
    // The line under the name starts with the doctor, or with the department's name when the
    // doctor's is blank.
    QStringList under{a.DoctorName.trimmed().isEmpty() ? med.deptName(page._deptOf(a)) : a.DoctorName};
    // Only status 1 shows a waiting time, and only with an arrival: one 25 minutes ago adds a
    // second part with 25, while no arrival leaves the first part alone.
    if (a.Status == 1)
        if (const std::optional<int> wait = desk_rules::waitMinutes(a, now))
            under << L::f(QStringLiteral("book.waitMin"), {*wait});
    auto* sub = new KitText(format::joinDot(under), [] { return T::reg(12, C::muted()); });
    sub->setObjectName(QStringLiteral("apQueueSub-") + a.Id);
    sub->setWrap(false);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    // A row ends in a pill for status 2, in a call chip when canMoveAppt allows the move, and
    // otherwise in nothing.
    if (a.Status == 2) {
        line->addWidget(dash::catPill(
            L::t(send_dept::isReferral(a) ? QStringLiteral("tk.s2") : QStringLiteral("med.apS2")), 0));
    } else if (send_dept::canMoveAppt(a)) {
        // The appointment is captured by value because the queue it comes from is a local of
        // sideQueueCard and is gone by the time the chip is tapped.
        auto* call = new ChipBtn(
            L::t(QStringLiteral("book.call")),
            [self, a] {
                if (self) self->start([self, a] { return self->_call(a); });
            },
            61257);
        call->setObjectName(QStringLiteral("apCall-") + a.Id);
        line->addWidget(call);
    }
    return row;
}

QWidget* sideQueueCard(AppointmentsPage& page, const QDateTime& now) {
    const QList<MedAppt> queue = desk_rules::queueOrder(page.appts());
    // The callback holds references to the local queue and to the caller's time, so it may run
    // only during this call and must not be stored. The whole queue is passed, not just the rows
    // shown.
    return book_lists::queueCard(queue, [&page, &queue, &now](QVBoxLayout* col) {
        if (queue.isEmpty()) {
            auto* empty =
                new KitText(L::t(QStringLiteral("book.queueEmpty")), [] { return T::reg(13, C::muted()); });
            empty->setObjectName(QStringLiteral("apQueueEmpty"));
            col->addWidget(empty);
        }
        // With eight appointments the loop adds six rows and five lines between them. The explicit
        // int is needed because size() returns a wider type than kQueueShown.
        for (int i = 0; i < std::min<int>(kQueueShown, queue.size()); ++i) {
            if (i > 0) col->addWidget(sideLine());
            col->addWidget(sideQueueRow(page, queue[i], now));
        }
    });
}

// Lays out one row per entry in the given order. An empty list would leave a card with a title and
// no rows, so build calls this only when there is something to show.
QWidget* sideFirstFreeCard(AppointmentsPage& page, const QList<desk_rules::FirstFree>& list) {
    QPointer<AppointmentsPage> self(&page);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (int i = 0; i < list.size(); ++i) {
        const desk_rules::FirstFree& f = list[i];
        if (i > 0) col->addWidget(sideLine());
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(8);
        auto* label = new KitText(f.target.label(), [] { return T::reg(13.5, C::ink()); });
        label->setWrap(false);
        row->addWidget(label, 1);
        auto* time = new KitText(format::hm(f.start), [] { return T::bold(14, C::ink()); });
        // Keeps hours before minutes when the surrounding text runs right to left.
        time->setLtr(true);
        row->addWidget(time);
        const QString key = book_views::targetKey(f.target);
        // Although f is a reference into the list, capturing it by value copies the entry. The
        // chip therefore keeps its own start and target after the list is gone, and passes on the
        // start found when the panel was built.
        auto* book = new ChipBtn(L::t(QStringLiteral("med.apBook")), [self, f] {
            if (self) self->start([self, f] { return self->_free(f.start, f.target); });
        });
        book->setObjectName(QStringLiteral("apFirst-") + key);
        row->addWidget(book);
        col->addLayout(row);
    }
    auto* card = new DashCard(58900, 0, L::t(QStringLiteral("book.firstFreeTitle")), body);
    card->setObjectName(QStringLiteral("apFirstFree"));
    return card;
}

}  // namespace

// The returned area has no parent, so the caller must place it in a layout or otherwise take
// ownership. The widgets inside belong to it.
QWidget* build(AppointmentsPage& page, const QList<QuickTarget>& targets, bool cannotBook) {
    QPointer<AppointmentsPage> self(&page);
    // One reading of the clock serves the today test, the waiting minutes and the free slots, so
    // the cards cannot disagree around a slot's end or midnight.
    const QDateTime now = Clock::now();
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("apSide"));
    area->setFrameShape(QFrame::NoFrame);
    // The panel follows the width of the area; with the horizontal bar switched off, wider content
    // could not be scrolled to.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QWidget;
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    auto* calendar = new MonthCalendar;
    calendar->setObjectName(QStringLiteral("apMonth"));
    calendar->setHandlers(
        [self](const QDate& d) {
            if (self) self->_pickDay(d);
        },
        [self](int delta) {
            if (self) self->_moveMonth(delta);
        });
    calendar->setInput({page.month(), page.day(), page.counts(), page.hours()});
    CoatCardOptions framed;
    framed.radius = 18;
    col->addWidget(new CoatCard(calendar, framed));
    // On another day the panel is the calendar alone, as waiting and the next free time only have
    // meaning for today.
    if (page.day() == now.date()) {
        col->addWidget(sideQueueCard(page, now));
        // hours() may be unset, and it is dereferenced below, so this test has to come first.
        if (!cannotBook && page.hours()) {
            const QList<desk_rules::FirstFree> first =
                desk_rules::firstFreeList(*page.hours(), page.day(), targets, page.appts(), now);
            if (!first.isEmpty()) col->addWidget(sideFirstFreeCard(page, first));
        }
    }
    // Takes up the spare height, so that the cards stay at the top instead of spreading out.
    col->addStretch(1);
    area->setWidget(panel);
    return area;
}

}  // namespace desk_side_panel
