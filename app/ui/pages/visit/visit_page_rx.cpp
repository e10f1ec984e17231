// VisitPage: the prescription card, adding a drug, repeating the last prescription and the
// allergy question before each addition.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/store/med_ref.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/visit/live_pick_page.h"
#include "ui/pages/visit/rx_allergy_question.h"
#include "ui/pages/visit/rx_repeat.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/pages/visit/visit_rx.h"

namespace {

// Draws the prescription as one card per drug line with a notes field below, and fills it in two
// ways: one drug chosen in a search page, or the lines of the patient's last prescription.
// Everything shown comes from form_.rxRows and form_.rxNotes, and the fields write back there as
// the user types. Both ways of adding pass the patient's allergies to a helper and wait for its
// answer before they append, so a line that is refused does not enter the form. Rows are known by
// number, so adding and removing end in a redraw.
constexpr int kRxPillGlyph = 58704;    // "local_pharmacy"
constexpr int kRxRepeatGlyph = 57410;  // "replay"
constexpr int kRxRemoveGlyph = 57676;  // "close"

// What an answer of the drug search holds behind its labels.
struct RxAnswer {
    QList<DrugItem> drugs;
    // The picker lists these ahead of the drugs, although they are declared after them; addDrug's
    // index arithmetic follows the labels' order.
    QList<MedMaterial> materials;
};

}  // namespace

QWidget* VisitPage::rxCard(int row) {
    // This reference is good only while the card is being built. The handlers keep the row number
    // and look the line up again, because the list may move or shrink in between.
    const MedRxLine& line = form_.rxRows[row];
    const QString suffix = QStringLiteral("-") + QString::number(row);
    QPointer<VisitPage> self(this);
    auto* title = new KitText(visit_rx::heading(line), [] { return T::semi(14.5); });
    title->setLtr(true);
    // The heading is forced left to right, so its side is set by hand to follow the interface
    // language.
    title->setAlignment((L::isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("rxHeading") + suffix);
    // The line's rows are rows of its one layout rather than widgets of their own: a prescription
    // has many lines to make and show.
    auto* headRow = new QHBoxLayout;
    headRow->addWidget(title, 1);
    if (!viewOnly_) {
        auto* remove = new IconBtn(kRxRemoveGlyph, [self, row] {
            // With two lines, once one is removed, the old row 1 fails 1 < 1 and is ignored until
            // the redraw gives the cards new numbers.
            if (!self || row >= self->form_.rxRows.size()) return;
            self->form_.rxRows.removeAt(row);
            self->markEdited();
            self->redrawSoon();
        });
        remove->setIconSize(18);
        remove->setObjectName(QStringLiteral("rxRemove") + suffix);
        headRow->addWidget(remove);
    }
    // One builder serves the four text fields: the member pointer names the string that is shown
    // at first and later overwritten. It captures by reference because it is called within this
    // method alone, while the handler it connects takes copies.
    const auto field = [&](const QString& key, const QString& hint, QString MedRxLine::*member) {
        FieldOptions o;
        o.hint = hint;
        o.fontSize = 13;
        o.readOnly = viewOnly_;
        auto* f = new Field(line.*member, o);
        f->setObjectName(key + suffix);
        connect(f, &Field::changed, this, [self, row, member](const QString& typed) {
            if (!self || row >= self->form_.rxRows.size()) return;
            // Stored without a redraw, which would take the field away from under the cursor. The
            // card's heading therefore keeps its earlier text until the next redraw.
            self->form_.rxRows[row].*member = typed;
            self->markEdited();
        });
        return f;
    };
    auto* threeRow = new QHBoxLayout;
    threeRow->setSpacing(6);
    threeRow->addWidget(field(QStringLiteral("rxDose"), L::t(QStringLiteral("med.rxDose")), &MedRxLine::Dose),
                        1);
    threeRow->addWidget(
        field(QStringLiteral("rxFreq"), L::t(QStringLiteral("med.rxFreq")), &MedRxLine::Frequency), 1);
    threeRow->addWidget(
        field(QStringLiteral("rxDur"), L::t(QStringLiteral("med.rxDur")), &MedRxLine::Duration), 1);
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    box->addLayout(headRow);
    box->addLayout(threeRow);
    box->addWidget(
        field(QStringLiteral("rxInstr"), L::t(QStringLiteral("med.rxInstr")), &MedRxLine::Instructions));
    auto* card = new EdgeBox(col, QMargins(10, 8, 10, 10));
    card->setObjectName(QStringLiteral("rxCard") + suffix);
    return card;
}

QWidget* VisitPage::rxBody() {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    for (int i = 0; i < form_.rxRows.size(); ++i) box->addWidget(rxCard(i));
    QPointer<VisitPage> self(this);
    // View-only mode drops both ways to add, while the cards and the notes stay as read-only
    // fields.
    if (!viewOnly_) {
        auto* buttons = new QWidget;
        auto* flow = new FlowLayout(buttons, 8, 6);
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("med.rxAdd")), BtnKind::ghost);
        add->setObjectName(QStringLiteral("addRx"));
        add->setOnPressed([self] {
            if (self) Uncaught::spawn(self->addDrug());
        });
        auto* repeat = new Btn(L::t(QStringLiteral("med.rxRepeat")), BtnKind::ghost);
        repeat->setIcon(kRxRepeatGlyph);
        repeat->setObjectName(QStringLiteral("repeatRx"));
        repeat->setOnPressed([self] {
            if (self) Uncaught::spawn(self->repeatRx());
        });
        flow->addWidget(add);
        flow->addWidget(repeat);
        box->addWidget(buttons);
    }
    // The notes belong to the whole prescription, so their field is there even when it has no
    // lines.
    FieldOptions o;
    o.fontSize = 13.5;
    o.readOnly = viewOnly_;
    auto* notes = new Field(form_.rxNotes, o);
    notes->setObjectName(QStringLiteral("rxNotes"));
    connect(notes, &Field::changed, this, [self](const QString& typed) {
        if (!self) return;
        self->form_.rxNotes = typed;
        self->markEdited();
    });
    box->addWidget(new Labeled(L::t(QStringLiteral("med.rxNotes")), notes));
    return col;
}

QCoro::Task<> VisitPage::addDrug() {
    QPointer<VisitPage> self(this);
    // Kept as a copy because the picker answers with an index into the list its labels were made
    // from.
    const QList<MedRxLine> frequent = freqDrugs_;
    QStringList top;
    for (const MedRxLine& l : frequent) top << visit_rx::quickLabel(l);
    // The clinic's materials are copied into the search function and filtered there for each
    // query, whereas the drugs come from an awaited search.
    const QList<MedMaterial> materials = AppSession::med().materials;
    LivePickArgs args;
    args.title = L::t(QStringLiteral("med.rxAdd"));
    args.hint = L::t(QStringLiteral("med.rxPrompt"));
    args.fieldKey = QStringLiteral("drugSearch");
    args.search = [materials](QString q) -> QCoro::Task<LiveFound> {
        auto finding = MedRef::searchDrugs(q);
        RxAnswer answer;
        answer.drugs = co_await finding;
        answer.materials = visit_rx::materialsFor(materials, q);
        LiveFound found;
        // The order of the labels is a contract with the code that reads the choice: materials,
        // then drugs, then the typed text as the last entry.
        for (const MedMaterial& m : answer.materials) found.labels << visit_rx::materialLabel(m);
        for (const DrugItem& d : answer.drugs) found.labels << d.label();
        found.labels << L::f(QStringLiteral("med.rxFree"), {q});
        found.payload = answer;
        co_return found;
    };
    args.top = top;
    args.topTitle = L::t(QStringLiteral("fee.myDrugs"));
    args.topIcon = kRxPillGlyph;
    auto picking = dialogs::push(this, new LivePickPage(std::move(args)));
    const QVariant result = co_await picking;
    const std::optional<LivePicked> picked = LivePickPage::pickedOf(result);
    if (!self || !picked) co_return;
    std::optional<visit_rx::Addition> adding;
    QString shownName;
    if (picked->topIndex >= 0 && picked->topIndex < frequent.size()) {
        // A frequent line is turned into an addition with the help of the drug catalogue. Loading
        // it is a second wait, so the page is tested again before any member is used.
        auto loading = MedRef::drugs();
        const QList<DrugItem> catalogue = co_await loading;
        if (!self) co_return;
        adding = visit_rx::ofLine(frequent[picked->topIndex], catalogue);
        shownName = adding->line.Drug;
    } else if (const auto* answer = std::any_cast<RxAnswer>(&picked->payload)) {
        // Counts from the first drug. With 2 materials and 3 drugs, index 1 gives -1 and means
        // material 1, index 3 gives 1 and means drug 1, and index 5 gives 3, the typed text. A
        // negative index matches none of the branches, so nothing is added.
        const int k = picked->index - answer->materials.size();
        if (picked->index >= 0 && k < 0) {
            adding = visit_rx::ofMaterial(answer->materials[picked->index]);
        } else if (k >= 0 && k < answer->drugs.size()) {
            adding = visit_rx::ofDrug(answer->drugs[k]);
        } else if (k == answer->drugs.size()) {
            adding = visit_rx::Addition{};
            // Free text has no catalogue entry behind it, so the typed words serve both as the
            // line's drug and as the name for the allergy check.
            adding->line.Drug = adding->checkedName = picked->text;
        }
        if (adding) shownName = adding->line.Drug;
    }
    if (!adding) co_return;
    // Asked before the line is appended: a refusal, or a page closed meanwhile, leaves the
    // prescription and the edited mark untouched.
    auto guarding = rx_allergy_question::allows(this, *adding, patient_.allergies(), shownName);
    const bool allowed = co_await guarding;
    if (!self || !allowed) co_return;
    form_.rxRows.append(adding->line);
    markEdited();
    redraw();
}

QCoro::Task<> VisitPage::repeatRx() {
    QPointer<VisitPage> self(this);
    auto finding = MedStore::lastRx(patient_.Id, visit_.Id);
    const std::optional<MedRx> last = co_await finding;
    if (!self) co_return;
    // No earlier prescription and one without lines are told to the user in the same way.
    if (!last || last->Lines.isEmpty()) {
        auto telling =
            dialogs::alert(this, L::t(QStringLiteral("med.rxRepeat")), L::t(QStringLiteral("med.rxNoLast")));
        co_await telling;
        co_return;
    }
    // The helper gets the lines already in the form along with the allergies, and what it returns
    // is appended as it is. An empty answer ends here without marking the visit edited.
    auto repeating = rx_repeat::linesToAdd(this, last->Lines, patient_.allergies(), form_.rxRows,
                                           rx_repeat::Present::kept);
    const QList<MedRxLine> lines = co_await repeating;
    if (!self || lines.isEmpty()) co_return;
    form_.rxRows.append(lines);
    markEdited();
    redraw();
}
