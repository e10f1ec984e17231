// QuickPickPage: the new-patient card, and adding a file or going on by name.
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/rules/med_id_rules.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/quick/quick_pick_page.h"
#include "ui/parts/after_save.h"

namespace {

constexpr int kNewCardGlyph = 59390;  // "person_add"

int newGoGlyph() {
    return L::isRtl() ? 58820 : 58824;
}

Field* newCardField(const QString& key, KeyboardKind keyboard, bool ltr) {
    FieldOptions o;
    o.keyboard = keyboard;
    o.ltr = ltr;
    auto* f = new Field(QString(), o);
    f->setObjectName(key);
    return f;
}

}  // namespace

// Uses the type 1 format, the same type _add validates, so the label and the check speak of the
// same document.
QString QuickPickPage::_idLabel() {
    const MedIdFormat* format = MedIdRules::find(AppSession::med().clinic.country, 1);
    if (!format) return L::t(QStringLiteral("med.idNumber"));
    return L::lang() == QLatin1String("ar") ? format->arName : format->enName;
}

// Also true when there is no document field, since a user without the right to cards can only go
// on by name.
bool QuickPickPage::_byName() const {
    return !ident_ || ident_->text().trimmed().isEmpty();
}

// Builds the card once, from the page's constructor, and stores its parts in members for
// _updateNewCard and _add. The card is kept for the life of the page and only shown or hidden, so
// typed values survive a change of the search.
QWidget* QuickPickPage::_newCard() {
    const bool cards = AppSession::med().canCards();
    auto* face = new QWidget;
    auto* box = new QVBoxLayout(face);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new CatIcon(kNewCardGlyph, 0, 40, 12));
    newHeading_ = new KitText(QString(), [] { return T::bold(16, C::ink()); });
    newHeading_->setObjectName(QStringLiteral("qkNewHeading"));
    newHeading_->setMaxLines(2);
    head->addWidget(newHeading_, 1);
    box->addLayout(head);
    name_ = newCardField(QStringLiteral("qkName"), KeyboardKind::text, false);
    box->addWidget(new Labeled(L::t(QStringLiteral("qk.fullName")), name_));
    phone_ = newCardField(QStringLiteral("qkPhone"), KeyboardKind::phone, true);
    box->addWidget(new Labeled(L::t(QStringLiteral("med.phone")), phone_));
    // Without this right ident_ stays null, and _byName, _updateNewCard and _add all test for
    // that.
    if (cards) {
        ident_ = newCardField(QStringLiteral("qkId"), KeyboardKind::number, true);
        box->addWidget(new Labeled(_idLabel(), ident_));
        // The first character of a number switches the card from going on by name to creating a
        // file, and clearing the field switches it back.
        connect(ident_, &Field::changed, this, [this] { _updateNewCard(); });
    }
    auto* genders = new QHBoxLayout;
    genders->setSpacing(8);
    for (const auto& [value, key] : {std::pair{2, "med.female"}, std::pair{1, "med.male"}}) {
        auto* b = new Btn(L::t(QLatin1String(key)), BtnKind::ghost);
        b->setObjectName(QStringLiteral("qkGender%1").arg(value));
        b->setHeight(46);
        b->setFullWidth(true);
        b->setOnPressed([this, value = value] {
            // A second press on the chosen gender clears it: with gender_ at 2, pressing 2 gives 0
            // and pressing 1 gives 1. 0 stands for no choice.
            gender_ = gender_ == value ? 0 : value;
            _updateNewCard();
        });
        // _updateNewCard reads this value back to mark the chosen button.
        b->setProperty("gender", value);
        genderBtns_ << b;
        genders->addWidget(b, 1);
    }
    box->addLayout(genders);
    go_ = new Btn(QString(), BtnKind::primary);
    go_->setObjectName(QStringLiteral("qkAddGo"));
    go_->setHeight(54);
    go_->setFullWidth(true);
    go_->setIcon(newGoGlyph());
    QPointer<QuickPickPage> self(this);
    go_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->_add());
    });
    box->addWidget(go_);
    newHint_ = new KitText(QString(), [] { return T::reg(12.5, C::muted()); });
    newHint_->setObjectName(QStringLiteral("qkAddHint"));
    newHint_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    box->addWidget(newHint_);
    CoatCardOptions o;
    o.radius = 18;
    auto* card = new CoatCard(face, o);
    card->setObjectName(QStringLiteral("qkNewCard"));
    // Must come after the button, the hint and the genders exist, because it writes to all of
    // them.
    _updateNewCard();
    return card;
}

void QuickPickPage::_updateNewCard() {
    // While the card is being built, newCard_ is still null but newHeading_ is set, so the update
    // runs. On a page without the card both are null and the call from _changed ends here.
    if (!newCard_ && !newHeading_) return;
    const bool byName = _byName();
    // The heading quotes the search text, not the name field, which the user may have edited
    // since.
    newHeading_->setText(
        L::f(QStringLiteral("qk.addNew"), {search_ ? search_->text().trimmed() : QString()}));
    go_->setLabel(L::t(byName ? QStringLiteral("qk.byNameGo") : QStringLiteral("qk.addGo")));
    // The hint about the document number is shown only where there is a field to type it in.
    newHint_->setText(L::t(byName && ident_ ? QStringLiteral("qk.idHint") : QStringLiteral("qk.restLater")));
    for (Btn* b : genderBtns_)
        b->setKind(b->property("gender").toInt() == gender_ ? BtnKind::primary : BtnKind::ghost);
}

// Checks the input in the order of the card, then either goes on by name or creates a file. Each
// refusal shows one message and leaves the fields as they are.
QCoro::Task<> QuickPickPage::_add() {
    QPointer<QuickPickPage> self(this);
    if (adding_) co_return;
    const QString name = name_->text().trimmed();
    // Counted after trimming, so " A " has one character and is refused.
    if (name.size() < 2) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("med.newPatient")),
                                               L::t(QStringLiteral("med.needName")));
        co_await telling;
        co_return;
    }
    if (!MedIdRules::isPhoneText(phone_->text())) {
        QCoro::Task<> telling =
            dialogs::alert(this, L::t(QStringLiteral("med.newPatient")),
                           L::f(QStringLiteral("lab.badNumber"), {L::t(QStringLiteral("med.phone"))}));
        co_await telling;
        co_return;
    }
    const QString country = AppSession::med().clinic.country;
    const QString number = ident_ ? MedIdRules::normalize(ident_->text()) : QString();
    // Without a number no file is created: the pick carries only the name and the normalized
    // phone, and the flow gets no patient.
    if (number.isEmpty() || !AppSession::med().canCards()) {
        // adding_ is not set on this path; picking_ in _done keeps a second press from starting
        // the flow twice.
        QCoro::Task<> going =
            _done(QuickPick{std::nullopt, name, MedIdRules::normalizePhone(phone_->text(), country)});
        co_await going;
        co_return;
    }
    // validate returns a code only for a number it refuses, and the code completes the key of the
    // message.
    if (const std::optional<QString> code = MedIdRules::validate(country, 1, number)) {
        QCoro::Task<> telling = dialogs::alert(this, _idLabel(), L::t(QStringLiteral("med.") + *code));
        co_await telling;
        co_return;
    }
    // Covers the lookup, the question and the save, so a second press cannot create the same file
    // again meanwhile.
    adding_ = true;
    QCoro::Task<> adding = _addFile(name, country, number);
    co_await adding;
    if (self) adding_ = false;
}

// Looks for a file with the same document before creating one, then picks whichever results. The
// strings are taken by value because they are needed after waits.
QCoro::Task<> QuickPickPage::_addFile(QString name, QString country, QString number) {
    QPointer<QuickPickPage> self(this);
    const QString scope = AppSession::clinicScope();
    std::exception_ptr failure;
    std::optional<MedPatient> chosen;
    try {
        QCoro::Task<std::optional<MedPatient>> looking =
            MedStore::findByIdent(scope, country, 1, number, QString());
        const std::optional<MedPatient> other = co_await looking;
        if (!self) co_return;
        if (other) {
            QCoro::Task<bool> asking = dialogs::confirm(this, L::t(QStringLiteral("med.newPatient")),
                                                        L::f(QStringLiteral("qk.dupId"), {other->Name}));
            const bool take = co_await asking;
            // Declining the found patient creates nothing and returns to the card, where the
            // number can be corrected.
            if (!self || !take) co_return;
            // The patient is read again by id after the question. If that gives none, chosen stays
            // empty and nothing is picked.
            QCoro::Task<std::optional<MedPatient>> again = MedStore::get(other->Id);
            chosen = co_await again;
        } else {
            MedPatient p;
            p.Name = name;
            p.Gender = gender_;
            p.Phone = MedIdRules::normalizePhone(phone_->text(), country);
            p.Country = country;
            MedPatientIdent ident;
            ident.Country = country;
            ident.IdType = 1;
            ident.Number = number;
            p.Idents = {ident};
            QCoro::Task<> saving = MedStore::save(p);
            co_await saving;
            QCoro::Task<> following = after_save::followUp(QStringLiteral("QuickPick.Add"));
            co_await following;
            chosen = std::move(p);
        }
    } catch (...) {
        // Kept for later, because the message below needs co_await, which a catch handler does not
        // allow.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        co_return;
    }
    // _pick starts the flow without waiting for its end, so _add can clear adding_ while picking_
    // guards the running flow.
    if (chosen) _pick(*chosen);
}
