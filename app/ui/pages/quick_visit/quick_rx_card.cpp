/*
 * Holds a working copy of the prescription's lines and offers several ways to add to it: search
 * hits, free text, frequent drugs and repeating the last prescription. Hits, free text and tiles
 * pass through add(), which asks about allergies before appending, while repeat() gets its lines
 * from rx_repeat. Changes to lines_ end in changed(), which redraws and emits edited(), and
 * writeInto() carries the lines back to the visit. Many steps are coroutines that wait on a dialog
 * or a search, so they check that the card still exists before they touch it again.
 */
#include "ui/pages/quick_visit/quick_rx_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_ref.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/kit_dialog.h"
#include "ui/pages/quick_visit/quick_card_frame.h"
#include "ui/pages/quick_visit/quick_search.h"
#include "ui/pages/quick_visit/quick_square.h"
#include "ui/pages/visit/rx_allergy_question.h"
#include "ui/pages/visit/rx_repeat.h"
#include "ui/pages/visit/visit_rx.h"
#include "ui/parts/equal_grid.h"

namespace {

constexpr int kQrxCardGlyph = 61491;
constexpr int kQrxRepeatGlyph = 57410;
constexpr int kQrxEditGlyph = 58313;
constexpr int kQrxRemoveGlyph = 58829;
constexpr int kQrxCategory = 1;
constexpr int kQrxDrugHits = 8;
// Materials and drugs are capped separately, so a search shows at most 5 + 8 hits and the
// free-text row, 14 rows in all.
constexpr int kQrxMaterialHits = 5;
constexpr QRgb kQrxRepeatFill = 0xFFF3FAF8;
constexpr QRgb kQrxRepeatLine = 0xFF9CCBC3;

// Dose, frequency, duration and instructions as one line under the drug.
QString qrxDetails(const MedRxLine& l) {
    return format::joinDot({l.Dose, l.Frequency, l.Duration, l.Instructions});
}

}  // namespace

QuickRxCard::QuickRxCard(MedPatient patient, const MedVisit& visit, bool wide, QWidget* parent)
    : QWidget(parent), patient_(std::move(patient)), wide_(wide) {
    setObjectName(QStringLiteral("qvRxCard"));
    // A visit without a prescription leaves lines_ empty, which writeInto() turns back into no
    // prescription.
    if (visit.Rx) lines_ = visit.Rx->Lines;
    search_ = [](QString query, int max) { return MedRef::searchDrugs(query, max); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new QuickCardFrame(kQrxCategory, kQrxCardGlyph, L::t(QStringLiteral("med.rx")));
    outer->addWidget(frame_);
    // The field goes into the frame's content and rebuild() reads its text, so this call has to
    // stay between the two.
    makeQuery();
    rebuild();
}

void QuickRxCard::makeQuery() {
    // The field's callback holds a guarded pointer, which turns null when the card is destroyed,
    // instead of a bare this.
    QPointer<QuickRxCard> self(this);
    query_ =
        quick_search::remade(query_, L::t(QStringLiteral("qk.drugSearch")), QStringLiteral("qvDrugSearch"),
                             frame_->content(), this, [self](const QString& text) {
                                 if (self) Uncaught::spawn(self->search(text));
                             });
}

void QuickRxCard::writeInto(MedVisit& visit) const {
    // Removing the last line removes the prescription as a whole, so the visit is not left with
    // one that has no lines.
    if (lines_.isEmpty()) {
        visit.Rx.reset();
        return;
    }
    // An existing prescription is kept and only its lines are replaced, so whatever else it holds
    // survives the edit.
    if (!visit.Rx) visit.Rx = MedRx();
    visit.Rx->Lines = lines_;
}

void QuickRxCard::setFrequent(QList<MedRxLine> frequent) {
    frequent_ = std::move(frequent);
    rebuild();
}

void QuickRxCard::setLastRx(std::optional<MedRx> last) {
    // With no value, or with a prescription without lines, body() leaves the repeat panel out.
    last_ = std::move(last);
    rebuild();
}

void QuickRxCard::setWide(bool wide) {
    if (wide == wide_) return;
    wide_ = wide;
    rebuild();
}

void QuickRxCard::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::LanguageChange) return;
    frame_->setTitle(L::t(QStringLiteral("med.rx")));
    // The hint is the field's own: a field in the new language takes over what was typed.
    makeQuery();
    rebuild();
}

void QuickRxCard::changed() {
    rebuild();
    emit edited();
}

QCoro::Task<> QuickRxCard::search(QString text) {
    QPointer<QuickRxCard> self(this);
    // Counted up before the blank test, so that emptying the field also outdates an answer still
    // on its way.
    const int mine = ++seq_;
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        drugHits_.clear();
        materialHits_.clear();
        rebuild();
        co_return;
    }
    auto finding = search_(query, kQrxDrugHits);
    const QList<DrugItem> drugs = co_await finding;
    // A later keystroke, or a cleared field, has made this answer stale.
    if (!self || seq_ != mine) co_return;
    drugHits_ = drugs;
    // The materials come from the session without waiting, but are matched only now, so both kinds
    // of hits change together and belong to the same query.
    materialHits_ = visit_rx::materialsFor(AppSession::med().materials, query, kQrxMaterialHits);
    rebuild();
}

void QuickRxCard::clearSearch() {
    // Does what search() does for a blank field, since blocking the field's signals keeps search()
    // from running. It does not redraw; the caller has to, as add() does through changed().
    ++seq_;
    drugHits_.clear();
    materialHits_.clear();
    const QSignalBlocker quiet(query_);
    query_->setText(QString());
}

// The parameters are taken by value because the coroutine sleeps while the allergy question is
// open, and the caller's objects may be gone when it resumes.
QCoro::Task<> QuickRxCard::add(visit_rx::Addition adding, QString shownName, bool fromSearch) {
    QPointer<QuickRxCard> self(this);
    auto asking = rx_allergy_question::allows(this, adding, patient_.allergies(), shownName);
    const bool allowed = co_await asking;
    // On a refusal nothing changes: the typed text and the hits stay, so another drug can be
    // picked from the same search.
    if (!self || !allowed) co_return;
    lines_.append(adding.line);
    // This has to come before changed(), whose rebuild reads the field and would draw the hit rows
    // again. Tiles pass false and so leave a half-typed search alone.
    if (fromSearch) clearSearch();
    changed();
}

// The drug is a copy, because the hit row that offered it can be replaced by a rebuild while the
// question is open.
QCoro::Task<> QuickRxCard::pickDrug(DrugItem item) {
    const visit_rx::Addition adding = visit_rx::ofDrug(item);
    auto joining = add(adding, item.name, true);
    co_await joining;
}

QCoro::Task<> QuickRxCard::pickMine(MedMaterial material) {
    const visit_rx::Addition adding = visit_rx::ofMaterial(material);
    // Here the question shows the name that ofMaterial() worked out, where pickDrug() shows the
    // item's own name.
    auto joining = add(adding, adding.checkedName, true);
    co_await joining;
}

QCoro::Task<> QuickRxCard::toggleDrug(MedRxLine line) {
    QPointer<QuickRxCard> self(this);
    // Taking a drug off needs no question, so this path finishes without waiting.
    if (visit_rx::hasDrug(lines_, line.Drug, line.Strength)) {
        lines_.removeIf(
            [&line](const MedRxLine& l) { return l.Drug == line.Drug && l.Strength == line.Strength; });
        changed();
        co_return;
    }
    auto loading = MedRef::drugs();
    // ofLine() needs the catalogue to build the addition from a stored line, so it is loaded
    // before the question can be asked.
    const QList<DrugItem> catalogue = co_await loading;
    if (!self) co_return;
    auto adding = add(visit_rx::ofLine(line, catalogue), line.Drug, false);
    co_await adding;
}

QCoro::Task<> QuickRxCard::repeat() {
    QPointer<QuickRxCard> self(this);
    // body() shows the repeat panel only when there are lines to repeat, so this answers a call
    // that comes without the panel.
    if (!last_ || last_->Lines.isEmpty()) {
        auto telling =
            dialogs::alert(this, L::t(QStringLiteral("med.rxRepeat")), L::t(QStringLiteral("med.rxNoLast")));
        co_await telling;
        co_return;
    }
    // A second tap while the first repeat still asks would add its lines twice.
    if (repeating_) co_return;
    // Set before the first wait of the repeat, so a second tap during the questions sees it. It is
    // cleared once the lines are back; if the card has gone, the flag went with it.
    repeating_ = true;
    auto repeating =
        rx_repeat::linesToAdd(this, last_->Lines, patient_.allergies(), lines_, rx_repeat::Present::skipped);
    const QList<MedRxLine> taken = co_await repeating;
    if (!self) co_return;
    repeating_ = false;
    lines_.append(taken);
    changed();
}

QCoro::Task<> QuickRxCard::editLine(int index) {
    QPointer<QuickRxCard> self(this);
    if (index < 0 || index >= lines_.size()) co_return;
    // A copy, since lines_ may change or reallocate while the dialog is open and a reference would
    // dangle.
    const MedRxLine line = lines_[index];
    auto* dlg = new KitDialog(this, QStringLiteral("rxEdit"), visit_rx::quickLabel(line));
    dlg->setFixedWidth(420);
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    // Ties each field's object name and caption to the member of MedRxLine it edits. The same
    // table fills the fields and, after the dialog, says where each text goes back.
    struct Entry {
        const char* key;
        const char* caption;
        QString MedRxLine::*member;
    };
    const Entry entries[] = {{"rxEditDose", "med.rxDose", &MedRxLine::Dose},
                             {"rxEditFreq", "med.rxFreq", &MedRxLine::Frequency},
                             {"rxEditDur", "med.rxDur", &MedRxLine::Duration},
                             {"rxEditInstr", "med.rxInstr", &MedRxLine::Instructions}};
    QList<Field*> fields;
    for (const Entry& e : entries) {
        auto* f = new Field(line.*(e.member));
        f->setObjectName(QString::fromLatin1(e.key));
        fields << f;
        box->addWidget(new Labeled(L::t(QString::fromLatin1(e.caption)), f));
    }
    dlg->setContent(content);
    dlg->addButton(QStringLiteral("rxEdit-cancel"), L::t(QStringLiteral("cancel")), QDialog::Rejected);
    Btn* ok = dlg->addButton(QStringLiteral("rxEdit-ok"), L::t(QStringLiteral("ok")), QDialog::Accepted);
    // Filled: the dialog's own buttons are plain accent texts.
    ok->setKind(BtnKind::primary);
    ok->setTextColor(std::nullopt);
    // Read as the dialog closes, while its fields still exist.
    auto typed = std::make_shared<QStringList>();
    // The texts are appended in the order of entries, so position i of typed belongs to
    // entries[i]. The list is shared because the dialog's signal fills it and the coroutine reads
    // it later.
    connect(dlg, &QDialog::accepted, content, [typed, fields] {
        for (Field* f : fields) *typed << f->text().trimmed();
    });
    auto waiting = dialog_wait::openAndWait(dlg);
    const int code = co_await waiting;
    // The result is tested before typed is read, because a rejected dialog leaves that list empty.
    // The index is tested again because lines may have been removed during the wait.
    if (!self || code != QDialog::Accepted || index >= lines_.size()) co_return;
    MedRxLine& edited = lines_[index];
    // The 4 must match the number of entries: a fifth one would be shown in the dialog but not
    // saved.
    for (int i = 0; i < 4; ++i) edited.*(entries[i].member) = (*typed)[i];
    changed();
}

QWidget* QuickRxCard::lineRow(int index) {
    // Returns a row without a parent, which the caller puts into a layout, or null for an index
    // outside the list.
    if (index < 0 || index >= lines_.size()) return nullptr;
    const MedRxLine& line = lines_[index];
    const QString suffix = QStringLiteral("-") + QString::number(index);
    QPointer<QuickRxCard> self(this);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("qvRxLine") + suffix);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 4, 0, 4);
    lay->setSpacing(4);
    auto* texts = new QWidget;
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* name = new KitText(visit_rx::quickLabel(line), [] { return T::bold(14.5, C::ink()); });
    // Drug names run left to right in any language, while the alignment below follows the
    // interface, so in a right-to-left language the name still sits at the right edge.
    name->setLtr(true);
    name->setAlignment((L::isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    name->setObjectName(QStringLiteral("qvRxName") + suffix);
    col->addWidget(name);
    const QString details = qrxDetails(line);
    // A line with nothing but a drug name gets no second text, and so no gap under the name.
    if (!details.isEmpty()) {
        auto* more = new KitText(details, [] { return T::reg(12.5, C::muted()); });
        more->setMaxLines(2);
        more->setObjectName(QStringLiteral("qvRxDetails") + suffix);
        col->addWidget(more);
    }
    lay->addWidget(texts, 1);
    auto* edit = new IconBtn(kQrxEditGlyph, [self, index] {
        if (self) Uncaught::spawn(self->editLine(index));
    });
    edit->setIconSize(19);
    edit->setTip(L::t(QStringLiteral("med.rxDose")));
    edit->setObjectName(QStringLiteral("qvRxEdit") + suffix);
    lay->addWidget(edit);
    auto* remove = new IconBtn(kQrxRemoveGlyph, [self, index] {
        // A row that has been replaced lives on until the event loop deletes it, so its index is
        // checked against the present list first.
        if (!self || index >= self->lines_.size()) return;
        self->lines_.removeAt(index);
        self->changed();
    });
    remove->setTip(L::t(QStringLiteral("cancel")));
    remove->setObjectName(QStringLiteral("qvRxRemove") + suffix);
    lay->addWidget(remove);
    return row;
}

void QuickRxCard::rebuild() {
    // The count pill is made anew on each rebuild and taken away when the last line goes.
    frame_->setTrailing(lines_.isEmpty() ? nullptr
                                         : dash::catPill(L::n(QStringLiteral("qk.drugsN"), lines_.size()), 0,
                                                         std::nullopt, QStringLiteral("qvRxCount")));
    if (body_) {
        // The tapped tile or row may be the one asking: it goes once its handler has returned.
        body_->hide();
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    body_ = body();
    frame_->content()->addWidget(body_);
}

// Call this only while last_ holds a prescription, since it is read here without a check; body()
// tests that first.
QWidget* QuickRxCard::repeatPanel() {
    QPointer<QuickRxCard> self(this);
    QStringList firstDrugs;
    // The subtitle names three drugs at most but counts them all: a prescription of five lines
    // shows 5 and the first three names.
    for (int i = 0; i < std::min<int>(3, last_->Lines.size()); ++i) firstDrugs << last_->Lines[i].Drug;
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new GlyphBox(kQrxRepeatGlyph, 26, [] { return C::accent(); });
    icon->setFixedSize(30, 30);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(new KitText(L::t(QStringLiteral("med.rxRepeat")), [] { return T::semi(14.5, C::ink()); }));
    auto* sub = new KitText(L::nf(QStringLiteral("qk.repeatSub"), last_->Lines.size(),
                                  {last_->Lines.size(), firstDrugs.join(QStringLiteral("، "))}),
                            [] { return T::reg(12, C::muted()); });
    sub->setObjectName(QStringLiteral("qvRepeatSub"));
    col->addWidget(sub);
    row->addWidget(texts, 1);
    CoatCardOptions o;
    o.padding = QMargins(14, 12, 14, 12);
    o.radius = 16;
    o.fill = C::tone(kQrxRepeatFill);
    o.border = C::tone(kQrxRepeatLine);
    o.shadow = false;
    auto* panel = new CoatCard(inner, o, [self] {
        if (self) Uncaught::spawn(self->repeat());
    });
    panel->setObjectName(QStringLiteral("qvRepeat"));
    return panel;
}

// Builds the part below the search field from top to bottom: hits, repeat panel, frequent tiles
// and, in the narrow layout, the chosen lines. Nothing is stored here; rebuild() puts the result
// into the frame.
QWidget* QuickRxCard::body() {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    QPointer<QuickRxCard> self(this);
    const QString query = query_->text().trimmed();
    if (!query.isEmpty()) {
        for (int i = 0; i < materialHits_.size(); ++i) {
            // Copied into the handler, because clearSearch() empties the hit lists while the rows
            // may still exist.
            const MedMaterial m = materialHits_[i];
            box->addWidget(quick_search::hitRow(
                visit_rx::materialLabel(m),
                [self, m] {
                    if (self) Uncaught::spawn(self->pickMine(m));
                },
                false, QStringLiteral("qvMineHit-") + QString::number(i)));
        }
        for (int i = 0; i < drugHits_.size(); ++i) {
            const DrugItem d = drugHits_[i];
            box->addWidget(quick_search::hitRow(
                d.label(),
                [self, d] {
                    if (self) Uncaught::spawn(self->pickDrug(d));
                },
                false, QStringLiteral("qvDrugHit-") + QString::number(i)));
        }
        // The typed text becomes a drug of its own and goes through pickDrug(), so free text meets
        // the same allergy question as a catalogue hit.
        const DrugItem unlisted(query);
        box->addWidget(quick_search::hitRow(
            L::f(QStringLiteral("med.rxFree"), {query}),
            [self, unlisted] {
                if (self) Uncaught::spawn(self->pickDrug(unlisted));
            },
            true, QStringLiteral("qvDrugFree")));
    }
    if (last_ && !last_->Lines.isEmpty()) box->addWidget(repeatPanel());
    if (!frequent_.isEmpty()) {
        QList<QWidget*> tiles;
        // Both limits fill whole rows: 12 is two rows of 6, 8 is four rows of 2. Ten frequent
        // drugs show all ten when wide and eight when narrow.
        const int shown = std::min<int>(frequent_.size(), wide_ ? 12 : 8);
        for (int i = 0; i < shown; ++i) {
            const MedRxLine line = frequent_[i];
            auto* tile = new QuickSquare(
                visit_rx::quickLabel(line), format::joinDot({line.Dose, line.Frequency}),
                visit_rx::hasDrug(lines_, line.Drug, line.Strength),
                [self, line] {
                    if (self) Uncaught::spawn(self->toggleDrug(line));
                },
                true);
            tile->setObjectName(QStringLiteral("qvDrugTile-") + QString::number(i));
            tiles << tile;
        }
        box->addWidget(new EqualGrid(wide_ ? 6 : 2, tiles, 8));
    }
    // From 1100 wide the side panel lists the lines.
    if (!wide_) {
        for (int i = 0; i < lines_.size(); ++i) {
            // Hairlines go between the lines only: three lines get two of them.
            if (i > 0) {
                auto* rule = new QWidget;
                rule->setFixedHeight(1);
                rule->setStyleSheet(QStringLiteral("background:") + C::lineSoft().name(QColor::HexArgb));
                box->addWidget(rule);
            }
            box->addWidget(lineRow(i));
        }
    }
    return col;
}
