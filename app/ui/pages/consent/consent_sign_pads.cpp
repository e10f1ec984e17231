// ConsentSignPage: the signature cards, one per signer, and the bottom bar with what is still missing
// and the save button. A stroke only tells the bar: drawing never rebuilds the page.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/consent/consent_sign_page.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_pad.h"

namespace {

// The glyph goes beside the save hint that padCards() puts under the signature cards.
constexpr int kPadsSaveGlyph = 59543;  // "lock"

}  // namespace

// doctor_ stays empty until init() has resolved it, so this is false at first even when the user
// turns out to be the doctor.
bool ConsentSignPage::iAmDoctor() const {
    return doctor_ && doctor_->isMe();
}

// Once keptShown_ is set the pad already shows the stored signature, so storing it again is not
// offered. fileConsent() repeats these conditions when saving and adds the tick and a non-empty
// drawing, so a change here usually belongs there too.
bool ConsentSignPage::offersKeep() const {
    // Offered only where the kept signature can be stored: otherwise the tick would promise nothing.
    return form_.doctor && iAmDoctor() && !keptShown_ && consent_rules::canKeepSignature();
}

// The pad draws into an ink controller owned by the page, which is why a pad can be replaced
// without losing strokes. It is made without a parent; the slot layout that receives it takes care
// of that.
SignaturePad* ConsentSignPage::makePad(SignatureController* ink, const QString& hint, double height,
                                       const QString& key, bool kept) {
    SignaturePadOptions o;
    o.hint = hint;
    o.height = height;
    o.key = key;
    // Only the doctor's pad can get this name: remakePads() passes keptShown_ for it and false for
    // the others.
    if (kept) o.imageName = L::t(QStringLiteral("consent.mySaved"));
    // The callback lives in the pad's options, so it holds a guarded pointer and does nothing once
    // the page is gone.
    QPointer<ConsentSignPage> self(this);
    o.onChanged = [self] {
        if (self) self->padChanged();
    };
    return new SignaturePad(ink, std::move(o));
}

// The card starts with an empty slot and no pad. `slot` must be the address of the page's own
// member, since it both receives the layout and tells below which signer the card belongs to.
QWidget* ConsentSignPage::padCard(const QString& title, const QString& hint, QWidget* extra,
                                  QVBoxLayout** slot) {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* titleText = new KitText(title, [] { return T::bold(14.5); });
    titleText->setWrap(false);
    head->addWidget(titleText);
    auto* hintText = new KitText(hint, [] { return T::reg(12, C::muted()); });
    hintText->setWrap(false);
    hintText->setMaxLines(1);
    head->addWidget(hintText, 1);
    col->addLayout(head);
    *slot = new QVBoxLayout;
    (*slot)->setContentsMargins(0, 0, 0, 0);
    col->addLayout(*slot);
    if (extra) col->addWidget(extra);
    CoatCardOptions o;
    o.radius = 16;
    o.padding = QMargins(14, 12, 14, 14);
    auto* card = new CoatCard(w, o);
    // This compares addresses, not layouts. The patient's title is remembered because it changes
    // with the guardian switch, and the doctor's hint because the name arrives later; the witness
    // card has nothing to update.
    if (slot == &patientSlot_) patientTitle_ = titleText;
    if (slot == &doctorSlot_) doctorHint_ = hintText;
    return card;
}

// Makes the cards in signing order: patient, then doctor and witness if the form asks for them.
// The patient's title and the doctor's hint are left blank here, for remakePads() to fill.
QWidget* ConsentSignPage::padCards() {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(padCard(QString(), L::t(QStringLiteral("consent.signHint")), nullptr, &patientSlot_));
    if (form_.doctor) {
        auto* keep = new QCheckBox(L::t(QStringLiteral("consent.keepMine")));
        keep->setObjectName(QStringLiteral("consentKeepMine"));
        // keepMine_ starts as true, so the box is ticked by default, and the member carries the
        // user's choice over a rebuild of the page.
        keep->setChecked(keepMine_);
        connect(keep, &QCheckBox::toggled, this, [this](bool on) { keepMine_ = on; });
        // Remembered so that remakePads() can show or hide the box as soon as it is known who the
        // doctor is.
        keepBox_ = keep;
        col->addWidget(padCard(L::t(QStringLiteral("consent.doctorSign")), QString(), keep, &doctorSlot_));
    }
    if (form_.witness) {
        auto* nameBox = new QWidget;
        auto* nameCol = new QVBoxLayout(nameBox);
        nameCol->setContentsMargins(0, 0, 0, 0);
        nameCol->addWidget(witnessName_);
        CoatCardOptions o;
        o.radius = 16;
        o.padding = QMargins(14, 12, 14, 12);
        col->addWidget(new CoatCard(nameBox, o));
        col->addWidget(
            padCard(L::t(QStringLiteral("consent.witnessSign")), QString(), nullptr, &witnessSlot_));
    }
    col->addWidget(new IconLine(kPadsSaveGlyph, L::t(QStringLiteral("consent.saveHint")), C::muted, 12));
    col->addStretch();
    // Comes last because it needs the slots, patientTitle_, doctorHint_ and keepBox_ set above.
    remakePads();
    return w;
}

// A pad gets its hint and image name only when it is made, so a changed name, guardian switch or
// kept signature means new pads. The strokes stay in the controllers and the new pads are given
// the same ones.
void ConsentSignPage::remakePads() {
    // Before the first padCards() there is no slot to fill.
    if (!patientSlot_) return;
    const auto replace = [](QVBoxLayout* slot, SignaturePad* pad) {
        while (QLayoutItem* item = slot->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                // Out of sight at once: the new pad takes its place before the old one is deleted.
                old->hide();
                old->deleteLater();
            }
            // takeAt() hands the layout item over to the caller, and deleting an item does not
            // delete its widget, so the two are freed separately.
            delete item;
        }
        slot->addWidget(pad);
    };
    const QString patientHint = guardian_ ? guardianName_->text().trimmed() : patient_.Name;
    patientTitle_->setText(
        L::t(guardian_ ? QStringLiteral("consent.guardianSign") : QStringLiteral("consent.patientSign")));
    replace(patientSlot_, makePad(patientInk_, patientHint, 150, QStringLiteral("consentPadPatient"), false));
    // doctorSlot_ and keepBox_ are set together, only when the form asks for a doctor, so this one
    // test covers both.
    if (doctorSlot_) {
        const QString name = doctor_ ? doctor_->name : QString();
        doctorHint_->setText(name);
        replace(doctorSlot_, makePad(doctorInk_, name, 116, QStringLiteral("consentPadDoctor"), keptShown_));
        keepBox_->setVisible(offersKeep());
    }
    if (witnessSlot_)
        replace(witnessSlot_, makePad(witnessInk_, witnessName_->text().trimmed(), 116,
                                      QStringLiteral("consentPadWitness"), false));
}

// Called once, from the constructor, unlike the cards. The bar therefore survives a language
// change, and refreshBar() has to renew its texts.
QWidget* ConsentSignPage::bottomBar() {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    missing_ = new KitText(QString(), [] { return T::reg(12.5, C::muted()); });
    missing_->setObjectName(QStringLiteral("consentMissing"));
    missing_->setMaxLines(2);
    missing_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(missing_);
    save_ = new Btn(L::t(QStringLiteral("consent.saveBtn")), BtnKind::primary);
    save_->setObjectName(QStringLiteral("consentSave"));
    save_->setHeight(52);
    save_->setFontSize(16);
    save_->setFullWidth(true);
    col->addWidget(save_);
    return new BottomBar(w, QMargins(16, 10, 16, 12));
}

void ConsentSignPage::padChanged() {
    refreshBar();
}

void ConsentSignPage::refreshBar() {
    if (!save_) return;
    const QStringList items = missing();
    missing_->setText(items.isEmpty() ? QString() : consent_rules::missingLine(items));
    missing_->setVisible(!items.isEmpty());
    // The label is set again each time because the bar is not rebuilt when the interface language
    // changes.
    save_->setLabel(L::t(QStringLiteral("consent.saveBtn")));
    QPointer<ConsentSignPage> self(this);
    // The button gets a handler only when nothing is missing and no save is running; otherwise an
    // empty function takes the old handler away. Whatever alters missing() or busy_ must therefore
    // be followed by refreshBar().
    save_->setOnPressed(items.isEmpty() && !busy_ ? std::function<void()>([self] {
        if (self) Uncaught::spawn(self->save());
    })
                                                  : std::function<void()>());
}
