/*
 * Builds a scrollable page of widgets from the statistics JSON, with up to three sections in a
 * fixed order: condition, network, practice. view() is the way in: it picks the sections that are
 * objects, each section builder returns a flat list of widgets, and view() stacks them in one
 * column. The builders share helpers for tiles, ranked bars, month rows and notes. The given width
 * settles the arrangement while building, so switching between narrow and wide needs a new call.
 * hasSections() applies the same object test without building anything.
 */
#include "ui/pages/stats/stats_native.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "core/text/whole_number.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/dash_card.h"
#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/fields/date_names.h"
#include "ui/pages/stats/stats_period.h"

namespace stats_native {

namespace {

constexpr int kStatsChartGlyph = 57931;  // "insert_chart"
constexpr int kStatsInfoGlyph = 59534;   // "info"
constexpr int kStatsWarnGlyph = 57346;   // "warning"
constexpr int kStatsCat = 9;

// A ranked entry's bar: the share of the largest, or a short hatched stub when the count is hidden.
class StatsBarFill : public QWidget {
  public:
    // The fraction is multiplied straight into the painted width, so callers pass a value from 0
    // to 1. Only the height is fixed here; the layout decides the width.
    StatsBarFill(double fraction, bool suppressed, QColor colour)
        : fraction_(fraction), suppressed_(suppressed), colour_(colour) {
        setFixedHeight(8);
    }

  protected:
    // The soft track is painted over the full width first and the bar goes on top. At a width of
    // 200, a fraction of 0.25 gives a bar 50 wide. A suppressed entry ignores the fraction and
    // gets a stub of 24, or the whole width if that is less, so its length reveals nothing.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::lineSoft());
        p.drawRoundedRect(rect(), 4, 4);
        QRectF bar = rect();
        bar.setWidth(suppressed_ ? std::min(24.0, bar.width()) : bar.width() * fraction_);
        // Painting is not mirrored by the layout direction, so the bar is moved by hand to start
        // at the right edge in right-to-left languages.
        if (layoutDirection() == Qt::RightToLeft) bar.moveRight(rect().right());
        p.setBrush(suppressed_ ? QBrush(colour_, Qt::BDiagPattern) : QBrush(colour_));
        p.drawRoundedRect(bar, 4, 4);
    }

  private:
    double fraction_;
    bool suppressed_;
    QColor colour_;
};

// A width equal to the limit already counts as wide.
bool statsNarrow(int width) {
    return width < narrowBelow;
}

KitText* statsMuted(const QString& text) {
    auto* t = new KitText(text, [] { return T::reg(12.5, C::muted()); });
    t->setWrap(true);
    return t;
}

QString statsN0(double v) {
    return format::n0(v);
}

// A number, or a numeric text, else 0.
double statsNumber(const Js& j, const QString& key) {
    return j.d(key);
}

// Tiles fill the grid row by row: with four to a row, index 5 lands in row 1, column 1. All
// columns get the same stretch, so they share the width evenly whatever their texts need.
QWidget* statsTiles(const QList<QWidget*>& tiles, bool narrow) {
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(10);
    const int per = narrow ? 2 : 4;
    for (int c = 0; c < per; ++c) g->setColumnStretch(c, 1);
    for (int i = 0; i < tiles.size(); ++i) g->addWidget(tiles[i], i / per, i % per);
    return grid;
}

// Stretches weigh the cards only side by side: {2, 1} gives the first twice the share of the
// second, and a card without an entry counts as 1. Stacked cards get 0, because the weights
// describe widths and would otherwise distribute height.
QWidget* statsPair(const QList<QWidget*>& cards, bool narrow, const QList<int>& stretches = {}) {
    auto* pair = new QWidget;
    // The casts give both branches one pointer type; the two layout classes do not convert to each
    // other, so the conditional would not compile without them.
    QBoxLayout* box = narrow ? static_cast<QBoxLayout*>(new QVBoxLayout(pair))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(pair));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    for (int i = 0; i < cards.size(); ++i) box->addWidget(cards[i], narrow ? 0 : stretches.value(i, 1));
    return pair;
}

// The warning form differs in glyph, text colour, fill and object name; the card's shape and
// padding are the same for both.
QWidget* statsNote(const QString& text, bool warn) {
    auto* inner = new IconLine(
        warn ? kStatsWarnGlyph : kStatsInfoGlyph, text, [warn] { return warn ? C::highText() : C::muted(); },
        12.5);
    CoatCardOptions o;
    o.radius = 12;
    o.shadow = false;
    o.border = Qt::transparent;
    o.fill = warn ? C::highFill() : C::tone(0xFFF1F5F4);
    o.padding = QMargins(12, 10, 12, 10);
    auto* box = new CoatCard(inner, o);
    box->setObjectName(warn ? QStringLiteral("statsWarn") : QStringLiteral("statsNote"));
    return box;
}

// Callers fill this by position, as in {false, true, false, subtitle, key}, so the field order
// matters: swapping the three flags would still compile and quietly change the cards. `amount`
// ranks by money with the count in brackets, `code` puts the entry's key in a badge, `ltr` forces
// the label left to right, and `key` becomes the card's object name.
struct StatsBarsOptions {
    bool amount = false, code = false, ltr = false;
    QString subtitle;
    QString key;
};

// Two passes over the entries: the first finds the largest measure, the second draws each row
// against it. Bars therefore compare entries with the top one, not with a total: 40 and 10 give a
// full bar and a quarter bar. Entries keep the order they arrive in; nothing is sorted here.
QWidget* statsBars(const QString& title, const QList<Js>& entries, int category, StatsBarsOptions o) {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // An empty list still yields a card, with this line as its body, so the section keeps its
    // shape.
    if (entries.isEmpty()) col->addWidget(statsMuted(L::t(QStringLiteral("st.noData"))));
    double largest = 0;
    for (const Js& e : entries)
        largest = std::max(largest, o.amount ? statsNumber(e, QStringLiteral("amount"))
                                             : std::trunc(statsNumber(e, QStringLiteral("value"))));
    const QColor colour = C::accent();
    (void)category;
    for (const Js& e : entries) {
        const double value = std::trunc(statsNumber(e, QStringLiteral("value")));
        const double measure = o.amount ? statsNumber(e, QStringLiteral("amount")) : value;
        // Only a real boolean true hides the count; a text or number in this field leaves the
        // entry shown. The object test comes first, so the field is looked up only on an entry
        // that can have one.
        const bool suppressed = e.raw().is_object() && e[QStringLiteral("suppressed")].is_boolean() &&
                                e.b(QStringLiteral("suppressed"));
        QString label = e.s(QStringLiteral("label"));
        // An entry without a label falls back to its key, so the row is not left nameless.
        if (label.isEmpty()) label = e.s(QStringLiteral("key"));
        // A suppressed entry reads "<5" whatever number came with it, and the bracketed count is
        // left out too, since it would give away what is hidden. Otherwise an amount of 250 from 3
        // visits is shown as 250 (3).
        QString shown = suppressed ? QStringLiteral("<5") : statsN0(measure);
        if (o.amount && !suppressed) shown += QStringLiteral(" (") + statsN0(value) + QLatin1Char(')');
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        if (o.code && !e.s(QStringLiteral("key")).isEmpty()) {
            auto* badge =
                new KitText(e.s(QStringLiteral("key")), [] { return T::semi(11, C::accentDeep()); });
            badge->setLtr(true);
            top->addWidget(badge);
        }
        auto* name = new KitText(label, [] { return T::reg(13, C::ink()); });
        name->setLtr(o.ltr);
        top->addWidget(name, 1);
        auto* number = new KitText(shown, [] { return T::semi(13, C::ink()); });
        number->setLtr(true);
        top->addWidget(number);
        col->addLayout(top);
        // `largest` starts at 0, so it stays 0 when no entry is above that, and the test avoids
        // dividing by it. The clamp turns a negative measure into an empty bar. A measure of 5
        // against a largest of 20 gives 0.25.
        const double fraction = largest > 0 ? std::clamp(measure / largest, 0.0, 1.0) : 0.0;
        col->addWidget(new StatsBarFill(fraction, suppressed, colour));
    }
    DashCardOptions d;
    d.subtitle = o.subtitle;
    auto* card = new DashCard(kStatsChartGlyph, category, title, body, d);
    if (!o.key.isEmpty()) card->setObjectName(o.key);
    return card;
}

// Draws one row per entry in the order given: month name, bar and number. An empty list returns a
// plain text line instead, so callers get a widget either way, but the object name "stMonths"
// exists only on a real chart.
QWidget* statsMonths(const QList<Js>& entries, bool partial, QDate thisMonth) {
    if (entries.isEmpty()) return statsMuted(L::t(QStringLiteral("st.noData")));
    auto* chart = new QWidget;
    chart->setObjectName(QStringLiteral("stMonths"));
    chart->setAccessibleName(L::t(QStringLiteral("st.perMonth")));
    auto* col = new QVBoxLayout(chart);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    double largest = 0;
    for (const Js& e : entries)
        if (!e.b(QStringLiteral("suppressed")))
            largest = std::max(largest, std::trunc(statsNumber(e, QStringLiteral("value"))));
    // Months are matched as text, so the entries' keys must have this same form, such as 2024-03.
    const QString running = thisMonth.toString(QStringLiteral("yyyy-MM"));
    for (int i = 0; i < entries.size(); ++i) {
        const Js& e = entries[i];
        const double value =
            e.b(QStringLiteral("suppressed")) ? 0 : std::trunc(statsNumber(e, QStringLiteral("value")));
        const QString key = e.s(QStringLiteral("key"));
        // A key has no day, so the first is added to make it a full date: 2024-03 is parsed as
        // 2024-03-01 and named by month and year. A key that does not parse is shown as it came.
        const QDate month = QDate::fromString(key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* name = new KitText(month.isValid() ? dash::monthName(month.month()) + QLatin1Char(' ') +
                                                       QString::number(month.year())
                                                 : key,
                                 [] { return T::reg(12.5, C::muted()); });
        name->setMinimumWidth(90);
        row->addWidget(name);
        const bool last = i == entries.size() - 1;
        // The running month is looked for only in the last row, and only if the caller passes
        // `partial`. With thisMonth anywhere in March 2024, a last key of 2024-03 matches. The
        // bar's stronger colour does not depend on this; the last row has it in either case.
        const bool hatched = partial && last && key == running;
        auto* bar =
            new StatsBarFill(largest > 0 ? value / largest : 0, false, last ? C::accent() : C::accentSoft());
        if (hatched) bar->setObjectName(QStringLiteral("stMonthRunning"));
        row->addWidget(bar, 1, Qt::AlignVCenter);
        auto* number = new KitText(statsN0(value), [] { return T::semi(12.5, C::ink()); });
        number->setLtr(true);
        row->addWidget(number);
        col->addLayout(row);
    }
    return chart;
}

// The label is a localisation key and is translated here, while the value is finished text and is
// shown as given. An empty `key` leaves the tile without an object name.
QWidget* statsTile(const QString& labelKey, const QString& value, StatTileOptions o = {},
                   const QString& key = {}) {
    auto* tile = new StatTile(kStatsChartGlyph, kStatsCat, L::t(labelKey), value, o);
    if (!key.isEmpty()) tile->setObjectName(key);
    return tile;
}

// Builds the practice section: tiles, then months beside outcomes, then rankings. Two flags shape
// it: hideMedical drops the coded tile and the diagnosis and prescription rankings, and
// showRevenue adds the charges tile and ranks services by money. The widgets come back without a
// parent, so the caller has to place them in a layout.
QList<QWidget*> statsPractice(const Js& p, int width, QDate thisMonth) {
    const bool narrow = statsNarrow(width);
    const bool hideMedical = p.b(QStringLiteral("hideMedical"));
    const bool showRevenue = p.b(QStringLiteral("showRevenue"));
    const double visits = statsNumber(p, QStringLiteral("visits"));
    const double done = statsNumber(p, QStringLiteral("apptDone"));
    const double noShow = statsNumber(p, QStringLiteral("apptNoShow"));
    const double cancelled = statsNumber(p, QStringLiteral("apptCancelled"));
    const double appts = statsNumber(p, QStringLiteral("appts"));
    QList<QWidget*> tiles;
    tiles << statsTile(QStringLiteral("st.visits"), statsN0(visits), {}, QStringLiteral("stVisits"));
    StatTileOptions pat;
    pat.note = L::f(QStringLiteral("st.newN"), {statsN0(statsNumber(p, QStringLiteral("newPatients")))});
    tiles << statsTile(QStringLiteral("st.patients"), statsN0(statsNumber(p, QStringLiteral("patients"))),
                       pat, QStringLiteral("stPatients"));
    if (!hideMedical) {
        StatTileOptions c;
        c.note = L::t(QStringLiteral("st.codedSub"));
        tiles << statsTile(QStringLiteral("st.coded"),
                           stats_period::pct(statsNumber(p, QStringLiteral("codedVisits")), visits), c,
                           QStringLiteral("stCoded"));
    }
    if (showRevenue)
        tiles << statsTile(QStringLiteral("st.charges"), statsN0(statsNumber(p, QStringLiteral("revenue"))),
                           {}, QStringLiteral("stCharges"));
    StatTileOptions ns;
    // The no-show share is taken of appointments either done or missed, leaving cancelled ones
    // out: 18 done and 2 missed make it 2 of 20. The text helpers want a whole count beside the
    // formatted number, and a sum that cannot be turned into one counts as 0 there.
    const long long doneOrMissed = whole_number::ofReal(done + noShow).value_or(0);
    ns.note = L::nf(QStringLiteral("st.ofAppts"), doneOrMissed,
                    {L::n(QStringLiteral("book.appts"), doneOrMissed, statsN0(done + noShow))});
    tiles << statsTile(QStringLiteral("st.noShow"), stats_period::pct(noShow, done + noShow), ns,
                       QStringLiteral("stNoShow"));
    StatTileOptions w;
    w.note = L::t(QStringLiteral("st.waitSub"));
    // Read raw instead of through statsNumber(), which would turn a missing wait into 0, and 0
    // minutes is a real answer. Without a number the tile keeps the dash and gets no unit; 12.6 is
    // rounded to 13.
    const OJson wait = p[QStringLiteral("avgWaitMin")];
    QString waitText = QStringLiteral("—");
    // A wait past any count of minutes is no wait the clinic had: shown as none.
    const std::optional<long long> waitMinutes =
        wait.is_number() ? whole_number::ofReal(std::round(wait.get<double>())) : std::nullopt;
    if (waitMinutes) {
        waitText = QString::number(*waitMinutes);
        w.unit = L::t(QStringLiteral("st.min"));
    }
    tiles << statsTile(QStringLiteral("st.wait"), waitText, w, QStringLiteral("stWait"));
    StatTileOptions k;
    k.note = L::f(QStringLiteral("st.keptOf"), {statsN0(statsNumber(p, QStringLiteral("followUpsKept"))),
                                                statsN0(statsNumber(p, QStringLiteral("followUpsDue")))});
    tiles << statsTile(QStringLiteral("st.kept"),
                       stats_period::pct(statsNumber(p, QStringLiteral("followUpsKept")),
                                         statsNumber(p, QStringLiteral("followUpsDue"))),
                       k, QStringLiteral("stKept"));

    QList<QWidget*> items{statsTiles(tiles, narrow)};
    DashCardOptions m;
    m.subtitle = L::t(QStringLiteral("st.perMonthHint"));
    auto* months = new DashCard(kStatsChartGlyph, kStatsCat, L::t(QStringLiteral("st.perMonth")),
                                statsMonths(p.list(QStringLiteral("byMonth")), true, thisMonth), m);
    auto* outcomeBody = new QWidget;
    auto* oc = new QVBoxLayout(outcomeBody);
    oc->setContentsMargins(0, 0, 0, 0);
    oc->setSpacing(6);
    // Each line is written in its own colour, so its dot serves as the legend. The shares are of
    // `appts`, a separate field, not of these three added up, so they need not make a whole: 9
    // done of 12 appointments is three quarters whatever the other two are.
    const std::array<std::tuple<QString, double, QColor>, 3> parts{
        std::tuple{QStringLiteral("st.done"), done, C::accent()},
        std::tuple{QStringLiteral("med.apS4"), noShow, C::mean(0xFFE39B2E)},
        std::tuple{QStringLiteral("med.apS5"), cancelled, C::mean(0xFF9AA8A4)}};
    for (const auto& [key, count, colour] : parts) {
        auto* line = new KitText(QStringLiteral("● ") + L::t(key) + QStringLiteral(" · ") + statsN0(count) +
                                     QStringLiteral(" · ") + stats_period::pct(count, appts),
                                 [colour] { return T::reg(12.5, colour); });
        oc->addWidget(line);
    }
    oc->addWidget(statsMuted(L::t(QStringLiteral("st.keptRule"))));
    DashCardOptions oo;
    oo.subtitle = L::n(QStringLiteral("book.appts"), whole_number::ofReal(appts).value_or(0), statsN0(appts));
    auto* outcome =
        new DashCard(kStatsChartGlyph, kStatsCat, L::t(QStringLiteral("st.outcome")), outcomeBody, oo);
    // The months take two thirds of the free width beside the outcomes; when narrow they stand
    // above them.
    items << statsPair({months, outcome}, narrow, {2, 1});

    QList<QWidget*> ranked;
    if (!hideMedical) {
        ranked << statsBars(
            L::t(QStringLiteral("st.topDx")), p.list(QStringLiteral("topDx")), kStatsCat,
            {false, true, false, L::t(QStringLiteral("st.byVisits")), QStringLiteral("stTopDx")});
        ranked << statsBars(L::t(QStringLiteral("st.topRx")), p.list(QStringLiteral("topRx")), kStatsCat,
                            {false, false, true, L::t(QStringLiteral("st.byRx")), QStringLiteral("stTopRx")});
    }
    // Both branches read the same list and use the same object name. With revenue the bars follow
    // the amounts; without it they follow the counts, so no money is shown.
    if (showRevenue)
        ranked << statsBars(
            L::t(QStringLiteral("st.services")), p.list(QStringLiteral("topServices")), kStatsCat,
            {true, false, false, L::t(QStringLiteral("st.servicesHint")), QStringLiteral("stServices")});
    else
        ranked << statsBars(L::t(QStringLiteral("st.topServices")), p.list(QStringLiteral("topServices")),
                            kStatsCat, {false, false, false, {}, QStringLiteral("stServices")});
    // Up to three cards share this row, so it stacks earlier than the pairs do: at a width of 1000
    // these cards stand one above the other even if the layout is otherwise wide. With hideMedical
    // set, the services card is alone and fills the row.
    items << statsPair(ranked, narrow || width < 1100);
    return items;
}

// A blocked section shows only its notice and reads no figures. Otherwise the clinic count is put
// into the note as text, not passed through the number format.
QList<QWidget*> statsNetwork(const Js& n, int width) {
    if (n.b(QStringLiteral("blocked"))) return {statsNote(n.s(QStringLiteral("notice")), true)};
    const bool narrow = statsNarrow(width);
    return {statsNote(L::f(QStringLiteral("st.netClinics"), {n.s(QStringLiteral("clinics"))}), false),
            statsPair({statsBars(L::t(QStringLiteral("st.netDx")), n.list(QStringLiteral("topDx")), kStatsCat,
                                 {false, true, false, {}, QStringLiteral("stNetDx")}),
                       statsBars(L::t(QStringLiteral("st.netRx")), n.list(QStringLiteral("topRx")), kStatsCat,
                                 {false, false, true, {}, QStringLiteral("stNetRx")})},
                      narrow)};
}

// Builds the section for one searched condition and can end early in three ways: a blocked section
// gives just its notice, an empty query gives nothing, and a condition without any records stops
// after the heading, tiles and a note.
QList<QWidget*> statsCondition(const Js& c, int width, QDate thisMonth) {
    if (c.b(QStringLiteral("blocked"))) return {statsNote(c.s(QStringLiteral("notice")), true)};
    const QString query = c.s(QStringLiteral("query"));
    // The empty list makes the section vanish from the page without a heading or gap.
    if (query.isEmpty()) return {};
    const bool narrow = statsNarrow(width);
    const bool net = c.b(QStringLiteral("network"));
    auto* heading = new KitText(L::t(QStringLiteral("st.condition")) + QLatin1Char(' ') + query,
                                [] { return T::bold(15, C::accentDeep()); });
    heading->setObjectName(QStringLiteral("stCondHeading"));
    // Patients and visits are hidden independently, so one tile can read "<5" while the other
    // shows its number.
    const bool patientsHidden = c.b(QStringLiteral("patientsSuppressed"));
    const bool visitsHidden = c.b(QStringLiteral("visitsSuppressed"));
    const double patients = statsNumber(c, QStringLiteral("patients"));
    const double visits = statsNumber(c, QStringLiteral("visits"));
    QList<QWidget*> tiles{
        statsTile(QStringLiteral("st.patients"), patientsHidden ? QStringLiteral("<5") : statsN0(patients),
                  {}, QStringLiteral("stCondPatients")),
        statsTile(QStringLiteral("st.visits"), visitsHidden ? QStringLiteral("<5") : statsN0(visits), {},
                  QStringLiteral("stCondVisits"))};
    if (net)
        tiles << statsTile(QStringLiteral("st.clinics"), statsN0(statsNumber(c, QStringLiteral("clinics"))),
                           {}, QStringLiteral("stCondClinics"));
    QList<QWidget*> items{heading, statsTiles(tiles, narrow)};
    // Zero means "none found" only if neither count is hidden. Without the two flag tests, a
    // hidden count sent as 0 would put this note under a tile that reads "<5".
    if (patients == 0 && visits == 0 && !patientsHidden && !visitsHidden) {
        items << statsNote(L::t(QStringLiteral("st.condNone")), false);
        return items;
    }
    // One note stands in for the age, sex and region cards together; the months and accompanying
    // diagnoses below are still shown.
    if (c.b(QStringLiteral("demoHidden")))
        items << statsNote(L::t(QStringLiteral("st.demoHidden")), true);
    else
        items << statsPair(
            {statsBars(L::t(QStringLiteral("st.age")), c.list(QStringLiteral("age")), kStatsCat, {}),
             statsBars(L::t(QStringLiteral("st.sex")), c.list(QStringLiteral("sex")), kStatsCat, {}),
             statsBars(L::t(QStringLiteral("st.regions")), c.list(QStringLiteral("region")), kStatsCat, {})},
            narrow);
    // Passing false means no month is treated as still running here, unlike in the practice
    // section.
    items << new DashCard(kStatsChartGlyph, kStatsCat, L::t(QStringLiteral("st.perMonth")),
                          statsMonths(c.list(QStringLiteral("byMonth")), false, thisMonth));
    items << statsBars(L::t(QStringLiteral("st.coDx")), c.list(QStringLiteral("coDx")), kStatsCat,
                       {false, true, false, {}, QStringLiteral("stCoDx")});
    const double all = statsNumber(c, QStringLiteral("allVisits"));
    // The note gives the share of visits without a code, so coded visits are subtracted first: 50
    // visits with 40 coded make it 10 of 50. Further sentences are joined on with a space, each
    // only when it applies.
    QString quality = L::f(QStringLiteral("st.quality"),
                           {stats_period::pct(all - statsNumber(c, QStringLiteral("codedVisits")), all)});
    const double noBirth = statsNumber(c, QStringLiteral("noBirthDate"));
    if (noBirth >= 1) quality += QLatin1Char(' ') + L::f(QStringLiteral("st.noBirth"), {statsN0(noBirth)});
    if (net) quality += QLatin1Char(' ') + L::t(QStringLiteral("st.netRule"));
    items << statsNote(quality, false);
    return items;
}

}  // namespace

// An array, text or null under these names does not count. An empty object does, so true does not
// promise visible content: a condition with an empty query still adds nothing.
bool hasSections(const Js& data) {
    for (const char* key : {"condition", "network", "practice"})
        if (data[QString::fromLatin1(key)].is_object()) return true;
    return false;
}

// The scroll area comes back without a parent and owns everything inside it, so the caller only
// has to place or delete that one widget. `width` steers padding and arrangement but is not set as
// the page's size.
QWidget* view(const Js& data, int width, QDate thisMonth) {
    auto* column = new QWidget;
    column->setMaximumWidth(1340);
    auto* col = new QVBoxLayout(column);
    const int pad = statsNarrow(width) ? 12 : 16;
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(12);
    QList<QWidget*> items;
    // The type is tested before data.o() is called, so a section of the wrong type is skipped
    // instead of being drawn with empty figures.
    const auto isObject = [&](const char* key) { return data[QString::fromLatin1(key)].is_object(); };
    if (isObject("condition")) items << statsCondition(data.o(QStringLiteral("condition")), width, thisMonth);
    if (isObject("network")) items << statsNetwork(data.o(QStringLiteral("network")), width);
    if (isObject("practice")) items << statsPractice(data.o(QStringLiteral("practice")), width, thisMonth);
    for (QWidget* w : items) col->addWidget(w);
    // Spare height goes to this stretch, which keeps the cards together instead of pulling them
    // apart.
    col->addStretch();
    // The scroll area resizes its direct child, so the column sits inside this holder, where it
    // can stay within its maximum width and be centred on a wide window.
    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(column, 1, Qt::AlignHCenter | Qt::AlignTop);
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("statsNative"));
    // Lets the holder follow the viewport's width; without it the holder would keep its own size
    // and the centring would have no room to work in.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(holder);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

}  // namespace stats_native
