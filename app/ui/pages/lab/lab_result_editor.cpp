/*
 * Keeps the inputs, the note and the materials picker for the page's whole life and rebuilds only
 * the header and the body around them, so a redraw loses no typed text. A row is found again by
 * its input pointer, since indexes shift when rows are removed. The coroutines hold a guarded
 * pointer to the page and test it after a wait before touching members. Saving hands the typed
 * texts to `lab_result::plan`, asks what the plan demands and pops through `close`.
 */
#include "ui/pages/lab/lab_result_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSet>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/theme/c.h"
#include "sync/catalogues/lab_store.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/kit_dialog.h"
#include "ui/nav/nav.h"
#include "ui/pages/lab/lab_pick_page.h"
#include "ui/pages/lab/lab_result_rules.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/used/used_picker.h"

namespace {

constexpr int kLabNoteMax = 20000;
constexpr int kLabRangeContentWidth = 420 - 48;  // the shared dialogs' width less their margins

// An absent limit gives an empty field, and `_editRange` reads an empty field back as no limit, so
// a one-sided range survives being opened and confirmed unchanged.
Field* labRangeField(const QString& key, const std::optional<double>& limit) {
    FieldOptions o;
    o.ltr = true;
    o.keyboard = KeyboardKind::decimal;
    auto* f = new Field(limit ? Lab::fmt(*limit) : QString(), o);
    f->setObjectName(key);
    return f;
}

}  // namespace

LabResultEditor::LabResultEditor(LabResultArgs args, QWidget* parent)
    : PageFrame(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("labResultEditor"));
    // The cards keep a pointer to this member instead of a copy, so it has to stay in place as
    // long as they do. The opening time is taken once, which gives each card the same reference
    // moment for its previous value.
    context_ = LabRowContext{args_.history, Clock::now(), args_.apptId};
    used_ = args_.used;
    // A corrected sheet decides the rows alone: its values are shown with their typed text and the
    // linked tests are ignored. Only without a sheet do the linked tests become rows, adapted to
    // the patient's sex and with empty inputs.
    if (args_.sheet) {
        for (const LabValue& v : args_.sheet->values) {
            QStringList choices;
            // The choices are looked up in the catalogue by id. A value with no id, or whose test
            // is not in the list at this moment, keeps an empty choice list and its card shows no
            // chips.
            if (!v.id.isEmpty())
                for (const LabTest& t : LabStore::tests())
                    if (t.id == v.id) choices = t.choices;
            addRow(v, choices, v.v);
        }
    } else {
        for (const LabTest& t : args_.tests) addRow(t.toValue(args_.sex), t.choices, QString());
    }
    FieldOptions o;
    o.maxLines = std::nullopt;
    o.maxLength = kLabNoteMax;
    // The note takes the focus only when it is the whole result; with tests present, the writer is
    // expected to start at a value.
    o.autofocus = rows_.isEmpty() && args_.tests.isEmpty();
    // The field serves two purposes: the sheet's note when a sheet is corrected, the free-text
    // result otherwise.
    note_ = new Field(args_.sheet ? args_.sheet->note : args_.text, o, this);
    note_->setObjectName(QStringLiteral("tkResultText"));
    // The picker exists only where materials apply, so other code tests `picker_` first. Its
    // callback stores the list in `used_` before moving it into the picker; both must change
    // together, because saving reads `used_` and not the picker.
    if (args_.usedOn) {
        QPointer<LabResultEditor> self(this);
        picker_ = new UsedPicker(used_, args_.materials, [self](QList<UsedItem> next) {
            if (!self) return;
            self->used_ = next;
            self->picker_->setItems(std::move(next));
        });
        picker_->setParent(this);
    }
    // The footer is built once and is no part of `redraw`, which is why a language change has to
    // relabel the save button separately.
    setFooter(footer());
    redraw();
}

// Leaving by the back button and saving with nothing new both hand back a value that holds no
// `LabDraft`, and both end as an empty optional here.
std::optional<LabDraft> LabResultEditor::draftOf(const QVariant& result) {
    if (!result.canConvert<LabDraft>()) return std::nullopt;
    return result.value<LabDraft>();
}

void LabResultEditor::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        if (save_) save_->setLabel(L::t(QStringLiteral("med.save")));
        redraw();
    }
    PageFrame::changeEvent(e);
}

// Makes only the record and a hidden input. The card comes with the next `redraw`, so a caller
// that adds rows later must redraw afterwards.
void LabResultEditor::addRow(LabValue value, QStringList choices, const QString& typed) {
    FieldOptions o;
    o.hint = L::t(QStringLiteral("lab.value"));
    o.ltr = true;
    o.noSuggestions = true;
    o.keyboard = value.isText() ? KeyboardKind::text : KeyboardKind::decimal;
    auto* input = new Field(typed, o, this);
    input->hide();
    QPointer<LabResultEditor> self(this);
    // The row is searched for at each change, because its index may have shifted and its card is
    // replaced by every redraw. Before the first redraw there is no card, and the change is simply
    // not shown.
    connect(input, &Field::changed, this, [self, input](const QString&) {
        if (!self) return;
        for (const Row& r : self->rows_)
            if (r.input == input && r.card) r.card->refresh();
    });
    rows_.append(Row{std::move(value), std::move(choices), input, {}});
}

// Runs from a button inside the card that is about to go. The row leaves the list at once, so
// saving no longer sees it, while the input's deletion and the redraw wait until the button's
// handler has returned.
void LabResultEditor::removeRow(Field* input) {
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rows_[i].input != input) continue;
        rows_.removeAt(i);
        input->setParent(nullptr);
        input->deleteLater();
        break;
    }
    redrawLater();
}

void LabResultEditor::redrawLater() {
    page_parts::later(this, [this] { redraw(); });
}

void LabResultEditor::redraw() {
    setHeader(new ClinicHeader(args_.title));
    // The body is made anew around the inputs, which keep what is typed in them.
    for (const Row& r : rows_) {
        // A Qt parent deletes its children, so the inputs, the note and the picker must be moved
        // back to the page before the old body is replaced. Reparenting also hides a widget: each
        // card shows its own input again, and the note and picker are shown below.
        r.input->setParent(this);
        r.input->hide();
        // The hint was translated when the input was made, so it is set again here to follow a
        // language change.
        if (r.input->line()) r.input->line()->setPlaceholderText(L::t(QStringLiteral("lab.value")));
    }
    note_->setParent(this);
    if (picker_) picker_->setParent(this);
    QPointer<LabResultEditor> self(this);
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col, 10);
    if (args_.correcting) {
        auto* hint = new HintText(QStringLiteral("tk.correctHint"), [] { return T::reg(12.5, C::muted()); });
        hint->setObjectName(QStringLiteral("labCorrectHint"));
        col->addWidget(hint);
    }
    const bool hasRows = !rows_.isEmpty();
    if (hasRows) {
        col->addWidget(page_parts::ink(L::t(QStringLiteral("lab.tests")), 15, 700));
        for (int i = 0; i < rows_.size(); ++i) {
            Row& r = rows_[i];
            Field* input = r.input;
            // The index serves the card's object names; the callbacks capture the input instead.
            // If row 0 of three is removed, the test that was at 1 is then at 0, and a search by
            // input still finds it when the tap comes.
            r.card = new LabResultRow(
                i, r.value, r.choices, input, &context_,
                [self, input] {
                    if (self) self->removeRow(input);
                },
                [self, input] {
                    if (!self) return;
                    for (int j = 0; j < self->rows_.size(); ++j)
                        if (self->rows_[j].input == input) Uncaught::spawn(self->_editRange(j));
                });
            col->addWidget(r.card);
        }
    }
    if (args_.labKnown) {
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("lab.add")), BtnKind::ghost);
        add->setObjectName(QStringLiteral("lab-add"));
        add->setOnPressed([self] {
            if (self) Uncaught::spawn(self->_pick());
        });
        auto* line = new QHBoxLayout;
        line->addWidget(add);
        line->addStretch();
        col->addLayout(line);
    }
    if (hasRows) col->addWidget(page_parts::ink(L::t(QStringLiteral("lab.note")), 13, 600));
    if (!args_.phrases.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        for (int i = 0; i < args_.phrases.size(); ++i) {
            const QString phrase = args_.phrases[i];
            auto* chip = new ChipBtn(phrase, [self, phrase] {
                if (self) self->_phrase(phrase);
            });
            chip->setObjectName(QStringLiteral("phrase-") + QString::number(i));
            flow->addWidget(chip);
        }
        col->addWidget(chips);
    }
    // Under test rows the note is a side remark and starts at 6 lines; alone it is the result
    // itself and starts at 16.
    note_->setMinLines(hasRows ? 6 : 16);
    if (note_->area())
        note_->area()->setPlaceholderText(
            L::t(hasRows ? QStringLiteral("lab.noteHint") : QStringLiteral("tk.resultHint")));
    col->addWidget(note_);
    note_->show();
    if (picker_) {
        col->addWidget(page_parts::ink(L::t(QStringLiteral("used.title")), 15, 700));
        col->addWidget(picker_);
        picker_->show();
    }
    col->addStretch();
    setBody(area);
}

QWidget* LabResultEditor::footer() {
    auto* save = new Btn(L::t(QStringLiteral("med.save")), BtnKind::primary);
    save_ = save;
    save->setObjectName(QStringLiteral("tkResultSave"));
    save->setFullWidth(true);
    QPointer<LabResultEditor> self(this);
    save->setOnPressed([self] {
        if (self) Uncaught::spawn(self->_save());
    });
    return new BottomBar(save, QMargins(16, 10, 16, 10));
}

// Pops only while this page is on top of its navigator. A save that resumes after the page was
// left, or while another page covers it, would otherwise pop the wrong page; in those cases the
// result is dropped.
void LabResultEditor::close(const QVariant& result) {
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(result);
}

// Replacing the whole text does not leave the cursor after the phrase, so it is moved to the end
// and the focus returned, ready for typing to continue there.
void LabResultEditor::_phrase(const QString& text) {
    note_->setText(lab_result::withPhrase(note_->text(), text));
    if (QPlainTextEdit* a = note_->area()) {
        a->moveCursor(QTextCursor::End);
        a->setFocus(Qt::OtherFocusReason);
    }
}

// The plan is made from the texts as they stand before the first question, so the draft handed
// back is exactly the one the questions were about.
QCoro::Task<> LabResultEditor::_save() {
    QPointer<LabResultEditor> self(this);
    lab_result::SaveInput in;
    for (const Row& r : rows_) in.rows.append({r.value, r.input->text()});
    in.note = note_->text();
    in.sheet = args_.sheet;
    in.text = args_.text;
    in.used = used_;
    in.usedStart = args_.used;
    const lab_result::SavePlan plan = lab_result::plan(in);
    if (plan.needText) {
        auto telling =
            dialogs::alert(this, L::t(QStringLiteral("used.title")), L::t(QStringLiteral("used.needText")));
        co_await telling;
        co_return;
    }
    // All doubtful rows go into one question, joined by semicolons, so the writer confirms once
    // however many there are.
    if (!plan.commas.isEmpty()) {
        auto asking =
            dialogs::confirm(this, L::t(QStringLiteral("lab.commaTitle")),
                             L::f(QStringLiteral("lab.commaAsk"), {plan.commas.join(QStringLiteral("; "))}));
        const bool yes = co_await asking;
        // A no and a page that has gone end the same way: nothing is popped and no later question
        // is asked.
        if (!self || !yes) co_return;
    }
    if (plan.emptyRows > 0) {
        auto asking = dialogs::confirm(this, L::t(QStringLiteral("lab.emptyTitle")),
                                       L::f(QStringLiteral("lab.empty"), {plan.emptyRows}));
        const bool yes = co_await asking;
        if (!self || !yes) co_return;
    }
    // Without a draft the page still closes, with an invalid value that `draftOf` turns into
    // nothing.
    close(plan.draft ? QVariant::fromValue(*plan.draft) : QVariant());
}

// Loads the catalogue, lets the picker choose from it and appends the picked tests as new empty
// rows. Existing rows and their typed values are left alone, and an empty pick changes nothing.
QCoro::Task<> LabResultEditor::_pick() {
    QPointer<LabResultEditor> self(this);
    auto loading = LabStore::ensure();
    const QList<LabTest> catalogue = co_await loading;
    if (!self) co_return;
    if (catalogue.isEmpty()) {
        auto telling = dialogs::alert(
            this, L::t(QStringLiteral("lab.tests")),
            L::t(AppSession::offline() ? QStringLiteral("lab.noneOffline") : QStringLiteral("lab.none")));
        co_await telling;
        co_return;
    }
    QSet<QString> keys;
    for (const Row& r : rows_) keys.insert(r.value.key());
    auto picking = dialogs::push(this, new LabPickPage(catalogue, keys));
    const QVariant result = co_await picking;
    if (!self) co_return;
    const QList<LabTest> picked = LabPickPage::pickedOf(result);
    if (picked.isEmpty()) co_return;
    // The rows may have changed while the picker was open: take the keys again.
    keys.clear();
    for (const Row& r : rows_) keys.insert(r.value.key());
    for (const LabTest& t : picked) {
        // The set grows with each added test, so neither a test already on the sheet nor one
        // repeated in the picked list gets a second row.
        if (keys.contains(t.id)) continue;
        keys.insert(t.id);
        addRow(t.toValue(args_.sex), t.choices, QString());
    }
    redraw();
}

// Works on copies of the row's input, value and name, because `rows_` can change during the wait
// and a reference into it would dangle. A text test is turned away at the start: only number tests
// have an editable range.
QCoro::Task<> LabResultEditor::_editRange(int row) {
    if (row < 0 || row >= rows_.size() || rows_[row].value.isText()) co_return;
    QPointer<LabResultEditor> self(this);
    Field* input = rows_[row].input;
    const LabValue value = rows_[row].value;
    const QString name = value.displayName();
    auto* dlg = new KitDialog(this, QStringLiteral("labRangeDialog"), name);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(new HintText(QStringLiteral("lab.rangeHint"), [] { return T::reg(12.5, C::muted()); }));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    Field* low = labRangeField(QStringLiteral("lab-rlo"), value.lo);
    Field* high = labRangeField(QStringLiteral("lab-rhi"), value.hi);
    pair->addWidget(new Labeled(L::t(QStringLiteral("lab.low")), low), 1);
    pair->addWidget(new Labeled(L::t(QStringLiteral("lab.high")), high), 1);
    col->addLayout(pair);
    // The wrapped hint's height is known only for a width: reserve it for the dialog's widest.
    content->setMinimumHeight(content->heightForWidth(kLabRangeContentWidth));
    dlg->setContent(content);
    dlg->addButton(QStringLiteral("lab-rcancel"), L::t(QStringLiteral("cancel")), QDialog::Rejected);
    dlg->addButton(QStringLiteral("lab-rok"), L::t(QStringLiteral("ok")), QDialog::Accepted);
    // Read as the dialog closes, while the inputs still exist.
    auto typed = std::make_shared<std::pair<QString, QString>>();
    // The pair is shared by this handler and the coroutine, so the texts can be read after the
    // wait without touching the dialog's fields. A cancelled dialog leaves it empty, but the code
    // check returns before it is used.
    QObject::connect(dlg, &QDialog::accepted, low, [typed, low, high] {
        *typed = {low->text(), high->text()};
    });
    auto waiting = dialog_wait::openAndWait(dlg);
    const int code = co_await waiting;
    if (!self || code != QDialog::Accepted) co_return;
    const auto [loText, hiText] = *typed;
    const std::optional<double> lo = Lab::number(loText);
    const std::optional<double> hi = Lab::number(hiText);
    // `Lab::number` gives nothing for a blank text as well as for an unreadable one, so the
    // trimmed text tells them apart: blank removes that limit, unreadable text is refused and the
    // row stays as it was.
    if ((!loText.trimmed().isEmpty() && !lo) || (!hiText.trimmed().isEmpty() && !hi)) {
        auto telling = dialogs::alert(
            this, name, L::f(QStringLiteral("lab.badNumber"), {L::t(QStringLiteral("lab.range"))}));
        co_await telling;
        co_return;
    }
    // Only a reversed pair is refused, such as low 10 with high 5. Equal limits pass, and a range
    // with one limit has nothing to compare.
    if (lo && hi && *lo > *hi) {
        auto telling = dialogs::alert(this, name, L::t(QStringLiteral("lab.rangeBad")));
        co_await telling;
        co_return;
    }
    // The row may have moved or gone while the dialog was open.
    for (Row& r : rows_) {
        // The pointer is only compared, not followed, so a row removed in the meantime matches
        // nothing. The redraw is needed because the card holds its own copy of the value with the
        // old range.
        if (r.input != input) continue;
        r.value.lo = lo;
        r.value.hi = hi;
        redraw();
        break;
    }
}
