// PatientDashPage: the clinical cards: safety summary, last visit, vital signs and lab tests.
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/figure_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/lab.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/dash_card.h"
#include "nuv_ui/charts/range_bar.h"
#include "nuv_ui/charts/sparkline.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/pages/patient/patient_dues.h"
#include "ui/pages/patient_dash/dash_parts.h"
#include "ui/pages/patient_dash/dash_rules.h"
#include "ui/pages/patient_dash/patient_dash_page.h"
#include "ui/pics/med_icons.h"

namespace {

// Builds the four clinical cards of the dashboard: safety notes, last visit, vital signs and lab
// tests. Each builder reads the summary, gathers its blocks in a list, leaves out those without
// data and wraps the rest in a DashCard whose tap opens a visit or a section of the patient's
// page. vitalsCard() and labCard() hand the single tile and the single row to vital() and
// labRow(). Nothing is loaded or saved here, so a card shows the summary as it was when the card
// was built.
constexpr int kClinSafetyGlyph = 57813;
constexpr int kClinVitalsGlyph = 60066;
constexpr int kClinWarnGlyph = 57346;
constexpr int kClinShownLabs = 6;

// std::round takes halves away from zero, so 119.5 becomes 120. It serves the values shown as
// whole numbers: pressure, pulse and oxygen saturation.
QString clinRound(double v) {
    return QString::number(static_cast<long long>(std::round(v)));
}

// Weight and temperature keep one decimal, because changes of less than a whole unit matter there.
QString clinOne(double v) {
    return format::fmtNum(v, 1);
}

// The flow layout moves chips to a new line when the width runs out, so a long list makes the card
// taller, not wider.
QWidget* clinChips(const QList<QWidget*>& chips) {
    auto* w = new QWidget;
    auto* flow = new FlowLayout(w, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : chips) flow->addWidget(c);
    return w;
}

// A 1 px line in the soft line colour with `around` px above and below.
QWidget* clinRule(int around) {
    // The space is made by the margins of a holder, so the line itself can stay 1 px high:
    // clinRule(10) takes 10 + 1 + 10 = 21 px.
    auto* holder = new QWidget;
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, around, 0, around);
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // Without this the plain widget would not paint its palette colour and the line would not be
    // seen.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, C::lineSoft());
    line->setPalette(pal);
    col->addWidget(line);
    return holder;
}

}  // namespace

QWidget* PatientDashPage::safetyCard(const PatientSummary& s) {
    QList<QString> allergies, chronic, meds;
    // The items are sorted by Kind into three lists, each keeping the order of the record. An item
    // of any other Kind lands in none of them.
    for (const MedSafetyItem& item : s.patient.Safety) {
        if (item.Kind == 1) allergies << item.Text;
        if (item.Kind == 2) chronic << item.Text;
        if (item.Kind == 3) meds << item.Text;
    }
    QList<QWidget*> parts;
    // The "none" text appears only when all three lists are empty; a single empty list just leaves
    // out its block.
    if (allergies.isEmpty() && chronic.isEmpty() && meds.isEmpty())
        parts << dash_parts::text(
            L::t(QStringLiteral("fold.none")), [] { return T::reg(13.5, C::muted()); },
            QStringLiteral("dashSafetyNone"));
    if (!allergies.isEmpty()) {
        QList<QWidget*> chips;
        for (const QString& a : allergies) {
            TagChipOptions o;
            o.icon = kClinWarnGlyph;
            o.iconColor = o.textColor = C::critText();
            o.fill = C::critFill();
            // The border has the colour of the fill, so the chip shows no outline; the critical
            // colours and the warning sign set allergies apart from the other lists.
            o.border = C::critFill();
            auto* chip = new TagChip(a, o);
            chip->setObjectName(QStringLiteral("dashAllergy"));
            chips << chip;
        }
        parts << dash_parts::gap({dash_parts::label(L::t(QStringLiteral("med.allergies"))), clinChips(chips)},
                                 0);
    }
    if (!chronic.isEmpty()) {
        QList<QWidget*> chips;
        for (const QString& c : chronic) {
            TagChipOptions o;
            o.dot = PicColors::of(6);
            auto* chip = new TagChip(c, o);
            chip->setObjectName(QStringLiteral("dashChronic"));
            chips << chip;
        }
        parts << dash_parts::gap({dash_parts::label(L::t(QStringLiteral("med.chronic"))), clinChips(chips)},
                                 0);
    }
    if (!meds.isEmpty()) {
        QList<QWidget*> lines{dash_parts::label(L::t(QStringLiteral("med.meds")))};
        // The icon is looked up once for all lines; if the name is unknown, glyph 0 is used.
        const int pill = MedIcons::of(QStringLiteral("pill")).value_or(0);
        for (const QString& m : meds)
            lines << dash_parts::row(
                {new CatIcon(pill, 1, 30, 10, 17),
                 dash_parts::text(
                     m, [] { return T::semi(14, C::ink()); }, QStringLiteral("dashMed"))},
                10, 1);
        parts << dash_parts::gap(lines, 6);
    }
    DashCardOptions o;
    o.subtitle = L::t(QStringLiteral("dash.safetySub"));
    o.divider = true;
    QPointer<PatientDashPage> self(this);
    auto* card = new DashCard(kClinSafetyGlyph, 0, L::t(QStringLiteral("med.safety")),
                              dash_parts::gap(parts, 12), o, [self] {
                                  // The tap opens the patient's page at the safety section, where
                                  // the list can be changed.
                                  if (self) self->edit(QStringLiteral("safety"));
                              });
    card->setObjectName(QStringLiteral("dashSafety"));
    return card;
}

QWidget* PatientDashPage::lastVisitCard(const PatientSummary& s) {
    // There is no null test here: cards() must call this only when the summary has a last visit. v
    // refers into the summary, so the callbacks below copy the id and do not keep the reference.
    const MedVisit& v = *s.last();
    QPointer<PatientDashPage> self(this);
    QList<QWidget*> parts;
    // Medical users get the complaint, the diagnoses and the prescription, each only if present.
    // The others get one line with the doctor and any amount owed.
    if (medical()) {
        if (const QString complaint = format::firstLine(v.Complaint); !complaint.isEmpty())
            parts << dash_parts::gap(
                {dash_parts::label(L::t(QStringLiteral("med.complaint"))),
                 dash_parts::text(
                     complaint, [] { return T::reg(14, C::ink()); }, QStringLiteral("dashComplaint"))},
                0);
        if (!v.Dx.isEmpty()) {
            QList<QWidget*> lines{dash_parts::label(L::t(QStringLiteral("med.dx")))};
            // The first three diagnoses are shown, and nothing on the card tells that there are
            // more.
            for (const MedDx& dx : v.Dx.mid(0, 3)) {
                QList<QWidget*> items;
                if (!dx.Code.isEmpty()) items << dash_parts::code(dx.Code);
                items << dash_parts::text(
                    dx.Text, [] { return T::reg(14, C::ink()); }, QStringLiteral("dashDxText"));
                // The last argument is the index of the diagnosis text, which is the final item: 1
                // after a code, 0 when there is no code.
                lines << dash_parts::row(items, 8, static_cast<int>(items.size()) - 1);
            }
            parts << dash_parts::gap(lines, 4);
        }
        // A visit may have no prescription, or one without lines; both leave out the block.
        if (v.Rx && !v.Rx->Lines.isEmpty()) {
            QStringList drugs;
            for (const MedRxLine& line : v.Rx->Lines) drugs << line.Drug;
            // The count stands before the drug names, so it can still be read when a long list is
            // cut at two lines.
            auto* rx = dash_parts::text(
                L::f(QStringLiteral("med.rxCount"), {v.Rx->Lines.size()}) + QStringLiteral(" · ") +
                    drugs.join(QStringLiteral(" · ")),
                [] { return T::reg(13.5, C::ink()); }, QStringLiteral("dashRx"));
            rx->setMaxLines(2);
            parts << dash_parts::gap({dash_parts::label(L::t(QStringLiteral("med.rx"))), rx}, 0);
        }
    } else {
        // When nothing is owed, an empty string takes the amount's place beside the doctor's name.
        const double owed = v.due();
        parts << dash_parts::text(
            format::joinDot({v.DoctorName, owed > 0
                                               ? L::f(QStringLiteral("med.due"), {patient_dues::text(owed)})
                                               : QString()}),
            [] { return T::reg(14, C::ink()); }, QStringLiteral("dashLastPersonal"));
    }
    auto* open = new Btn(L::t(QStringLiteral("dash.openVisit")), BtnKind::ghost);
    open->setObjectName(QStringLiteral("dashOpenVisit"));
    open->setOnPressed([self, id = v.Id] {
        if (self) self->openVisit(id);
    });
    auto* all = new Btn(L::t(QStringLiteral("dash.allVisits")), BtnKind::ghost);
    all->setObjectName(QStringLiteral("dashAllVisits"));
    all->setOnPressed([self] {
        if (self) self->edit(QStringLiteral("visits"));
    });
    // Full width together with equal stretch gives both buttons half of the row, however long
    // their texts are.
    for (Btn* b : {open, all}) b->setFullWidth(true);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(open, 1);
    row->addWidget(all, 1);
    parts << buttons;

    DashCardOptions o;
    o.subtitle = format::joinDot({dash::dayMonth(v.VisitDate.date(), true), v.DoctorName});
    o.trailing = dash::plainPill(v.statusText());
    o.divider = true;
    auto* card = new DashCard(MedIcons::of(QStringLiteral("stethoscope")).value_or(0), 0,
                              L::t(QStringLiteral("dash.lastVisit")), dash_parts::gap(parts, 12), o,
                              [self, id = v.Id] {
                                  // A tap anywhere on the card does the same as its "open" button.
                                  if (self) self->openVisit(id);
                              });
    card->setObjectName(QStringLiteral("dashLastVisit"));
    return card;
}

// Makes up to four tiles in a fixed order: pressure, weight, pulse, and then saturation or
// temperature. A vital sign without readings gets no tile, and those after it move up.
QWidget* PatientDashPage::vitalsCard(const PatientSummary& s) {
    QList<QWidget*> tiles;
    // Pressure needs both figures; with only one of them there is no tile.
    if (!s.bpSys.isEmpty() && !s.bpDia.isEmpty()) {
        // The comparison line needs two readings. With 150/95 first and 130/85 last, the tile
        // shows 130/85 large and 150/95 in the line under it.
        const QString line =
            s.bpSys.points.size() >= 2
                ? L::f(QStringLiteral("dash.fromVal"),
                       {figure_text::pressure(clinRound(s.bpSys.first()), clinRound(s.bpDia.first()))})
                : QString();
        // The chart follows the systolic values only. The number after the line is the minimum
        // span for the chart, in the unit of the vital sign, which is why it differs from tile to
        // tile: 20 for pressure, 4 for weight, 1.5 for temperature.
        tiles << vital(L::t(QStringLiteral("med.vBp")), QStringLiteral("mmHg"),
                       figure_text::pressure(clinRound(s.bpSys.last()), clinRound(s.bpDia.last())),
                       s.bpSys.values(), line, 20, {}, {});
        tiles.last()->setObjectName(QStringLiteral("dashVital-bp"));
    }
    if (!s.weight.isEmpty()) {
        // When no BMI can be given, both strings are empty and vital() leaves the line out.
        const std::optional<dash_rules::BmiLine> bmi = dash_rules::bmiLine(s, Clock::now().date());
        tiles << vital(L::t(QStringLiteral("med.vWeight")), QStringLiteral("kg"), clinOne(s.weight.last()),
                       s.weight.values(), {}, 4, bmi ? bmi->text : QString(), bmi ? bmi->mark : QString());
        tiles.last()->setObjectName(QStringLiteral("dashVital-weight"));
    }
    if (!s.pulse.isEmpty()) {
        tiles << vital(L::t(QStringLiteral("med.vPulse")), L::t(QStringLiteral("dash.perMin")),
                       clinRound(s.pulse.last()), s.pulse.values(), {}, 12, {}, {});
        tiles.last()->setObjectName(QStringLiteral("dashVital-pulse"));
    }
    if (!s.spo2.isEmpty()) {
        // Temperature is a line within the saturation tile when both exist, and has a tile of its
        // own only when saturation is missing. So there are never more than four tiles, which
        // makes two rows.
        const QString line =
            s.temp.isEmpty() ? QString() : L::f(QStringLiteral("dash.tempLine"), {clinOne(s.temp.last())});
        tiles << vital(L::t(QStringLiteral("dash.spo2")), QStringLiteral("%"), clinRound(s.spo2.last()),
                       s.spo2.values(), line, 6, {}, {});
        tiles.last()->setObjectName(QStringLiteral("dashVital-spo2"));
    } else if (!s.temp.isEmpty()) {
        tiles << vital(L::t(QStringLiteral("med.vTemp")), QStringLiteral("°C"), clinOne(s.temp.last()),
                       s.temp.values(), {}, 1.5, {}, {});
        tiles.last()->setObjectName(QStringLiteral("dashVital-temp"));
    }
    QList<QWidget*> rows;
    // The tiles are laid out in pairs. With three, the second row holds the third tile and a
    // stretch, so that tile stays half as wide as the card.
    for (qsizetype i = 0; i < tiles.size(); i += 2) {
        auto* row = new QWidget;
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(10);
        box->addWidget(tiles[i], 1);
        if (i + 1 < tiles.size())
            box->addWidget(tiles[i + 1], 1);
        else
            box->addStretch(1);  // the empty partner cell, of the same width
        rows << row;
    }
    DashCardOptions o;
    if (const std::optional<QDateTime> at = s.vitalsAt())
        o.subtitle = L::f(QStringLiteral("dash.vitalsSub"), {dash::dayMonth(at->date()), s.vitalVisits});
    std::function<void()> onTap;
    // The card can be tapped only if there is a last visit to open; otherwise onTap stays empty.
    // It opens the last visit as such, which need not be the one the readings come from.
    if (const MedVisit* last = s.last()) {
        QPointer<PatientDashPage> self(this);
        onTap = [self, id = last->Id] {
            if (self) self->openVisit(id);
        };
    }
    auto* card = new DashCard(kClinVitalsGlyph, 4, L::t(QStringLiteral("med.vitals")),
                              dash_parts::gap(rows, 10), o, onTap);
    card->setObjectName(QStringLiteral("dashVitals"));
    return card;
}

// Builds one tile. line, bmi and bmiMark may be empty and then take no space, and the chart is
// left out for fewer than two values.
QWidget* PatientDashPage::vital(const QString& label, const QString& unit, const QString& value,
                                const QList<double>& values, const QString& line, double minSpan,
                                const QString& bmi, const QString& bmiMark) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    // Two tiles share a row: the name has the tile's width to itself and wraps rather than lose its
    // end ("Blood pressu…", "ضغط ال…"); the unit stands under it, the value has the width too.
    auto* name = dash_parts::text(
        label, [] { return T::semi(12.5, C::ink()); }, QStringLiteral("dashVitalName"));
    col->addWidget(name);
    col->addWidget(dash_parts::text(
        unit, [] { return T::reg(12, C::muted()); }, QStringLiteral("dashVitalUnit")));
    auto* big = dash_parts::text(
        value, [] { return T::semi(26, C::ink()); }, QStringLiteral("dashVitalValue"));
    // Left to right keeps a pressure such as 120/80 in this order in a right-to-left language, and
    // without wrapping it stays in one piece.
    big->setLtr(true);
    big->setWrap(false);
    col->addWidget(big);
    if (!line.isEmpty()) {
        auto* extra = dash_parts::text(
            line, [] { return T::reg(12, dash_parts::ink2()); }, QStringLiteral("dashVitalLine"));
        extra->setMaxLines(2);
        col->addWidget(extra);
    }
    if (!bmi.isEmpty()) {
        // The mark does two things: it stands before the BMI text and, when not empty, turns the
        // line to the highlight colour, so attention does not rest on colour alone.
        const bool attention = !bmiMark.isEmpty();
        auto* b = dash_parts::text(
            bmiMark + bmi, [attention] { return T::reg(12, attention ? C::highText() : dash_parts::ink2()); },
            QStringLiteral("dashBmi"));
        b->setMaxLines(2);
        col->addWidget(b);
    }
    // One reading makes no curve; the large value above already shows it.
    if (values.size() >= 2) {
        QStringList spoken;
        for (double v : values) spoken << clinOne(v);
        // The label and all values also go in as text, because the drawn line itself holds no
        // figures.
        auto* chart = new Sparkline(values, minSpan, PicColors::of(4),
                                    label + QStringLiteral(": ") + spoken.join(", "));
        chart->setObjectName(QStringLiteral("dashSpark"));
        chart->setFixedHeight(40);
        col->addWidget(chart);
    }
    // Tiles in a row can differ in content; the stretch keeps each one's text at the top.
    col->addStretch(1);
    CoatCardOptions o;
    o.radius = 14;
    o.shadow = false;
    o.fill = C::coatShade();
    o.padding = QMargins(12, 10, 12, 10);
    return new CoatCard(inner, o);
}

QWidget* PatientDashPage::labCard(const PatientSummary& s) {
    std::optional<QDateTime> latest;
    int flagged = 0;
    for (const LabSeries& series : s.labs) {
        // Within a series the newest point comes first, so comparing the first points gives the
        // latest date of all. If one test was last done on 3 March and another on 10 March, the
        // subtitle says 10 March.
        if (!series.points.isEmpty() && (!latest || series.points.first().first > *latest))
            latest = series.points.first().first;
        // All tests are counted, including those without a row here. If only the seventh of eight
        // is out of range, the pill says 1 though no visible row is marked.
        if (!series.latest.f.isEmpty()) ++flagged;
    }
    QList<QWidget*> parts;
    // The type is named because size() and the constant differ in type, and std::min could not
    // deduce one from both.
    for (qsizetype i = 0; i < std::min<qsizetype>(s.labs.size(), kClinShownLabs); ++i) {
        // The rule goes between rows, so there is none above the first.
        if (i > 0) parts << clinRule(10);
        parts << labRow(s.labs[i]);
    }
    QPointer<PatientDashPage> self(this);
    const auto showAll = [self] {
        if (self) self->edit(QStringLiteral("lab"));
    };
    // Six tests fit without the button; it appears from the seventh on. It does the same as a tap
    // on the card.
    if (s.labs.size() > kClinShownLabs) {
        auto* more = new Btn(L::t(QStringLiteral("dash.showAll")), BtnKind::ghost);
        more->setObjectName(QStringLiteral("dashLabShowAll"));
        more->setOnPressed(showAll);
        parts << dash_parts::row({more}, 0);
    }
    DashCardOptions o;
    if (latest) o.subtitle = L::f(QStringLiteral("dash.labsSub"), {dash::dayMonth(latest->date())});
    // The cast gives both branches the common type QWidget*, which the conditional needs if the
    // helpers return different pointer types.
    o.trailing = flagged == 0 ? static_cast<QWidget*>(dash::okPill(L::t(QStringLiteral("lab.allNormal"))))
                              : dash::highPill(L::f(QStringLiteral("lab.offCount"), {flagged}), std::nullopt,
                                               QStringLiteral("dashLabOff"));
    // highPill() was given its object name as an argument; the other pill gets its name here.
    if (flagged == 0) o.trailing->setObjectName(QStringLiteral("dashLabAllNormal"));
    o.divider = true;
    auto* card = new DashCard(MedIcons::of(QStringLiteral("labs")).value_or(0), 3,
                              L::t(QStringLiteral("lab.tests")), dash_parts::gap(parts, 0), o, showAll);
    card->setObjectName(QStringLiteral("dashLab"));
    return card;
}

QWidget* PatientDashPage::labRow(const LabSeries& series) {
    const LabValue& value = series.latest;
    // A result need not be a number. Without one the row still shows the text, but draws no range
    // bar.
    const std::optional<double> number = Lab::number(value.v);
    // Points run from new to old, so index 1 is the result before the latest, and it exists only
    // from two points on.
    const std::optional<LabPoint> previous =
        series.points.size() >= 2 ? std::optional<LabPoint>(series.points[1]) : std::nullopt;
    // The previous result may be text even when the latest is a number. The bar then gets no
    // previous value, while the note below still quotes it.
    const std::optional<double> previousNumber =
        previous ? Lab::number(previous->second.v) : std::optional<double>();
    // One limit is enough, so a test with only an upper limit of 6.0 counts as bounded.
    const bool bounded = value.lo.has_value() || value.hi.has_value();

    QWidget* pill = nullptr;
    // The order matters: a critical value also has a flag, so it must be tested before the general
    // case. "In range" is said only if there was something to compare with, a limit or the nt
    // text; otherwise there is no pill at all.
    if (Lab::critical(value.f))
        pill = dash::critPill(Lab::flagText(value.f));
    else if (!value.f.isEmpty())
        pill = dash::highPill(Lab::flagText(value.f));
    else if (bounded || !value.nt.isEmpty())
        pill = dash::okPill(L::t(QStringLiteral("dash.inRange")));
    if (pill) pill->setObjectName(QStringLiteral("dashLabPill"));

    QWidget* name;
    // With a subtitle, both names stand side by side; without one, displayName() picks the name
    // and it stays on one line.
    if (!value.subtitle().isEmpty()) {
        name = dash_parts::row({dash_parts::text(value.n, [] { return T::semi(14, C::ink()); }),
                                dash_parts::text(value.ne, [] { return T::reg(12, C::muted()); })},
                               8);
    } else {
        auto* t = dash_parts::text(value.displayName(), [] { return T::semi(14, C::ink()); });
        t->setWrap(false);
        name = t;
    }
    name->setObjectName(QStringLiteral("dashLabName"));
    QList<QWidget*> valueParts{dash_parts::text(
        value.v, [] { return T::semi(16, C::ink()); }, QStringLiteral("dashLabValue"))};
    if (!value.u.isEmpty()) valueParts << dash_parts::text(value.u, [] { return T::reg(12, C::muted()); });
    QWidget* shown = dash_parts::row(valueParts, 4, 0);
    // Keeps the value before its unit in a right-to-left language too.
    shown->setLayoutDirection(Qt::LeftToRight);
    QList<QWidget*> first{name, shown};
    if (pill) first << pill;
    QList<QWidget*> parts{dash_parts::row(first, 8, 0)};
    // The bar needs a number and at least one limit, as there is otherwise no range to place the
    // dot in.
    if (number && bounded) {
        // The colours follow the same order of tests as the pill, so dot and pill cannot disagree.
        QColor dot = C::success();
        if (Lab::critical(value.f))
            dot = C::danger();
        else if (!value.f.isEmpty())
            dot = C::highMark();
        auto* bar = new RangeBar(*number, value.lo, value.hi, previousNumber, dot);
        bar->setObjectName(QStringLiteral("dashRange"));
        parts << bar;
    }
    // The note joins the range and the previous result with its month. Either may be missing, and
    // with both missing no empty line is added.
    const QString range = Lab::rangeShown(value);
    const QString note = format::joinDot(
        {range.isEmpty() ? QString() : L::f(QStringLiteral("dash.range"), {range}),
         previous ? L::f(QStringLiteral("dash.prevIn"),
                         {previous->second.v, dash::monthName(previous->first.date().month())})
                  : QString()});
    if (!note.isEmpty())
        parts << dash_parts::text(
            note, [] { return T::reg(12, C::muted()); }, QStringLiteral("dashLabNote"));
    QWidget* block = dash_parts::gap(parts, 6);
    // The key in the object name lets one row be found among several.
    block->setObjectName(QStringLiteral("dashLabRow-") + value.key());
    return block;
}
