/*
 * Builds the desk as a fresh widget tree from the page's current state: a band with navigation and
 * target chips on top, then the day or week grid beside the side panel. The builders keep no state
 * of their own. Taps go back through a guarded pointer to the page's own methods, which pick the
 * day, view, column or booking. The list without status 5 feeds the subtitle count and the legend.
 * The chip strip alone can outlive a rebuild, so the previous body must still be a child of the
 * page when build runs.
 */
#include "ui/pages/appointments/appointments_wide_desk.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "ui/fields/date_names.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/book_chip.h"
#include "ui/pages/appointments/book_grid_parts.h"
#include "ui/pages/appointments/desk_rules.h"
#include "ui/pages/appointments/desk_side_panel.h"
#include "ui/pages/book/book_views.h"
#include "ui/parts/band_header.h"
#include "ui/parts/band_seg.h"
#include "ui/pics/pic_avatar.h"
#include "ui/quick/quick_targets.h"

namespace appointments_wide_desk {

namespace {

constexpr int kWideArrowBack = 58827;  // the chevrons, never mirrored by the font
constexpr int kWideArrowForward = 58828;
constexpr const char* kWideChipsKey = "apChipsKey";

// A department that the session no longer lists falls through to the user picture, so the chip
// still gets a leading image.
QWidget* wideTargetLead(const QuickTarget& t) {
    if (t.isDept)
        if (const std::optional<MedDeptItem> d = AppSession::med().dept(t.deptId))
            return PicAvatar::dept(*d, 24);
    return PicAvatar::user(t.userName, t.displayName, std::nullopt, false, {}, 24);
}

// The day view shows the date with the number of live appointments. The week view shows the span,
// led by the target's label when there is one; a week starting on the 3rd reads up to the 9th,
// since six days are added.
QString wideSubtitle(AppointmentsPage& page, const QList<MedAppt>& live) {
    if (page.view() == 0)
        return format::joinDot(
            {dash::weekdayDayMonth(page.day()), L::n(QStringLiteral("book.appts"), live.size())});
    const QDate start = book_views::weekStartOf(page.day());
    QStringList parts;
    if (const std::optional<QuickTarget> t = page._weekTarget())
        parts << L::f(QStringLiteral("book.weekOf"), {t->label()});
    parts << dash::dayMonth(start) + QStringLiteral(" – ") + dash::dayMonth(start.addDays(6));
    return format::joinDot(parts);
}

QWidget* wideNavRow(AppointmentsPage& page) {
    QPointer<AppointmentsPage> self(&page);
    // The layout mirrors the button order in right-to-left, but the glyphs stay as drawn, so the
    // two chevrons are swapped by hand to keep pointing outwards.
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // The handlers below capture this step by value, so it holds only for the view this row was
    // built for; a change of view needs a new row.
    const int step = page.view() == 1 ? 7 : 1;
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* prev = new RoundBtn(rtl ? kWideArrowForward : kWideArrowBack, [self, step] {
        if (self) self->_pickDay(self->day().addDays(-step));
    });
    prev->setObjectName(QStringLiteral("apPrev"));
    prev->setTip(L::t(QStringLiteral("cash.prev")));
    auto* today =
        new Btn(L::t(page.view() == 1 ? QStringLiteral("book.thisWeek") : QStringLiteral("qk.today")),
                BtnKind::ghost);
    today->setObjectName(QStringLiteral("apToday"));
    today->setHeight(40);
    today->setIcon(60364);
    // The handler is set only when another day is shown. The test is on the exact day in the week
    // view too, so from Thursday of the current week the button still moves the page to today.
    if (page.day() != Clock::now().date())
        today->setOnPressed([self] {
            // The date is read again at the tap, so a desk left open past midnight goes to the new
            // day and not to the one it was built on.
            if (self) self->_pickDay(Clock::now().date());
        });
    auto* next = new RoundBtn(rtl ? kWideArrowBack : kWideArrowForward, [self, step] {
        if (self) self->_pickDay(self->day().addDays(step));
    });
    next->setObjectName(QStringLiteral("apNext"));
    next->setTip(L::t(QStringLiteral("cash.next")));
    row->addWidget(prev);
    row->addWidget(today);
    row->addWidget(next);
    row->addStretch(1);
    row->addWidget(new BandSeg({L::t(QStringLiteral("book.day")), L::t(QStringLiteral("book.week"))},
                               page.view(),
                               [self](int v) {
                                   // Tapping the segment already shown does nothing, which spares
                                   // the page a needless view change.
                                   if (self && v != self->view()) self->_setView(v);
                               },
                               {QStringLiteral("apViewDay"), QStringLiteral("apViewWeek")}));
    if (AppSession::med().canBook()) {
        auto* walkIn = new Btn(L::t(QStringLiteral("med.apWalkIn")), BtnKind::ghost);
        walkIn->setObjectName(QStringLiteral("apWalkIn"));
        walkIn->setHeight(42);
        walkIn->setIcon(58678);
        walkIn->setOnPressed([self] {
            // True asks for a walk-in; the booking button below passes false to the same method.
            if (self) self->start([self] { return self->_new(true); });
        });
        auto* book = new Btn(L::t(QStringLiteral("med.apBook")));
        book->setObjectName(QStringLiteral("apBook"));
        book->setHeight(42);
        book->setIcon(57669);
        book->setFill(C::bandChip());
        book->setTextColor(C::onBandChip());
        book->setOnPressed([self] {
            if (self) self->start([self] { return self->_new(false); });
        });
        row->addWidget(walkIn);
        row->addWidget(book);
    }
    return box;
}

// What the target chips show: they change with the targets, the filters, the view and the language,
// never with the day.
QString wideChipsKey(AppointmentsPage& page, const QList<QuickTarget>& targets, const QString& weekKey) {
    // Labels are part of the key beside the target keys, so a renamed department or doctor gets
    // new chips. The selected column and week target are in it too, because the chips draw their
    // selected state when they are built.
    QStringList parts{L::lang(), QString::number(page.view()), page.colFilter(), weekKey};
    for (const QuickTarget& t : targets) parts << book_views::targetKey(t) << t.label();
    // The control character keeps neighbouring parts apart: "ab" and "c" must not give the same
    // key as "a" and "bc".
    return parts.join(QChar(0x1F));
}

// The result depends only on what wideChipsKey covers. Anything new that a chip shows or captures
// has to enter that key as well, or a reused strip would go on showing the old value.
QScrollArea* wideChips(AppointmentsPage& page, const QList<QuickTarget>& targets, const QString& weekKey) {
    QPointer<AppointmentsPage> self(&page);
    auto* chips = new QWidget;
    auto* line = new QHBoxLayout(chips);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Captured by the chip handlers below. It stays right on a reused strip because the view is
    // part of the key.
    const bool day = page.view() == 0;
    if (day) {
        // Only the day view has this chip, since the week grid shows a single target. It is
        // selected while the column filter is empty.
        auto* all = new BookChip(L::t(QStringLiteral("tk.all")),
                                 {page.colFilter().isEmpty(), true, nullptr, true}, [self] {
                                     if (self) self->_setCol(QString());
                                 });
        all->setObjectName(QStringLiteral("apColAll"));
        line->addWidget(all);
    }
    for (const QuickTarget& t : targets) {
        const QString key = book_views::targetKey(t);
        const bool on = day ? page.colFilter() == key : weekKey == key;
        auto* chip = new BookChip(t.label(), {on, true, wideTargetLead(t), false}, [self, t, key, day] {
            if (!self) return;
            // In the day view a chip toggles: a tap on the selected one clears the filter and
            // brings all columns back. In the week view a tap always picks a target, so there is
            // no way to end up with none.
            if (day)
                self->_setCol(self->colFilter() == key ? QString() : key);
            else
                self->_pickWeekCol(t);
        });
        chip->setObjectName(QStringLiteral("apCol-") + key);
        line->addWidget(chip);
    }
    line->addStretch(1);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("apColChips"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setStyleSheet(QStringLiteral("background: transparent;"));
    // The height is taken from the finished row, so this has to come after the last chip is added.
    // The four extra pixels are slack around the chips.
    scroller->setFixedHeight(chips->sizeHint().height() + 4);
    scroller->setWidget(chips);
    return scroller;
}

// Puts the chip strip beside the legend. Reusing the strip keeps the same scroll area, and with it
// the place the user had scrolled to.
QWidget* wideChipRow(AppointmentsPage& page, const QList<QuickTarget>& targets, const QList<MedAppt>& live) {
    const std::optional<QuickTarget> week = page._weekTarget();
    const QString weekKey = week ? book_views::targetKey(*week) : QString();
    const QString key = wideChipsKey(page, targets, weekKey);
    // The previous body's chips, still in the page, move over when they would be built the same.
    auto* scroller = page.findChild<QScrollArea*>(QStringLiteral("apColChips"));
    if (!scroller || scroller->property(kWideChipsKey).toString() != key) {
        scroller = wideChips(page, targets, weekKey);
        // The key is stored on the widget itself, so the next build can compare it without the
        // page keeping anything.
        scroller->setProperty(kWideChipsKey, key);
    }
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Adding the strip to this layout reparents it into the new box, so a reused one leaves the
    // old body and is not deleted with it.
    row->addWidget(scroller, 1);
    // The legend stays outside the key and is built each time, because its counts change with the
    // day while the chips do not.
    if (page.view() == 0) row->addWidget(legendOnBand(live));
    return box;
}

}  // namespace

QWidget* legendOnBand(const QList<MedAppt>& live) {
    // Counts by a scan of the list for each call, which is fine for one day's appointments.
    const auto count = [&live](int status) {
        return int(std::count_if(live.begin(), live.end(),
                                 [status](const MedAppt& a) { return a.Status == status; }));
    };
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("apBandLegend"));
    auto* flow = new FlowLayout(box, 12, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    // Status 5 has no entry here, as build leaves those appointments out of the list.
    const QList<std::pair<int, QColor>> entries{{0, C::coat()},
                                                {1, C::mean(0xFF8F9BEA)},
                                                {2, C::mean(0xFF6FD3BE)},
                                                {3, C::mean(0xFFB9C6C2)},
                                                {4, C::mean(0xFFF2B45E)}};
    for (const auto& [status, colour] : entries) {
        TagChipOptions o;
        o.dot = colour;
        o.textColor = C::onDeepMuted();
        o.fill = Qt::transparent;
        o.border = Qt::transparent;
        auto* entry = new TagChip(desk_rules::statusName(status) + u' ' + QString::number(count(status)), o);
        entry->setObjectName(QStringLiteral("apBandLegend-") + QString::number(status));
        flow->addWidget(entry);
    }
    // With 2 waiting, 1 with the doctor, 4 booked and 3 done, the spoken summary gets 3, 4 and 3:
    // the two middle states are added together, and no-shows are left out.
    box->setAccessibleName(L::f(QStringLiteral("med.apSummary"), {count(1) + count(2), count(0), count(3)}));
    return box;
}

QWidget* build(AppointmentsPage& page) {
    const MedEssentials& med = AppSession::med();
    const bool canBook = med.canBook();
    const QList<QuickTarget> targets = quick_ui::quickTargets(med, AppSession::userName());
    QList<MedAppt> live;
    // Only the subtitle and the legend use this filtered list; the grid and the side panel are
    // given the page and do not see it.
    for (const MedAppt& a : page.appts())
        if (a.Status != 5) live << a;

    auto* under = new QWidget;
    auto* underCol = new QVBoxLayout(under);
    underCol->setContentsMargins(0, 0, 0, 0);
    underCol->setSpacing(10);
    underCol->addWidget(wideNavRow(page));
    underCol->addWidget(wideChipRow(page, targets, live));

    auto* page_ = new QWidget;
    page_->setObjectName(QStringLiteral("apWideDesk"));
    auto* col = new QVBoxLayout(page_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new BandHeader(L::t(QStringLiteral("med.apTitle")), wideSubtitle(page, live), {}, under));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(16);
    QWidget* grid = nullptr;
    const std::optional<QuickTarget> week = page._weekTarget();
    // Without the opening hours neither grid is built, and the week view also waits for its own
    // data.
    if (!page.hours() || (page.view() == 1 && page.weekLoading())) {
        grid = book_grid_parts::busy();
    } else if (page.view() == 0 || !week) {
        // An empty filter keeps all targets; otherwise just the matching one becomes a column. The
        // week view lands here too when it has no target to show.
        QList<QuickTarget> columns;
        for (const QuickTarget& t : targets)
            if (page.colFilter().isEmpty() || book_views::targetKey(t) == page.colFilter()) columns << t;
        grid = book_grid_parts::dayGrid(page, columns);
    } else {
        grid = book_grid_parts::weekGrid(page, *week);
    }
    CoatCardOptions framed;
    framed.radius = 18;
    // No padding, so the grid reaches the edge of its card.
    framed.padding = QMargins();
    body->addWidget(new CoatCard(grid, framed), 1);
    QWidget* side = desk_side_panel::build(page, targets, !canBook);
    // The panel's width is fixed and the grid takes the rest: a body 1000 wide leaves it 652,
    // after two margins of 16, the gap of 16 and the panel's 300.
    side->setFixedWidth(300);
    body->addWidget(side);
    col->addLayout(body, 1);
    return page_;
}

}  // namespace appointments_wide_desk
