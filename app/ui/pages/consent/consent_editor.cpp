/*
 * Edits one consent form: two titles, two texts, the signers and the switches for its use. The
 * four text fields are made once and keep what is typed, while build() throws away and remakes
 * everything around them from f_, language_ and the lock. Flags go straight into f_; typed texts
 * reach it when current() is called. save() takes current(), locks the controls while the request
 * runs, unlocks them, and then shows the refusal or reports success and calls the owner.
 */
#include "ui/pages/consent/consent_editor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/records/consent_fill.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/consent/consent_preview.h"
#include "ui/pages/consent/consent_token_highlighter.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kEditorTitleMax = 120;
constexpr int kEditorTextMax = 4000;
constexpr int kEditorPlusGlyph = 57669;  // "add"
constexpr int kEditorPreviewWidth = 360;

Field* editorText(const QString& text, const QString& key, bool ltr) {
    Field* f = page_parts::keyedField(key, text,
                                      {.keyboard = KeyboardKind::multiline,
                                       .ltr = ltr,
                                       .maxLength = kEditorTextMax,
                                       .maxLines = 14,
                                       .minLines = 7});
    new ConsentTokenHighlighter(f->area()->document());
    return f;
}

Field* editorTitle(const QString& text, const QString& key, const QString& hint, bool ltr) {
    return page_parts::keyedField(key, text, {.hint = hint, .ltr = ltr, .maxLength = kEditorTitleMax});
}

}  // namespace

// The editor works on its own copy of the form. The fields take their first texts from f_, and
// members are initialised in the order of their declaration, so f_ has to stay declared ahead of
// the fields.
ConsentEditor::ConsentEditor(ConsentForm form, OnSaved onSaved, bool viewOnly, bool embedded, QWidget* parent)
    : QWidget(parent),
      f_(form.copy()),
      onSaved_(std::move(onSaved)),
      viewOnly_(viewOnly),
      embedded_(embedded),
      title_(editorTitle(f_.title, QStringLiteral("consentTitle"), QString(), false)),
      titleEn_(editorTitle(f_.titleEn, QStringLiteral("consentTitleEn"),
                           L::t(QStringLiteral("consent.nameEn")), true)),
      text_(editorText(f_.text, QStringLiteral("consentText"), false)),
      textEn_(editorText(f_.textEn, QStringLiteral("consentTextEn"), true)) {
    setObjectName(QStringLiteral("consentEditor"));
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    // The preview follows the typing; the fields themselves are never rebuilt, so the caret stays.
    for (Field* f : {title_, titleEn_, text_, textEn_})
        connect(f, &Field::changed, this, [this] {
            // The preview is looked up on each change because build() replaces it. Only the
            // embedded layout has one, so elsewhere typing does nothing here.
            if (auto* preview = findChild<ConsentPreview*>()) preview->showForm(current(), language_);
        });
    build();
}

// Copies the trimmed texts into f_ and returns it with the flags as they stand. The fields
// themselves are not trimmed: an entry of Surgery with spaces around it loses them in f_ but stays
// as typed on screen.
ConsentForm ConsentEditor::current() {
    f_.title = title_->text().trimmed();
    f_.titleEn = titleEn_->text().trimmed();
    f_.text = text_->text().trimmed();
    f_.textEn = textEn_->text().trimmed();
    return f_;
}

Field* ConsentEditor::editing() const {
    return language_ == 1 ? textEn_ : text_;
}

void ConsentEditor::insert(const QString& field) {
    const QString token = ConsentFill::token(field, language_ == 1 ? 1 : 0);
    QPlainTextEdit* area = editing()->area();
    QTextCursor cursor = area->textCursor();
    // A selection is replaced by the token. Without one the caret's place is ignored: even with
    // the caret after the first word, the token lands after the last.
    if (!cursor.hasSelection()) cursor.movePosition(QTextCursor::End);
    cursor.insertText(token);
    area->setTextCursor(cursor);
}

void ConsentEditor::build() {
    // On a rebuild the fields are children of the old card, so they are taken out first; deleting
    // shown_ would otherwise destroy them with it. controls() then puts them into the new card.
    for (Field* f : {title_, titleEn_, text_, textEn_}) f->setParent(nullptr);
    delete shown_;
    QWidget* card = controls();
    if (embedded_) {
        shown_ = new QWidget;
        auto* row = new QHBoxLayout(shown_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(card);
        row->addWidget(area, 1);
        auto* side = new QWidget;
        side->setFixedWidth(kEditorPreviewWidth);
        auto* sideCol = new QVBoxLayout(side);
        sideCol->setContentsMargins(0, 0, 0, 0);
        sideCol->addWidget(page_parts::ink(L::t(QStringLiteral("consent.preview")), 13, 600));
        auto* preview = new ConsentPreview;
        // A4's proportions at the side's width.
        preview->setFixedSize(kEditorPreviewWidth, int(kEditorPreviewWidth / ConsentPreview::kSheetRatio));
        preview->showForm(current(), language_);
        sideCol->addWidget(preview);
        sideCol->addStretch();
        row->addWidget(side, 0, Qt::AlignTop);
    } else {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(card);
        shown_ = area;
    }
    box_->addWidget(shown_);
}

QWidget* ConsentEditor::controls() {
    // While locked, the save, stop and delete buttons and the chips get no handler, and the fields
    // and checkboxes are disabled. The language switch stays live, so both texts can still be
    // read.
    const bool locked = viewOnly_ || busy_;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(page_parts::ink(L::t(QStringLiteral("consent.name")), 13.5, 600));
    col->addWidget(title_);
    col->addWidget(titleEn_);

    auto* textHead = new QHBoxLayout;
    textHead->addWidget(page_parts::ink(L::t(QStringLiteral("consent.text")), 13.5, 600), 1);
    QPointer<ConsentEditor> self(this);
    textHead->addWidget(new BandSeg(
        {L::t(QStringLiteral("consent.langAr")), L::t(QStringLiteral("consent.enOptional"))}, language_,
        [self](int i) {
            if (!self || self->language_ == i) return;
            self->current();
            self->language_ = i;
            self->refresh();
        },
        {QStringLiteral("consentEdAr"), QStringLiteral("consentEdEn")}, true));
    col->addLayout(textHead);
    text_->setVisible(language_ == 0);
    textEn_->setVisible(language_ == 1);
    // Both texts join the card and only the one for language_ is visible; current() reads the
    // hidden one as well.
    col->addWidget(text_);
    col->addWidget(textEn_);

    col->addWidget(page_parts::muted(L::t(QStringLiteral("consent.insert")), 12.5));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    // The labels are English for the English text and otherwise follow the application's language,
    // while insert() picks the token by the text's language. With the application in English and
    // language_ 0, an English label inserts the token for language 0.
    const QString labelLang = language_ == 1 ? QStringLiteral("en") : L::lang();
    for (const QString& field : ConsentFill::fields()) {
        auto* chip = new ChipBtn(L::tIn(labelLang, QStringLiteral("cf.f.") + field),
                                 locked ? std::function<void()>() : std::function<void()>([self, field] {
                                     if (self) self->insert(field);
                                 }),
                                 kEditorPlusGlyph);
        chip->setObjectName(QStringLiteral("consentIns-") + field);
        flow->addWidget(chip);
    }
    col->addWidget(chips);

    col->addWidget(page_parts::ink(L::t(QStringLiteral("consent.signers")), 13.5, 600));
    // The patient's signature is not a choice: the box is ticked, disabled and stored nowhere.
    auto* always = new QCheckBox(L::t(QStringLiteral("consent.patientAlways")));
    always->setChecked(true);
    always->setEnabled(false);
    col->addWidget(always);
    const auto check = [&](const char* key, const char* text, bool on, std::function<void(bool)> set) {
        auto* box = new QCheckBox(L::t(QString::fromLatin1(text)));
        box->setObjectName(QString::fromLatin1(key));
        // Set before the connection is made: a toggled signal at this point would call refresh()
        // and rebuild the card while it is still being put together.
        box->setChecked(on);
        box->setEnabled(!locked);
        connect(box, &QCheckBox::toggled, this, [self, set = std::move(set)](bool v) {
            if (!self) return;
            set(v);
            self->refresh();
        });
        col->addWidget(box);
    };
    check("consentDoctor", "consent.doctorSigns", f_.doctor, [this](bool v) { f_.doctor = v; });
    check("consentWitness", "consent.witness", f_.witness, [this](bool v) { f_.witness = v; });

    col->addWidget(page_parts::ink(L::t(QStringLiteral("consent.onUse")), 13.5, 600));
    // Unlike the checkboxes, these switches only store their value and rebuild nothing.
    col->addWidget(page_parts::switchTile(L::t(QStringLiteral("consent.askProc")), QString(), f_.askProc,
                                          !locked, QStringLiteral("consentAskProc"),
                                          [this](bool v) { f_.askProc = v; }));
    col->addWidget(page_parts::switchTile(L::t(QStringLiteral("consent.autoPrint")), QString(), f_.autoPrint,
                                          !locked, QStringLiteral("consentAutoPrint"),
                                          [this](bool v) { f_.autoPrint = v; }));

    auto* buttons = new QWidget;
    auto* row = new FlowLayout(buttons, 8, 8);
    auto* saveBtn = new Btn(L::t(QStringLiteral("consent.save")), BtnKind::primary);
    saveBtn->setObjectName(QStringLiteral("consentSaveForm"));
    if (!locked)
        saveBtn->setOnPressed([self] {
            if (self) Uncaught::spawn(self->save(std::nullopt, false));
        });
    row->addWidget(saveBtn);
    // A new form that is neither stored nor a starter has nothing to stop, so it gets neither this
    // button nor the delete button.
    if (f_.stored || f_.starter()) {
        // The state is fixed when the button is made: an active form shows stop and a tap saves it
        // with active false, an inactive one shows resume and is saved with true.
        const bool active = f_.active;
        auto* stop = new Btn(L::t(active ? QStringLiteral("consent.stop") : QStringLiteral("consent.resume")),
                             active ? BtnKind::danger : BtnKind::ghost);
        stop->setObjectName(QStringLiteral("consentStop"));
        if (!locked)
            stop->setOnPressed([self, active] {
                if (self) Uncaught::spawn(self->save(!active, false));
            });
        row->addWidget(stop);
    }
    // A starter form can be stopped but not deleted.
    if (!f_.starter() && f_.stored) {
        auto* remove = new Btn(L::t(QStringLiteral("consent.delete")), BtnKind::plain);
        remove->setObjectName(QStringLiteral("consentDelete"));
        if (!locked)
            remove->setOnPressed([self] {
                if (self) Uncaught::spawn(self->askDelete());
            });
        row->addWidget(remove);
    }
    col->addWidget(buttons);
    col->addStretch();
    // The fields outlive the card, so the state is set both ways: a save disables them in one
    // build and the next build enables them again.
    for (Field* f : {title_, titleEn_, text_, textEn_}) f->setEnabled(!locked);

    CoatCardOptions o;
    o.radius = 18;
    o.padding = QMargins(16, 14, 16, 16);
    return new CoatCard(w, o);
}

void ConsentEditor::refresh() {
    build();
}

// Nothing is removed unless the question is answered with yes and the editor still exists by then.
QCoro::Task<> ConsentEditor::askDelete() {
    QPointer<ConsentEditor> self(this);
    const QString title = L::t(QStringLiteral("consent.delete"));
    QCoro::Task<bool> asking = dialogs::confirm(this, title, L::t(QStringLiteral("consent.deleteAsk")));
    const bool yes = co_await asking;
    if (!yes || !self) co_return;
    QCoro::Task<> removing = save(std::nullopt, true);
    co_await removing;
}

QCoro::Task<> ConsentEditor::save(std::optional<bool> active, bool remove) {
    // One request at a time: a second call during a running one returns at once.
    if (busy_) co_return;
    QPointer<ConsentEditor> self(this);
    ConsentForm form = current();
    // Only the copy that is sent takes the new state, so a refused or failed save leaves f_.active
    // as it was.
    if (active) form.active = *active;
    busy_ = true;
    refresh();
    std::optional<QString> refusal;
    // The exception is kept because the controls have to be unlocked before it goes on to the
    // caller.
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> saving = ConsentForms::save(form, remove);
        refusal = co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    // The editor may be closed during the request; then no member may be touched, but a failure is
    // still passed on.
    if (!self) {
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
    busy_ = false;
    refresh();
    // A failed request reaches the application's error report; the editor keeps what was typed.
    if (failure) std::rethrow_exception(failure);
    // A refusal is an answer, not an exception: its text is shown and the owner is not called.
    if (refusal) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("consent.title")), *refusal);
        co_await telling;
        co_return;
    }
    dialogs::toast(this, L::t(QStringLiteral("consent.saved")));
    // Runs last, since the owner may close the page here, as ConsentEditPage does.
    if (onSaved_) {
        QCoro::Task<> after = onSaved_();
        co_await after;
    }
}
