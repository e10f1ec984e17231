// PatientPage: the safety items, the guardian and the lab history cards.
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/form_row.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/lab_view/lab_flag_colors.h"
#include "ui/lab_view/lab_flag_pill.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/kit_dialog.h"
#include "ui/pages/patient/patient_lab_list.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/parts/hint_text.h"

namespace {

// Builds the bodies of the safety, guardian and lab cards and runs the dialogs behind them. Each
// body is made fresh from the page's working members, and a handler changes those members first
// and then asks for a rebuild, so the widgets hold no edits of their own. Nothing here writes to
// the store: safety items and the guardian stay in memory until saving copies them into the
// record. The dialog steps are coroutines, and the page can close while one is suspended, so they
// test a QPointer before touching members again.
struct PatientSafetyKind {
    int kind;
    const char* title;
    // The colours are functions because the list of kinds is built once and kept: a stored QColor
    // would stay at whatever the first call gave, while a function is asked again each time a chip
    // or title is styled.
    std::function<QColor()> text;
    std::function<QColor()> fill;
};

// The order here is the order of the groups on the card. The number is what an item carries in its
// Kind, so renumbering would move stored items to another group. An item with a number outside
// this list gets no chip, yet it stays in safety_ and is saved with the rest.
const QList<PatientSafetyKind>& patientSafetyKinds() {
    static const QList<PatientSafetyKind> kinds{
        {1, "med.allergies", [] { return C::mean(0xFFA1302B); }, [] { return C::mean(0xFFF8E6E4); }},
        {2, "med.chronic", [] { return C::mean(0xFF935700); }, [] { return C::mean(0xFFFBF0DC); }},
        {3, "med.meds", [] { return C::title(); }, [] { return C::tone(0xFFDCEFEA); }},
    };
    return kinds;
}

// A safety item: its text and "×" on the kind's fill; a tap takes it away.
class PatientSafetyChip : public ChipFace {
  public:
    // Copies the two colour functions, so the chip does not refer back to the kind it was made
    // from.
    PatientSafetyChip(const QString& text, const PatientSafetyKind& kind)
        : ChipFace(text + QStringLiteral("  ×")), text_(kind.text), fill_(kind.fill) {}
    ChipLook look() const override {
        ChipLook l;
        l.radius = 12;
        l.fill = fill_();
        l.text = T::reg(12.5, text_());
        return l;
    }

  private:
    std::function<QColor()> text_;
    std::function<QColor()> fill_;
};

constexpr int kPatientSafetyMax = 80;
// The limit given to the search, applied before the patient's own record is dropped: with 15 hits
// that include this patient, 14 are offered.
constexpr int kPatientGuardianHits = 15;

KitText::Style patientHintStyle() {
    return [] { return T::reg(12.5, C::muted()); };
}

// Stacks the parts from top to bottom without margins. The layout makes them children of the
// returned box, so the caller only has to place the box.
QWidget* patientStack(const QList<QWidget*>& parts, int spacing) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    for (QWidget* w : parts) col->addWidget(w);
    return box;
}

}  // namespace

QWidget* PatientPage::safetyBody() {
    QPointer<PatientPage> self(this);
    QList<QWidget*> parts{new HintText(QStringLiteral("med.safetyHint"), patientHintStyle())};
    for (const PatientSafetyKind& kind : patientSafetyKinds()) {
        const QString tag = QString::number(kind.kind);
        auto* title = new KitText(L::t(QString::fromLatin1(kind.title)),
                                  [color = kind.text] { return T::semi(13, color()); });
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        // Walks the whole of safety_ for each kind, so i is a position in the shared list and not
        // within the group. With kinds 1, 3, 1 in the list, the first group gets chips named
        // ptSafety-1-0 and ptSafety-1-2, and removal by i hits the right entry.
        for (int i = 0; i < safety_.size(); ++i) {
            if (safety_[i].Kind != kind.kind) continue;
            auto* chip = new PatientSafetyChip(safety_[i].Text, kind);
            chip->setObjectName(QStringLiteral("ptSafety-") + tag + QLatin1Char('-') + QString::number(i));
            // The position names the item, so of two equal texts only the tapped one goes.
            chip->setOnTap([self, i] {
                // Old chips keep their positions until the rebuild has run. With two items, a
                // second tap on the last chip arrives with i = 1 and a size of 1, and is ignored.
                if (!self || i >= self->safety_.size()) return;
                self->safety_.removeAt(i);
                // The running handler belongs to a chip that the rebuild replaces, so the rebuild
                // is put off until the tap is over.
                self->rebuildLater();
            });
            flow->addWidget(chip);
        }
        auto* add = new Btn(QStringLiteral("+"), BtnKind::ghost);
        add->setObjectName(QStringLiteral("ptSafetyAdd-") + tag);
        add->setHeight(32);
        add->setMinimumWidth(44);
        add->setOnPressed([self, kind = kind.kind, titleKey = QString::fromLatin1(kind.title)] {
            if (self) Uncaught::spawn(self->addSafety(kind, titleKey));
        });
        flow->addWidget(add);
        parts << patientStack({title, chips}, 4);
    }
    return patientStack(parts, 8);
}

// Takes the title key by value, because the coroutine outlives the button handler that called it.
// The new item goes to the end of safety_, so the positions held by existing chips stay valid.
QCoro::Task<> PatientPage::addSafety(int kind, QString titleKey) {
    QPointer<PatientPage> self(this);
    dialogs::PromptOptions o;
    o.maxLength = kPatientSafetyMax;
    auto asking = dialogs::prompt(this, L::t(titleKey), L::t(QStringLiteral("med.safetyPrompt")), o);
    const std::optional<QString> answer = co_await asking;
    // A dismissed prompt gives no value and a blank text trims to nothing; both leave the list
    // unchanged.
    if (!self || !answer || answer->trimmed().isEmpty()) co_return;
    safety_ << MedSafetyItem{kind, answer->trimmed(), QString()};
    rebuild();
}

QWidget* PatientPage::guardianBody() {
    QPointer<PatientPage> self(this);
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8, 6);
    auto* name = new KitText(guardianName_, [] { return T::reg(14); });
    name->setObjectName(QStringLiteral("ptGuardianName"));
    flow->addWidget(name);
    auto* pick = new Btn(L::t(QStringLiteral("med.pickGuardian")), BtnKind::ghost);
    pick->setObjectName(QStringLiteral("ptPickGuardian"));
    pick->setOnPressed([self] {
        if (self) Uncaught::spawn(self->pickGuardian());
    });
    flow->addWidget(pick);
    // The relation field is shown even when no guardian is chosen; store() then writes an empty
    // relation, whatever was typed.
    return patientStack(
        {new HintText(QStringLiteral("med.guardianHint"), patientHintStyle()), row,
         new FormRow(L::t(QStringLiteral("med.relation")), field(relation_, QStringLiteral("ptRelation")))},
        8);
}

// Runs prompt, search and choice in turn. Leaving at any step keeps the present guardian, since
// the members change only after the last one. The choice matters for saving: a patient without an
// identity number is accepted only with a guardian.
QCoro::Task<> PatientPage::pickGuardian() {
    QPointer<PatientPage> self(this);
    const QString title = L::t(QStringLiteral("med.pickGuardian"));
    auto asking = dialogs::prompt(this, title, L::t(QStringLiteral("med.searchHint")));
    const std::optional<QString> answer = co_await asking;
    if (!self || !answer || answer->trimmed().isEmpty()) co_return;
    auto searching = MedStore::search(AppSession::clinicScope(), answer->trimmed(), kPatientGuardianHits);
    const QList<MedPatient> found = co_await searching;
    if (!self) co_return;
    QList<MedPatient> others;
    // Nobody can be their own guardian, so the patient's own record is left out. A patient not yet
    // saved has no Id and nothing to filter.
    for (const MedPatient& p : found)
        if (patient_.Id.isEmpty() || p.Id != patient_.Id) others << p;
    if (others.isEmpty()) {
        auto telling = dialogs::alert(this, title, L::t(QStringLiteral("med.noMatch")));
        co_await telling;
        co_return;
    }
    QStringList labels;
    // The labels follow the order of others, which lets the chosen index be used on that list
    // directly.
    for (const MedPatient& p : others) labels << p.Name + QStringLiteral(" · ") + p.identsText();
    dialogs::SheetOptions o;
    o.destructive = L::t(QStringLiteral("med.noGuardian"));
    auto choosing = dialogs::actionSheet(this, title, labels, o);
    const std::optional<int> chosen = co_await choosing;
    if (!self || !chosen) co_return;
    // No value means the sheet was dismissed, a negative number is the "no guardian" entry, and
    // the rest are positions. With two candidates, 0 and 1 pick one of them and -1 clears the
    // guardian.
    if (*chosen < 0) {
        guardianId_.reset();
        guardianName_ = L::t(QStringLiteral("med.noGuardian"));
    } else if (*chosen < others.size()) {
        guardianId_ = others[*chosen].Id;
        guardianName_ = others[*chosen].Name;
    }
    rebuild();
}

QWidget* PatientPage::labBody() {
    QList<PatientLabList::Row> rows;
    rows.reserve(labs_.size());
    for (const LabSeries& s : labs_) rows << labRow(s);
    QPointer<PatientPage> self(this);
    // The dialog shows the series as it was when tapped, even if the page reloads meanwhile.
    auto* list = new PatientLabList(std::move(rows), [self, labs = labs_](int index) {
        if (self) Uncaught::spawn(self->labHistory(labs.at(index)));
    });
    list->setObjectName(QStringLiteral("labSeries"));
    return patientStack({new HintText(QStringLiteral("lab.cardHint"), patientHintStyle()), list}, 4);
}

// Sums up one series as a row: name, facts, the newest value with unit and flag mark, and a trend
// arrow. Points run from newest to oldest, so the first is the current one and the second the one
// before it.
PatientLabList::Row PatientPage::labRow(const LabSeries& series) {
    // A series without points falls back to its latest value; the row then has no date, count or
    // arrow.
    const LabValue& newest = series.points.isEmpty() ? series.latest : series.points.first().second;
    PatientLabList::Row row;
    row.name = newest.displayName();
    QStringList facts{newest.subtitle()};
    if (!series.points.isEmpty()) facts << format::ymd(series.points.first().first);
    if (series.points.size() >= 2) facts << L::f(QStringLiteral("lab.times"), {series.points.size()});
    row.facts = format::joinDot(facts);
    row.value = newest.v;
    if (!newest.u.isEmpty()) row.value += QLatin1Char(' ') + newest.u;
    // Copied because the style function below runs after this call has returned, when newest may
    // no longer exist.
    const QString flag = newest.f;
    if (!flag.isEmpty()) row.value += QLatin1Char(' ') + Lab::flagMark(flag);
    // A trend needs two measurements. The newest is compared with the one just before it: a
    // positive result gives the up arrow, a negative one the down arrow, and zero leaves the row
    // without one.
    if (series.points.size() >= 2) {
        const int trend = Lab::trend(newest, series.points.at(1).second);
        if (trend != 0) row.trend = trend > 0 ? QStringLiteral("▲") : QStringLiteral("▼");
    }
    row.valueStyle = [flag] {
        if (flag.isEmpty()) return T::reg(14, C::ink());
        return T::bold(14, lab_view::labFlagColors(flag).first);
    };
    return row;
}

// Takes the series by value, so it lives in the coroutine for as long as the dialog is open and
// the references into it stay valid.
QCoro::Task<> PatientPage::labHistory(LabSeries series) {
    const LabValue& newest = series.points.isEmpty() ? series.latest : series.points.first().second;
    auto* dlg = new KitDialog(this, QStringLiteral("labHistory"), newest.displayName());
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!newest.subtitle().isEmpty()) col->addWidget(new KitText(newest.subtitle(), patientHintStyle()));
    for (int i = 0; i < series.points.size(); ++i) {
        const auto& [day, value] = series.points[i];
        auto* point = new QWidget;
        point->setObjectName(QStringLiteral("lab-point-") + QString::number(i));
        auto* line = new QHBoxLayout(point);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(6);
        auto* date = new KitText(format::ymd(day), [] { return T::reg(13, C::muted()); });
        date->setLtr(true);
        line->addWidget(date, 1);
        QString shown = value.v;
        if (!value.u.isEmpty()) shown += QLatin1Char(' ') + value.u;
        const QString flag = value.f;
        auto* text = new KitText(shown, [flag] {
            if (flag.isEmpty()) return T::reg(14, C::ink());
            return T::bold(14, lab_view::labFlagColors(flag).first);
        });
        text->setLtr(true);
        text->setObjectName(QStringLiteral("lab-point-value"));
        line->addWidget(text);
        // The pill sits in a slot of fixed width, which is added for unflagged values too, so the
        // values line up from row to row.
        auto* slot = new QWidget;
        slot->setFixedWidth(70);
        auto* slotLine = new QHBoxLayout(slot);
        slotLine->setContentsMargins(0, 0, 0, 0);
        slotLine->addStretch(1);
        slotLine->addWidget(new LabFlagPill(flag));
        line->addWidget(slot);
        col->addWidget(point);
    }
    // The range comes from the newest value alone and stands once below all the points.
    const QString range = Lab::rangeShown(newest);
    if (!range.isEmpty()) {
        col->addSpacing(6);
        auto* rangeLine = new KitText(L::f(QStringLiteral("lab.rangeLine"), {range}), patientHintStyle());
        rangeLine->setObjectName(QStringLiteral("lab-range"));
        col->addWidget(rangeLine);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // The dialog's card colour shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), because QScrollArea turns the background fill of its widget on
    // there.
    content->setAutoFillBackground(false);
    scroll->setFixedWidth(360);
    // Measured after all lines are in. A content hint of 200 gives a minimum height of 200, while
    // 900 is cut to 420 and the rest scrolls.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 420));
    dlg->setContent(scroll);
    dlg->addButton(QStringLiteral("labHistoryClose"), L::t(QStringLiteral("close")), 0);
    auto waiting = dialog_wait::openAndWait(dlg);
    co_await waiting;
}
