/*
 * Builds the registration screen, for a new registration or a stored one being corrected, and
 * keeps the input in form_. Each control starts from a form_ member and writes every change back
 * to it, so render() can discard all the widgets and build them again without losing input. The
 * constructor therefore fills form_ before its first render. Each render ends in setBusy, which
 * gives the new send button its action and the new controls their enabled state. The picked
 * picture is held by the page too and is drawn again by showPicture.
 */
#include "ui/pages/register/registration_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/settled.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/rules/user_names.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/busy_ring.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "session/onboard.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/register/registration_choices.h"
#include "ui/parts/clinic_header.h"
#include "ui/pics/card_photo.h"

namespace {

constexpr int kRegColumnWidth = 640;
constexpr int kRegWarnIcon = 57346;    // warning
constexpr int kRegPersonIcon = 59389;  // person
constexpr int kRegShownIcon = 59636;   // visibility
constexpr int kRegHiddenIcon = 59637;  // visibility off

// A card of the form: its title in the dark accent colour over its parts.
QWidget* regCard(const QString& key, const QString& titleKey, const QList<QWidget*>& parts) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* title = new KitText(
        L::t(titleKey), [] { return T::semi(15, C::accentDeep()); }, inner);
    title->setObjectName(key + QStringLiteral("-title"));
    col->addWidget(title);
    // Adding the parts to the layout gives them to this card, so they are deleted with it on the
    // next render.
    for (QWidget* p : parts) col->addWidget(p);
    CoatCardOptions o;
    o.padding = QMargins(16, 14, 16, 16);
    o.borderWidth = 1;
    o.radius = 18;
    o.shadow = true;
    auto* card = new CoatCard(inner, o);
    card->setObjectName(key);
    return card;
}

// A caption in 13 muted above the control and, when given, a hint in 11.5 muted below it.
QWidget* regLabelled(const QString& captionKey, QWidget* control, const QString& hintKey) {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    if (!captionKey.isEmpty())
        col->addWidget(new KitText(
            L::t(captionKey), [] { return T::reg(13, C::muted()); }, w));
    // The control arrives without a parent and belongs to the wrapper from here on.
    control->setParent(w);
    col->addWidget(control);
    if (!hintKey.isEmpty())
        col->addWidget(new KitText(
            L::t(hintKey), [] { return T::reg(11.5, C::muted()); }, w));
    return w;
}

}  // namespace

// Without a record the page is a new registration, with account fields and no resend.
RegistrationPage::RegistrationPage(int kind, QWidget* parent)
    : RegistrationPage(kind, std::nullopt, parent) {}

RegistrationPage::RegistrationPage(int kind, std::optional<OnboardState> record, QWidget* parent)
    : QWidget(parent), record_(std::move(record)) {
    setObjectName(QStringLiteral("registration-page"));
    form_.kind = kind;
    // The resend flag follows the presence of a record: the form's checks read the flag, while the
    // layout code here reads record_.
    form_.resend = record_.has_value();
    // Must come before render(), because the controls take their starting values from form_.
    if (record_) fillFrom(*record_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the scroll area, which matters because there is no horizontal
    // bar to reach anything wider.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_, 1);
    // Comes last because render() needs both the outer layout and scroll_.
    render();
}

RegistrationPage* RegistrationPage::fromArgs(const QVariantMap& args) {
    std::optional<OnboardState> record;
    const QVariant given = args.value(QStringLiteral("record"));
    const QString json = given.toString();
    // The record may come as an OnboardState or as its JSON text; the typed form is tried first.
    if (given.metaType() == QMetaType::fromType<OnboardState>()) {
        record = given.value<OnboardState>();
    } else if (!json.isEmpty()) {
        // Parsing without exceptions turns malformed text into a discarded value, which is no
        // object, so the page then opens as a new registration.
        const OJson parsed = OJson::parse(json.toStdString(), nullptr, false);
        if (parsed.is_object()) record = OnboardState::fromJs(Js(parsed));
    }
    // A record's own kind wins over the "kind" argument. The page is made without a parent, so the
    // caller must take it over.
    return new RegistrationPage(record ? record->kind : args.value(QStringLiteral("kind")).toInt(), record);
}

void RegistrationPage::fillFrom(const OnboardState& record) {
    form_.fullName = record.fullName;
    form_.licenseNo = record.licenseNo;
    form_.syndicate = record.syndicate;
    form_.clinicName = record.clinicName;
    form_.phone = record.phone;
    form_.email = record.email;
    form_.city = record.city;
    form_.address = record.address;
    // Turns the stored key or text into a picker position, since the form holds only positions.
    form_.specialty = registration_choices::specialtyOf(record);
    form_.country = registration_choices::countryOf(record);
    // This copy is for display, in the grouped form of a code; the request takes the record's
    // code.
    form_.joinCode = Onboard::formatCode(record.joinCode);
}

void RegistrationPage::changeEvent(QEvent* event) {
    // Texts are looked up while the widgets are built, so a new language needs a full rebuild.
    if (event->type() == QEvent::LanguageChange) render();
    QWidget::changeEvent(event);
}

void RegistrationPage::render() {
    if (header_) {
        // Hidden at once so that it does not show beside its successor, and deleted only from the
        // event loop, since one of its own events may still be running.
        header_->hide();
        header_->deleteLater();
    }
    const QString titleKey = record_           ? QStringLiteral("reg.editTitle")
                             : form_.kind == 2 ? QStringLiteral("reg.titleClinic")
                             : form_.kind == 3 ? QStringLiteral("reg.titleJoin")
                                               : QStringLiteral("reg.titleDoctor");
    header_ = new ClinicHeader(L::t(titleKey), std::nullopt, {}, true, this);
    // Index 0 keeps the header above the scroll area. The cast holds because the constructor
    // installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, header_);
    // Taking the page out first hands it back to us for a deferred delete; setWidget alone would
    // delete it on the spot, perhaps under a running handler.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 16, 16, 24);
    QWidget* column = buildColumn();
    column->setMaximumWidth(kRegColumnWidth);
    centre->addWidget(column, 1, Qt::AlignHCenter | Qt::AlignTop);
    // Must be set before setBusy below, which searches this column for the controls to switch.
    column_ = column;
    scroll_->setWidget(page);
    // A render can happen while a request is out, so the current state is applied again. This call
    // is also what gives the fresh send button its action and sets whether the ring shows.
    setBusy(busy_);
}

QWidget* RegistrationPage::textField(const QString& key, const QString& captionKey, QString* value,
                                     FieldOptions options, const QString& hintKey) {
    // `value` gives the first text and receives every edit, so it must point at something that
    // outlives the field, such as a member of form_.
    auto* field = new Field(*value, std::move(options));
    field->setObjectName(key);
    connect(field, &Field::changed, this, [value](const QString& text) { *value = text; });
    // Enter in any field sends the form just as the button does.
    connect(field, &Field::submitted, this, [this] { Uncaught::spawn(send()); });
    return regLabelled(captionKey, field, hintKey);
}

QWidget* RegistrationPage::passwordField(const QString& key, const QString& captionKey, QString* value,
                                         const QString& hintKey) {
    FieldOptions o;
    o.obscure = true;
    o.ltr = true;
    o.maxLength = 60;
    auto* field = new Field(*value, o);
    field->setObjectName(key);
    connect(field, &Field::changed, this, [value](const QString& text) { *value = text; });
    connect(field, &Field::submitted, this, [this] { Uncaught::spawn(send()); });
    // Hidden unless the user asks to see it, and hidden again on the next layout.
    auto* eye = new QToolButton;
    eye->setObjectName(key + QStringLiteral("-show"));
    eye->setCheckable(true);
    eye->setAutoRaise(true);
    // Without focus the button is skipped by Tab, and a click on it leaves the cursor in the
    // field.
    eye->setFocusPolicy(Qt::NoFocus);
    eye->setAccessibleName(L::t(QStringLiteral("med.stShow")));
    eye->setFont(glyph::font(20));
    eye->setText(glyph::text(kRegShownIcon));
    eye->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }").arg(C::muted().name()));
    // Only the echo mode and the icon change; the text and what is stored in form_ stay untouched.
    connect(eye, &QToolButton::toggled, field, [field, eye](bool clear) {
        field->line()->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
        eye->setText(glyph::text(clear ? kRegHiddenIcon : kRegShownIcon));
    });
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    field->setParent(row);
    eye->setParent(row);
    box->addWidget(field, 1);
    box->addWidget(eye);
    return regLabelled(captionKey, row, hintKey);
}

QWidget* RegistrationPage::pinField(const QString& key, const QString& captionKey, QString* value,
                                    const QString& hintKey) {
    FieldOptions o;
    o.obscure = true;
    o.ltr = true;
    o.maxLength = 6;
    o.keyboard = KeyboardKind::number;
    o.fontSize = 15;
    // Going through textField keeps the storing of edits and the Enter key the same as for other
    // fields.
    auto* wrapped = textField(key, captionKey, value, o, hintKey);
    // textField returns the wrapper, so the field inside is found by the object name it was given
    // there; without that name the next line would have no field to work on.
    auto* field = wrapped->findChild<Field*>(key);
    // Keeps out anything but digits, up to six. Shorter input such as "12" still gets through here
    // and is judged by the form's PIN check.
    field->line()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), field->line()));
    return wrapped;
}

QWidget* RegistrationPage::buildDoctorCard() {
    QList<QWidget*> parts;
    FieldOptions plain;
    // Only a doctor's own practice is named here; a clinic has its own card and a joining doctor
    // is not asked.
    if (form_.kind == 1)
        parts << textField(QStringLiteral("reg-clinic"), QStringLiteral("reg.clinicName"), &form_.clinicName,
                           plain, QStringLiteral("reg.clinicNameHint"));
    parts << textField(QStringLiteral("reg-name"), QStringLiteral("med.applyName"), &form_.fullName, plain);
    // The picker's texts run parallel to the specialty keys, so the position it reports can be
    // stored as it is.
    auto* specialty = new Picker(registration_choices::specialtyTexts(), form_.specialty,
                                 [this](int i) { form_.specialty = i; });
    specialty->setObjectName(QStringLiteral("reg-specialty"));
    parts << regLabelled(QStringLiteral("med.applySpecialty"), specialty, {});
    FieldOptions ltr;
    ltr.ltr = true;
    parts << textField(QStringLiteral("reg-license"), QStringLiteral("med.applyLicense"), &form_.licenseNo,
                       ltr);
    parts << textField(QStringLiteral("reg-syndicate"), QStringLiteral("med.applySyndicate"),
                       &form_.syndicate, plain);

    auto* photo = new QWidget;
    auto* col = new QVBoxLayout(photo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(new KitText(
        L::t(QStringLiteral("med.applyCard")), [] { return T::reg(13, C::muted()); }, photo));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (const auto& [key, caption] :
         {std::pair{QStringLiteral("reg-card-photo"), QStringLiteral("med.cardPhoto")},
          std::pair{QStringLiteral("reg-card-file"), QStringLiteral("med.cardFile")}}) {
        auto* b = new Btn(L::t(caption), BtnKind::ghost, photo);
        b->setObjectName(key);
        b->setOnPressed([this] { Uncaught::spawn(pickCard()); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    col->addLayout(buttons);
    cardStatus_ = new KitText(
        {}, [] { return T::reg(12.5, C::muted()); }, photo);
    cardStatus_->setObjectName(QStringLiteral("reg-card-status"));
    col->addWidget(cardStatus_);
    cardPreview_ = new QLabel(photo);
    cardPreview_->setObjectName(QStringLiteral("reg-card-preview"));
    // The same 150 bounds the scaled picture in showPicture, so change the two together.
    cardPreview_->setFixedHeight(150);
    cardPreview_->setAlignment(Qt::AlignCenter);
    col->addWidget(cardPreview_);
    parts << photo;
    // Needs the status line and preview made just above, and brings a picture chosen before a
    // rebuild back into view.
    showPicture();
    return regCard(QStringLiteral("reg-sec-doctor"),
                   form_.kind == 1 ? QStringLiteral("reg.secDoctor") : QStringLiteral("reg.secProf"), parts);
}

QWidget* RegistrationPage::buildContactCard() {
    QList<QWidget*> parts;
    FieldOptions phone;
    phone.keyboard = KeyboardKind::phone;
    // Numbers and addresses keep their left-to-right order in an Arabic layout as well.
    phone.ltr = true;
    parts << textField(QStringLiteral("reg-phone"), QStringLiteral("reg.phone"), &form_.phone, phone);
    FieldOptions mail;
    mail.keyboard = KeyboardKind::email;
    mail.ltr = true;
    parts << textField(QStringLiteral("reg-email"), QStringLiteral("reg.email"), &form_.email, mail);
    // As with the specialty, the position is stored and becomes a country code only in the form.
    auto* country =
        new Picker(registration_choices::countryTexts(), form_.country, [this](int i) { form_.country = i; });
    country->setObjectName(QStringLiteral("reg-country"));
    parts << regLabelled(QStringLiteral("reg.country"), country, {});
    parts << textField(QStringLiteral("reg-city"), QStringLiteral("reg.city"), &form_.city, {});
    parts << textField(QStringLiteral("reg-address"), QStringLiteral("reg.address"), &form_.address, {});
    return regCard(QStringLiteral("reg-sec-contact"), QStringLiteral("reg.secContact"), parts);
}

QWidget* RegistrationPage::buildAccountCard() {
    QList<QWidget*> parts;
    // A stored registration keeps its account, so the name is shown as plain text and there are no
    // password or PIN fields; the form's checks skip them for the same reason.
    if (record_) {
        auto* who = new IconLine(
            kRegPersonIcon,
            L::t(QStringLiteral("login.user")) + QStringLiteral(": ") + UserNames::isolate(record_->userName),
            C::ink, 13.5);
        who->setObjectName(QStringLiteral("reg-account"));
        parts << who;
        auto* fixed =
            new KitText(L::t(QStringLiteral("reg.accountFixed")), [] { return T::reg(12.5, C::muted()); });
        fixed->setObjectName(QStringLiteral("reg-account-fixed"));
        parts << fixed;
    } else {
        FieldOptions user;
        user.noSuggestions = true;
        user.maxLength = 40;
        parts << textField(QStringLiteral("reg-user"), QStringLiteral("login.user"), &form_.userName, user,
                           QStringLiteral("reg.userHint"));
        parts << passwordField(QStringLiteral("reg-pass"), QStringLiteral("login.pass"), &form_.password,
                               QStringLiteral("reg.passHint"));
        parts << passwordField(QStringLiteral("reg-pass2"), QStringLiteral("reg.pass2"), &form_.password2);
        parts << pinField(QStringLiteral("reg-pin"), QStringLiteral("reg.pin"), &form_.pin,
                          QStringLiteral("reg.pinHint"));
        parts << pinField(QStringLiteral("reg-pin2"), QStringLiteral("reg.pin2"), &form_.pin2);
    }
    return regCard(QStringLiteral("reg-sec-account"), QStringLiteral("reg.secAccount"), parts);
}

QWidget* RegistrationPage::buildColumn() {
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    const QString introKey = record_           ? QStringLiteral("reg.editHint")
                             : form_.kind == 3 ? QStringLiteral("reg.hintJoin")
                                               : QStringLiteral("reg.hint");
    auto* intro = new KitText(
        L::t(introKey), [] { return T::reg(13.5, C::muted()); }, column);
    intro->setObjectName(QStringLiteral("reg-intro"));
    col->addWidget(intro);

    // The reason is shown only for a record in state 3 that carries a note; accepting a resend
    // sets the state to 1 and clears the note.
    if (record_ && record_->state == 3 && !record_->note.isEmpty()) {
        auto* why = new IconLine(kRegWarnIcon, L::t(QStringLiteral("reg.rejectedWhy")) + u' ' + record_->note,
                                 C::inactive, 13.5);
        CoatCardOptions o;
        o.border = C::inactive();
        o.fill = C::inactiveSoft();
        o.shadow = false;
        o.radius = 12;
        auto* card = new CoatCard(why, o, {}, column);
        card->setObjectName(QStringLiteral("reg-rejected"));
        col->addWidget(card);
    }
    if (form_.kind == 3) {
        FieldOptions code;
        code.ltr = true;
        // Leaves room for separators: "ABCD-1234" is nine characters here and eight once the
        // form's check has removed the dash.
        code.maxLength = 9;
        // On a resend the code can be read but not changed, in step with the request, which sends
        // the record's own.
        code.readOnly = record_.has_value();
        col->addWidget(regCard(QStringLiteral("reg-sec-join"), QStringLiteral("reg.secJoin"),
                               {textField(QStringLiteral("reg-join"), QStringLiteral("reg.joinCode"),
                                          &form_.joinCode, code, QStringLiteral("reg.joinCodeHint"))}));
    }
    // The manager's name goes into the same form_.fullName that holds the doctor's name for the
    // other kinds.
    if (form_.kind == 2)
        col->addWidget(regCard(
            QStringLiteral("reg-sec-clinic"), QStringLiteral("reg.secClinic"),
            {textField(QStringLiteral("reg-clinic"), QStringLiteral("reg.clinicName"), &form_.clinicName, {},
                       QStringLiteral("reg.clinicNameHint")),
             textField(QStringLiteral("reg-name"), QStringLiteral("reg.managerName"), &form_.fullName, {})}));
    // A clinic has no professional card, and so no picture to choose and no status line to fill.
    if (form_.kind == 1 || form_.kind == 3) col->addWidget(buildDoctorCard());
    col->addWidget(buildContactCard());
    col->addWidget(buildAccountCard());

    // Neither the ring's visibility nor the button's action is set here; both wait for setBusy at
    // the end of render().
    ring_ = new BusyRing(26, column);
    ring_->setObjectName(QStringLiteral("busy-ring"));
    col->addWidget(ring_, 0, Qt::AlignHCenter);
    sendButton_ = new Btn(L::t(record_ ? QStringLiteral("reg.resend") : QStringLiteral("reg.send")),
                          BtnKind::primary, column);
    sendButton_->setObjectName(QStringLiteral("reg-send"));
    sendButton_->setFullWidth(true);
    sendButton_->setHeight(50);
    sendButton_->setFontSize(16);
    col->addWidget(sendButton_);
    // Shown for a first registration of a practice or clinic, not for a resend or a doctor joining
    // by code.
    if (!record_ && form_.kind != 3) {
        auto* after = new KitText(
            L::t(QStringLiteral("reg.afterSend")), [] { return T::reg(12.5, C::muted()); }, column);
        after->setObjectName(QStringLiteral("reg-after"));
        after->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        col->addWidget(after);
    }
    // Takes up spare height so that the cards stay together at the top of a tall window.
    col->addStretch(1);
    return column;
}

void RegistrationPage::showPicture() {
    // These widgets exist only where the doctor card was built.
    if (!cardStatus_ || !cardPreview_) return;
    QString status;
    // A picture chosen now comes before the one on file, and "none" is left for a new registration
    // without a picture. The size is in whole kilobytes, rounded down: 204,800 bytes show as 200,
    // 1,536 as 1.
    if (!picture_.isEmpty())
        status = L::f(QStringLiteral("med.cardReady"), {picture_.size() / 1024});
    else if (record_)
        status = QStringLiteral("✓ ") + L::t(QStringLiteral("med.cardOnFile"));
    else
        status = L::t(QStringLiteral("med.cardNone"));
    cardStatus_->setText(status);
    QImage image;
    // Data that cannot be decoded leaves the image null, which keeps the preview hidden.
    if (!picture_.isEmpty()) image.loadFromData(picture_);
    cardPreview_->setVisible(!image.isNull());
    // Fits the picture inside 640 by 150 without distortion: one of 1200 by 800 becomes 225 by
    // 150.
    if (!image.isNull())
        cardPreview_->setPixmap(QPixmap::fromImage(
            image.scaled(kRegColumnWidth, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void RegistrationPage::setBusy(bool on) {
    // Kept in a member so that a render during a request can apply it to the new widgets.
    busy_ = on;
    if (ring_) ring_->setVisible(on);
    if (sendButton_)
        sendButton_->setOnPressed(on ? std::function<void()>() : [this] { Uncaught::spawn(send()); });
    // One request at a time: nothing of the form changes while it is out.
    if (column_) {
        // The search covers every depth of the column, so a new Field or Picker is switched
        // without being listed here. Controls of other types are not: the picture buttons stay
        // enabled, which is why pickCard checks busy_ itself.
        for (Field* f : column_->findChildren<Field*>()) f->setEnabled(!on);
        for (Picker* p : column_->findChildren<Picker*>()) p->setEnabled(!on);
    }
}

QCoro::Task<> RegistrationPage::pickCard() {
    if (busy_) co_return;
    // The page can be deleted while the chooser is open, so this guarded pointer is tested after
    // the wait and before any member is touched.
    QPointer<RegistrationPage> self(this);
    QCoro::Task<Settled<std::optional<QByteArray>>> picking =
        settle(card_photo::pick(this, L::t(QStringLiteral("med.applyCard"))));
    Settled<std::optional<QByteArray>> picked = co_await picking;
    if (!self) co_return;
    if (!picked) {
        QCoro::Task<> telling =
            dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(picked.failure));
        co_await telling;
        co_return;
    }
    // Nothing was picked: an earlier picture and its flag stay as they were.
    if (!*picked.value) co_return;
    // The bytes, the data text made from them and the flag change together, with no wait between
    // them. The flag is what satisfies the form's picture check, and showPicture comes last
    // because it reads the new bytes.
    picture_ = **picked.value;
    pictureUrl_ = card_photo::jpegDataUrl(picture_);
    form_.hasPicture = true;
    showPicture();
}
