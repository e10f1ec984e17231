// MainPage: the dashboard's statistic tiles and its launcher squares. Both are tables: an entry
// names its key, when it is shown and which screen it opens; an entry whose screen is not provided
// opens nothing (a tile) or is left out (a square).
#include <QHBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/results_inbox.h"
#include "nuv_ui/cards/square_tile.h"
#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/charts/mini_columns.h"
#include "nuv_ui/charts/seg_bar.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "ui/pages/main/main_icons.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_rules.h"
#include "ui/pages/main/main_screens.h"

namespace {

// A launcher square: shown when its rule holds and its screen is provided.
struct MainSquareDef {
    // Compared with the keys of the tiles already on the page, so a square and a tile that use the
    // same key, such as "cash", never stand side by side.
    QString key;
    int icon;
    int tone;
    QString label;
    QString screen;
    // Handed to the screen when the square is tapped. "book" and "walkIn" open the same screen and
    // differ only in the "start" value given here.
    QVariantMap args;
    // Run each time the squares are built, so it must read the session at that moment and not hold
    // on to a value from when the table was made.
    std::function<bool()> shown;
};

// The order of the rows is the order of the squares. Labels are translation keys here and become
// text only in `_squares`, and the table is built anew on each call, so a change of language or
// session needs no reset.
QList<MainSquareDef> mainSquareTable() {
    // These two helpers are lambdas so that the rules below can capture them with [=]. What is
    // copied is the helper, not the session's data, and the copy stays valid after this function
    // has returned.
    const auto med = [] { return AppSession::med(); };
    const auto notPending = [] { return !AppSession::pendingReg(); };
    return {
        {QStringLiteral("book"),
         main_icons::book,
         0,
         QStringLiteral("med.apBook"),
         main_screens::appts,
         {{QStringLiteral("start"), QStringLiteral("book")}},
         [] { return main_rules::mayBook(); }},
        {QStringLiteral("walkIn"),
         main_icons::walkIn,
         2,
         QStringLiteral("med.apWalkIn"),
         main_screens::appts,
         {{QStringLiteral("start"), QStringLiteral("walkIn")}},
         [] { return main_rules::mayBook(); }},
        {QStringLiteral("cash"),
         main_icons::cash,
         7,
         QStringLiteral("cash.title"),
         main_screens::cash,
         {},
         [] { return main_rules::cashOn(); }},
        {QStringLiteral("services"),
         main_icons::services,
         1,
         QStringLiteral("srv.title"),
         main_screens::services,
         {},
         [=] {
             // The build must be above 10, so 11 is the first that shows this square.
             return AppSession::isAdmin() && med().serverBuild > 10 && !AppSession::demo() && notPending();
         }},
        {QStringLiteral("labs"),
         main_icons::labs,
         3,
         QStringLiteral("lab.listTitle"),
         main_screens::labs,
         {},
         [=] { return AppSession::isAdmin() && med().labKnown() && !AppSession::demo() && notPending(); }},
        {QStringLiteral("stats"),
         main_icons::stats,
         9,
         QStringLiteral("med.stTitle"),
         main_screens::stats,
         {},
         [=] { return notPending() && med().clinic.state > 0 && med().canStats(); }},
        {QStringLiteral("claims"),
         main_icons::claims,
         1,
         QStringLiteral("clm.title"),
         main_screens::claims,
         {},
         [=] { return notPending() && !AppSession::demo() && med().canClaims(AppSession::demo()); }},
    };
}

}  // namespace

// Queue, appointments and due are always built; results, follow-ups and cash depend on rights and
// data. The first two share the key "appts", so the key does not identify a single tile; the
// object name does.
QList<std::pair<QString, QWidget*>> MainPage::_tiles() {
    const MedEssentials& med = AppSession::med();
    // Both the queue tile and the appointments tile count from this one list, so their numbers
    // cannot disagree within a build.
    const QList<MedAppt> mine = _mine(today_);
    const QDateTime now = Clock::now();
    QList<std::pair<QString, QWidget*>> out;
    // Names the widget and returns it as a plain QWidget*, so a tile can be created, named and
    // appended in one expression.
    const auto keyed = [](QWidget* w, const QString& key) {
        w->setObjectName(key);
        return w;
    };

    // Today's queue: waiting and with the doctor; the note is the longest wait.
    int queue = 0;
    std::optional<QDateTime> earliest;
    for (const MedAppt& a : mine) {
        // Status 2 counts in the queue but not towards the wait, which looks only at status 1
        // entries that have an arrival time. With arrivals at 9:00 and 9:20 and the clock at 9:30,
        // the earliest is 9:00 and the wait is 30 minutes.
        if (a.Status == 1 || a.Status == 2) ++queue;
        if (a.Status == 1 && a.ArrivedAt && (!earliest || *a.ArrivedAt < *earliest)) earliest = a.ArrivedAt;
    }
    const int wait = main_rules::minutesSince(earliest, now);
    StatTileOptions queueOptions;
    // The wait is 0 when nobody waits, when no arrival time is known and in the first minute; the
    // note then falls back to the line about the next appointment.
    queueOptions.note = wait >= 1 ? L::f(QStringLiteral("dash.longestWait"), {wait}) : nextLine_;
    out.append({QStringLiteral("appts"),
                keyed(new StatTile(main_icons::queue, 2, L::t(QStringLiteral("med.tdQueue")),
                                   QString::number(queue), queueOptions, opener(main_screens::appts)),
                      QStringLiteral("tileQueue"))});

    // Today's appointments with the status bar.
    int kept = 0, left = 0, doneOrMissed = 0, called = 0, arrived = 0, booked = 0;
    for (const MedAppt& a : mine) {
        // Status 5 is left out of every count. For statuses 0, 1, 2, 3 and 5 the tile shows 4 kept
        // and 3 left, and the bar gets one each for done or missed, called, arrived and booked.
        if (a.Status == 5) continue;
        ++kept;
        if (a.Status < 3) ++left;
        if (a.Status == 3 || a.Status == 4) ++doneOrMissed;
        if (a.Status == 2) ++called;
        if (a.Status == 1) ++arrived;
        if (a.Status == 0) ++booked;
    }
    StatTileOptions apptOptions;
    apptOptions.note = L::n(QStringLiteral("dash.left"), left);
    // The bar keeps called and arrived as separate segments, while its summary text adds them up:
    // one of each reads as 2.
    auto* bar =
        new SegBar({{doneOrMissed, C::tone(0xFF8FA09B)},
                    {called, C::accent()},
                    {arrived, Cat::of(2)},
                    {booked, C::tone(0xFFD3DCDA)}},
                   6, L::f(QStringLiteral("med.apSummary"), {arrived + called, booked, doneOrMissed}));
    bar->setObjectName(QStringLiteral("apptsBar"));
    apptOptions.footer = bar;
    // The same condition under which `main_rules::mine` narrows the list to the user's own
    // entries. Keep the two in step, or the label would say "my" over everybody's appointments.
    const bool ownLabel = main_rules::seesClinical(med) && med.doctor.isDoctor && med.doctors.size() > 1;
    out.append({QStringLiteral("appts"),
                keyed(new StatTile(
                          main_icons::calendar, 0,
                          L::t(ownLabel ? QStringLiteral("dash.myAppts") : QStringLiteral("dash.apptsToday")),
                          QString::number(kept), apptOptions, opener(main_screens::appts)),
                      QStringLiteral("tileAppts"))});

    if (main_rules::seesClinical(med) && ResultsInbox::applies()) {
        const int criticalCount = int(std::count_if(
            unseen_.begin(), unseen_.end(), [](const InboxItem& i) { return !i.critical().isEmpty(); }));
        StatTileOptions o;
        // The pill appears only when at least one unseen result has a non-empty critical mark; the
        // tile's number counts all unseen results.
        if (criticalCount > 0)
            o.footer = dash::critPill(L::f(QStringLiteral("dash.critical"), {criticalCount}));
        out.append({QStringLiteral("results"),
                    keyed(new StatTile(main_icons::results, 3, L::t(QStringLiteral("inbox.title")),
                                       QString::number(unseen_.size()), o, opener(main_screens::results)),
                          QStringLiteral("tileResults"))});
    }
    if (main_rules::seesClinical(med) && !AppSession::demo()) {
        StatTileOptions o;
        // The tile's number is what is due; the overdue count appears only as a pill, and not at
        // all when it is zero.
        if (followLate_ >= 1) o.footer = dash::highPill(L::f(QStringLiteral("dash.overdue"), {followLate_}));
        out.append({QStringLiteral("followups"),
                    keyed(new StatTile(main_icons::followUp, 2, L::t(QStringLiteral("fu.title")),
                                       QString::number(followDue_), o, opener(main_screens::followUps)),
                          QStringLiteral("tileFollowUps"))});
    }
    // `shownCash` is called before `_cashOn` is tested, and the tile needs both: the right to see
    // cash and figures to show. Without the tile its key is missing from the result, so the cash
    // square can take its place.
    if (const std::optional<CashDays> cash = shownCash(); _cashOn() && cash) {
        StatTileOptions o;
        QStringList note{L::f(QStringLiteral("cash.count"), {cash->todayCount})};
        // Figures that are stale are still shown, with the time they were taken added to the note.
        if (cash->stale()) note << L::f(QStringLiteral("dash.asOf"), {format::hm(cash->at)});
        o.note = format::joinDot(note);
        // A single day gives nothing to compare, so the chart starts at two days.
        if (cash->days.size() >= 2) {
            auto* chart =
                new MiniColumns(cash->days, Cat::of(7), 64, 26, L::t(QStringLiteral("dash.collected")));
            chart->setObjectName(QStringLiteral("cashChart"));
            // The wrapper exists for the stretch, which takes the spare width and pushes the chart
            // to the end of the row. Adding the chart to the layout makes it a child of the
            // wrapper, which then deletes it.
            auto* end = new QWidget;
            auto* box = new QHBoxLayout(end);
            box->setContentsMargins(0, 0, 0, 0);
            box->addStretch(1);
            box->addWidget(chart);
            o.footer = end;
        }
        out.append({QStringLiteral("cash"),
                    keyed(new StatTile(main_icons::cash, 7, L::t(QStringLiteral("dash.collected")),
                                       format::n0(cash->todayTotal), o, opener(main_screens::cash)),
                          QStringLiteral("tileCash"))});
    }
    StatTileOptions dueOptions;
    dueOptions.note = dueLine_;
    // Without the billing right the amount is still shown, but the tile gets an empty function and
    // so has nothing to open.
    out.append(
        {QStringLiteral("due"),
         keyed(new StatTile(main_icons::due, 5, L::t(QStringLiteral("med.tdDue")), dueText_, dueOptions,
                            med.canBill() ? opener(main_screens::due) : std::function<void()>{}),
               QStringLiteral("dueTile"))});
    return out;
}

QList<QWidget*> MainPage::_squares(const QSet<QString>& tileKeys, bool narrow) {
    QList<QWidget*> out;
    for (const MainSquareDef& def : mainSquareTable()) {
        // A square is dropped when a tile has its key, when its rule fails or when its screen is
        // not provided. The "appts" tiles do not hide "book" or "walkIn", as keys are compared and
        // not screens.
        if (tileKeys.contains(def.key) || !def.shown() || !main_screens::has(def.screen)) continue;
        SquareTileOptions o;
        o.compact = narrow;
        o.height = narrow ? 96 : 108;
        auto* square = new SquareTile(def.icon, def.tone, L::t(def.label), o, opener(def.screen, def.args));
        square->setObjectName(QStringLiteral("sq-") + def.key);
        out.append(square);
    }
    return out;
}
