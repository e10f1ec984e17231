/*
 * Turns the page's current state into a fresh widget tree for the narrow layout and sends taps
 * back to the page. The build step picks the day or the week body from the page's view and keeps
 * no state of its own: a tap calls a page method, which changes the state and has the page build
 * again. The day body splits the appointments by status, then merges the open ones with the runs
 * of free slots by start time. Handlers hold the page through a QPointer, because a tap or a
 * closed dialog may come back after the page is gone. Choosing a free run is a coroutine that
 * checks the slot again against the page's latest appointments before it books.
 */
#include "ui/pages/appointments/appointments_day_list.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/book_chip.h"
#include "ui/pages/appointments/book_grid_parts.h"
#include "ui/pages/appointments/book_lists.h"
#include "ui/pages/appointments/free_run_row.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/week_strip.h"
#include "ui/parts/band_header.h"
#include "ui/parts/band_seg.h"
#include "ui/pics/pic_avatar.h"
#include "ui/quick/quick_targets.h"

namespace appointments_day_list {

namespace {

// Booking targets for the day's free runs, in the order quickTargets gives them. An empty filter
// keeps them all.
QList<QuickTarget> dayListTargets(const QString& dept) {
    const MedEssentials& med = AppSession::med();
    const QList<QuickTarget> all = quick_ui::quickTargets(med, AppSession::userName());
    if (dept.isEmpty()) return all;
    QList<QuickTarget> out;
    for (const QuickTarget& t : all) {
        // A department target matches by its own id alone. A doctor target also passes when inDept
        // accepts the filter, so a doctor whose target carries department A but who also belongs
        // to B still offers free slots under B.
        const std::optional<MedDoctorItem> doctor = t.isDept ? std::nullopt : med.doctorOf(t.userName);
        if (t.deptId == dept || (doctor && doctor->inDept(dept))) out << t;
    }
    return out;
}

// The marker row between past and coming entries: the time in a filled pill, then a line over the
// remaining width.
QWidget* dayListNowDivider(const QDateTime& now) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("apNow"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);
    auto* time = new KitText(format::hm(now), [] { return T::bold(12, Qt::white); });
    time->setLtr(true);
    time->setWrap(false);
    CoatCardOptions pill;
    pill.padding = QMargins(8, 3, 8, 3);
    pill.radius = 11;
    pill.fill = argb(0xFFC2372F);
    pill.border = argb(0xFFC2372F);
    pill.shadow = false;
    row->addWidget(new CoatCard(time, pill));
    auto* line = new QWidget;
    line->setFixedHeight(2);
    // A plain QWidget paints no background by itself; with auto-fill on, the palette's Window
    // colour becomes the line. The colour is read once here, so a changed theme shows at the next
    // build.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, C::danger());
    line->setPalette(pal);
    row->addWidget(line, 1);
    return box;
}

// The card draws the frame and calls back for its rows; the last row is told that it is last.
QWidget* dayListQueueCard(AppointmentsPage& page, const QList<MedAppt>& queue) {
    return book_lists::queueCard(queue, [&page, &queue](QVBoxLayout* col) {
        for (int i = 0; i < queue.size(); ++i)
            col->addWidget(book_lists::row(page, queue[i], i == queue.size() - 1));
    });
}

// The button that folds today's or a later day's closed appointments. Folded, its label joins the
// closed counts with the word for showing them; unfolded, it just offers to hide them.
QWidget* dayListClosedToggle(AppointmentsPage& page, const QList<MedAppt>& closed) {
    QPointer<AppointmentsPage> self(&page);
    const bool open = page.showClosed();
    QString text = L::t(QStringLiteral("book.hideClosed"));
    if (!open) {
        QStringList parts{L::t(QStringLiteral("book.beforeNow"))};
        parts << desk_rules::closedCounts(closed) << L::t(QStringLiteral("med.stShow"));
        text = format::joinDot(parts);
    }
    auto* toggle = new Btn(text, BtnKind::ghost);
    toggle->setObjectName(QStringLiteral("apShowDone"));
    toggle->setIcon(open ? glyph::kExpandLess : glyph::kExpandMore);
    toggle->setFullWidth(true);
    // The handler sets the opposite of the state this button was built with. That stays right
    // because _setShowClosed rebuilds the page, and the next button captures the new state.
    toggle->setOnPressed([self, open] {
        if (self) self->_setShowClosed(!open);
    });
    return toggle;
}

// The body under the band in the day view.
QWidget* dayListDay(AppointmentsPage& page) {
    QPointer<AppointmentsPage> self(&page);
    const MedEssentials& med = AppSession::med();
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    const bool isToday = page.day() == today;
    const bool past = page.day() < today;
    const bool canBook = med.canBook();
    const QList<MedAppt> shown = page._shown();
    QList<MedAppt> queue, closed, open;
    for (const MedAppt& a : shown) {
        // The status decides first, then the day. Status 3 and up is closed on any day; 1 and 2 go
        // to the queue today but stay among the open ones on another day. An appointment with
        // Status 2 is thus in the queue card today and in the timed list if the page shows
        // yesterday.
        if (a.Status >= 3)
            closed << a;
        else if (isToday && a.Status > 0)
            queue << a;
        else
            open << a;
    }
    // The merge below needs this order. Appointments with the same start keep their order from the
    // page's list; the queue and closed lists are left unsorted here.
    std::stable_sort(open.begin(), open.end(),
                     [](const MedAppt& a, const MedAppt& b) { return a.StartAt < b.StartAt; });
    // Stays empty without hours, on a past day or without the right to book, and the merge then
    // walks the appointments alone. The runs are worked out from the whole day's list, not the
    // filtered one, so that a booking hidden by the department filter still takes its slot.
    QList<desk_rules::FreeRun> runs;
    if (page.hours() && !past && canBook)
        runs = desk_rules::freeRuns(*page.hours(), page.day(), dayListTargets(page.deptFilter()),
                                    page.appts(), med, now);

    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("apDayList"));
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so rows are laid out to fit and the list scrolls
    // only downwards.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(0);
    // Null means there are no chips to show, and then the gap below them is left out too.
    if (QWidget* chips = book_lists::deptChips(page)) {
        col->addWidget(chips);
        col->addSpacing(10);
    }
    col->addWidget(book_lists::statusLegend(shown));
    col->addSpacing(12);
    if (!queue.isEmpty()) {
        col->addWidget(dayListQueueCard(page, queue));
        col->addSpacing(12);
    }
    // A past day has no toggle: its closed appointments are always listed, by the condition below.
    if (!past && !closed.isEmpty()) {
        col->addWidget(dayListClosedToggle(page, closed));
        col->addSpacing(10);
    }
    if (page.showClosed() || past)
        for (int i = 0; i < closed.size(); ++i)
            col->addWidget(book_lists::row(page, closed[i], i == closed.size() - 1));

    // Open appointments and free runs in time order, the now marker before the first one after now.
    int o = 0, r = 0;
    // Starting as marked suppresses the marker: on other days, and when there is nothing to place
    // it between.
    bool marked = !isToday || (open.isEmpty() && runs.isEmpty());
    // A merge of two sorted lists. With appointments at 09:00 and 11:00, a run from 10:00 and now
    // at 09:40, the order is 09:00, marker, run, 11:00.
    while (o < open.size() || r < runs.size()) {
        // The strict comparison puts the appointment first when a run starts at the same time. The
        // size checks come before the indexing, so an exhausted list is not read.
        const bool takeRun = o >= open.size() || (r < runs.size() && runs[r].first < open[o].StartAt);
        const QDateTime at = takeRun ? runs[r].first : open[o].StartAt;
        // An entry that starts exactly now still goes above the marker.
        if (!marked && at > now) {
            col->addWidget(dayListNowDivider(now));
            marked = true;
        }
        if (takeRun) {
            // Copied, because the row's handler runs long after this list of runs is gone.
            const desk_rules::FreeRun run = runs[r++];
            col->addSpacing(2);
            col->addWidget(new FreeRunRow(run, [self, run] {
                if (self) self->start([self, run] { return freePick(self, run); });
            }));
            col->addSpacing(10);
        } else {
            // The last flag is for the last open appointment, even if a free run follows it.
            col->addWidget(book_lists::row(page, open[o], o == open.size() - 1));
            ++o;
        }
    }
    // Nothing starts after now, so the marker closes the list.
    if (!marked) col->addWidget(dayListNowDivider(now));

    // Until the first read has been applied an empty list says nothing about the day, so no
    // message appears. A day with free runs does not count as empty either.
    if (page.loaded() && shown.isEmpty() && runs.isEmpty()) {
        // Staff with no departments get a line about that instead of the usual empty state, since
        // the emptiness may come from their setup and not from the day.
        if (!med.isStaff() || !med.myDepts.isEmpty()) {
            EmptyStateOptions eo;
            if (!past) eo.message = L::t(QStringLiteral("book.emptyHint"));
            auto* empty = new EmptyState(59512, 2, L::t(QStringLiteral("med.apNone")), eo);
            empty->setObjectName(QStringLiteral("apEmpty"));
            empty->setMinimumHeight(260);
            col->addWidget(empty);
        } else {
            auto* hint =
                new KitText(L::t(QStringLiteral("tk.staffNoDepts")), [] { return T::reg(12.5, C::muted()); });
            hint->setObjectName(QStringLiteral("apEmpty"));
            col->addWidget(hint);
        }
    }
    // Takes up the spare height, so a short list stays at the top.
    col->addStretch(1);
    area->setWidget(list);
    return area;
}

// The week body: target chips when there is a choice, then the grid of one target.
QWidget* dayListWeek(AppointmentsPage& page) {
    QPointer<AppointmentsPage> self(&page);
    const MedEssentials& med = AppSession::med();
    const QList<QuickTarget> targets = quick_ui::quickTargets(med, AppSession::userName());
    const std::optional<QuickTarget> week = page._weekTarget();
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(16, 8, 16, 12);
    col->setSpacing(8);
    if (targets.size() > 1) {
        auto* chips = new QWidget;
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        const QString weekKey = week ? book_views::targetKey(*week) : QString();
        for (const QuickTarget& t : targets) {
            const QString key = book_views::targetKey(t);
            // A department target shows its department's picture if that department is found;
            // otherwise, as for a doctor, the user avatar is used.
            QWidget* lead = nullptr;
            if (t.isDept)
                if (const std::optional<MedDeptItem> d = med.dept(t.deptId)) lead = PicAvatar::dept(*d, 22);
            if (!lead) lead = PicAvatar::user(t.userName, t.displayName, std::nullopt, false, {}, 22);
            auto* chip = new BookChip(t.label(), {key == weekKey, false, lead, false}, [self, t] {
                if (self) self->_pickWeekCol(t);
            });
            chip->setObjectName(QStringLiteral("apWk-") + key);
            row->addWidget(chip);
        }
        row->addStretch(1);
        auto* scroller = new QScrollArea;
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The row of chips keeps this height and scrolls sideways when it is wider than the
        // window.
        scroller->setFixedHeight(52);
        scroller->setWidget(chips);
        col->addWidget(scroller);
    }
    // weekGrid runs only with hours, a target and no week read pending. _setView and _pickWeekCol
    // raise weekLoading before they rebuild, so the busy view replaces the previous target's
    // appointments at once.
    QWidget* grid = !page.hours() || !week || page.weekLoading() ? book_grid_parts::busy()
                                                                 : book_grid_parts::weekGrid(page, *week);
    CoatCardOptions framed;
    framed.radius = 16;
    framed.padding = QMargins();
    col->addWidget(new CoatCard(grid, framed), 1);
    return box;
}

// The line under the title: the target's name in the week view, else the date and a count. Empty
// when the week has no target, which build turns into no subtitle.
QString dayListSubtitle(AppointmentsPage& page) {
    if (page.view() == 1) {
        const std::optional<QuickTarget> week = page._weekTarget();
        return week ? L::f(QStringLiteral("book.weekOf"), {week->label()}) : QString();
    }
    const QList<MedAppt> shown = page._shown();
    // Status 5 is left out of the count though its rows are still listed: ten shown with two of
    // them at 5 gives 8.
    const auto live =
        std::count_if(shown.begin(), shown.end(), [](const MedAppt& a) { return a.Status != 5; });
    return format::joinDot({dash::weekdayDayMonth(page.day()), L::n(QStringLiteral("book.appts"), live)});
}

}  // namespace

QWidget* build(AppointmentsPage& page) {
    QPointer<AppointmentsPage> self(&page);
    auto* strip = new WeekStrip;
    strip->setObjectName(QStringLiteral("apWeekStrip"));
    strip->setOnPick([self](const QDate& d) {
        if (self) self->_pickDay(d);
    });
    strip->setInput({book_views::weekStartOf(page.day()), page.day(), page.counts(), page.hours()});
    auto* views =
        new BandSeg({L::t(QStringLiteral("book.day")), L::t(QStringLiteral("book.week"))}, page.view(),
                    [self](int v) {
                        // Pressing the segment already shown does nothing, which spares a rebuild
                        // and a read.
                        if (self && v != self->view()) self->_setView(v);
                    },
                    {QStringLiteral("apViewDay"), QStringLiteral("apViewWeek")});
    const QString subtitle = dayListSubtitle(page);
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("apNarrow"));
    auto* col = new QVBoxLayout(root);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new BandHeader(L::t(QStringLiteral("med.apTitle")),
                                  subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle),
                                  {views}, strip));
    // The stretch gives the body the remaining height and keeps the button bar at the bottom.
    col->addWidget(page.view() == 0 ? dayListDay(page) : dayListWeek(page), 1);
    if (AppSession::med().canBook()) {
        auto* buttons = new QWidget;
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* walkIn = new Btn(L::t(QStringLiteral("med.apWalkIn")), BtnKind::ghost);
        walkIn->setObjectName(QStringLiteral("apWalkIn"));
        walkIn->setHeight(46);
        walkIn->setIcon(58678);
        walkIn->setFullWidth(true);
        walkIn->setOnPressed([self] {
            if (self) self->start([self] { return self->_new(true); });
        });
        auto* book = new Btn(L::t(QStringLiteral("med.apBook")));
        book->setObjectName(QStringLiteral("apBook"));
        book->setHeight(46);
        book->setIcon(57669);
        book->setFullWidth(true);
        book->setOnPressed([self] {
            if (self) self->start([self] { return self->_new(false); });
        });
        row->addWidget(walkIn, 1);
        row->addWidget(book, 1);
        col->addWidget(new BottomBar(buttons, QMargins(16, 10, 16, 10)));
    }
    return root;
}

// The run comes by value, since the row that offered it may be deleted by a rebuild while a sheet
// is open.
QCoro::Task<> freePick(AppointmentsPage* page, desk_rules::FreeRun run) {
    QPointer<AppointmentsPage> self(page);
    if (!page->hours()) co_return;
    // A copy, so that a reload replacing the page's hours during a wait cannot change the slot
    // numbering halfway.
    const WorkHours hours = *page->hours();
    QDateTime time = run.first;
    if (run.first != run.last) {
        QList<QDateTime> starts;
        QStringList labels;
        // Starts and labels grow together, so the index picked in the sheet also finds the time.
        // Both ends count: with half-hour slots, a run from 09:00 to 10:00 offers 09:00, 09:30 and
        // 10:00.
        for (const QDateTime& s : hours.slotsOf(page->day()))
            if (s >= run.first && s <= run.last) {
                starts << s;
                labels << format::hm(s);
            }
        QCoro::Task<std::optional<int>> asking =
            dialogs::actionSheet(page, L::t(QStringLiteral("book.pickTime")), labels);
        const std::optional<int> picked = co_await asking;
        // The page is tested first, as it may have closed together with the sheet.
        if (!self || !picked || *picked < 0 || *picked >= starts.size()) co_return;
        time = starts[*picked];
    }
    // Free at the chosen slot: the list may have changed since the row was drawn.
    const int index = hours.slotIndex(time);
    QList<QuickTarget> free;
    for (const QuickTarget& t : run.targets)
        if (!desk_rules::takenSlots(hours, self->appts(), t, AppSession::med()).contains(index)) free << t;
    // Every target of the run has been taken meanwhile, so nothing is booked.
    if (free.isEmpty()) co_return;
    QuickTarget target = free.first();
    if (free.size() > 1) {
        QCoro::Task<std::optional<QuickTarget>> asking = quick_ui::pickTarget(self, free);
        const std::optional<QuickTarget> picked = co_await asking;
        if (!self || !picked) co_return;
        target = *picked;
    }
    // _free checks the hours and the right to book again, and reloads the day afterwards.
    QCoro::Task<> booking = self->_free(time, target);
    co_await booking;
}

}  // namespace appointments_day_list
