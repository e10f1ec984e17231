/*
 * Checks the typed registration, turns it into the server's request and, once accepted, into the
 * record to store. The kind decides which checks apply, and a resend skips those for the join
 * code, picture, account and PIN. Text is trimmed anew at each use, so the form itself keeps
 * exactly what was typed. The specialty and country are held as positions and become text or code
 * only here.
 */
#include "ui/pages/register/registration_form.h"

#include <QRegularExpression>

#include "core/l10n/l10n.h"
#include "core/rules/account_password.h"
#include "core/rules/user_names.h"
#include "net/device_ident.h"
#include "session/pin_lock.h"
#include "ui/pages/register/registration_choices.h"

namespace {

// Signs and spaces add nothing to the count: "+963 11 222" counts as 8.
int registrationDigits(const QString& text) {
    int n = 0;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') ++n;
    return n;
}

bool registrationEmailOk(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

std::string registrationUtf8(const QString& text) {
    return text.toStdString();
}

}  // namespace

std::optional<QString> RegistrationForm::problem() const {
    const bool doctor = kind == 1 || kind == 3;
    if (kind == 3 && !resend) {
        QString code = joinCode.trimmed();
        // Separators do not count towards the length: "ABC-123" has six characters and passes,
        // "AB-123" has five and fails.
        code.remove(QRegularExpression(QStringLiteral("[\\s\\-_]")));
        if (code.size() < 6) return QStringLiteral("reg.needCode");
    }
    if ((kind == 1 || kind == 2) && clinicName.trimmed().size() < 2) return QStringLiteral("reg.needClinic");
    // Every kind needs this name; for a clinic it is the manager's, so only the message differs.
    if (fullName.trimmed().size() < 3)
        return kind == 2 ? QStringLiteral("reg.needManager") : QStringLiteral("reg.needName");
    if (doctor && licenseNo.trimmed().size() < 2) return QStringLiteral("med.applyNeed");
    if (doctor && !resend && !hasPicture) return QStringLiteral("med.applyNeedCard");
    if (registrationDigits(phone) < 6) return QStringLiteral("reg.needPhone");
    const QString mail = email.trimmed();
    // The address is optional: a blank one passes, and only a filled one must have the right
    // shape.
    if (!mail.isEmpty() && !registrationEmailOk(mail)) return QStringLiteral("reg.badEmail");
    // Everything below concerns the account and PIN, so a new check that a resend must also pass
    // belongs above this line.
    if (resend) return std::nullopt;
    if (!UserNames::valid(UserNames::clean(userName))) return QStringLiteral("reg.badUser");
    if (!account_password::valid(password)) return QStringLiteral("reg.badPass");
    if (password2 != password) return QStringLiteral("reg.passMismatch");
    if (!PinLock::valid(pin)) return QStringLiteral("pin.rule");
    if (pin2 != pin) return QStringLiteral("pin.mismatch");
    return std::nullopt;
}

QString RegistrationForm::specialtyKey() const {
    if (kind == 2) return {};
    // A position outside the list gives the first entry instead of reading past the end.
    return registration_choices::specialtyKeys().value(specialty,
                                                       registration_choices::specialtyKeys().first());
}

QString RegistrationForm::specialtyText() const {
    const QString key = specialtyKey();
    return key.isEmpty() ? QString() : L::t(key);
}

QString RegistrationForm::countryCode() const {
    return registration_choices::countryCodes().value(country, registration_choices::countryCodes().first());
}

OJson RegistrationForm::request(const std::optional<OnboardState>& record, const QString& userName,
                                const QString& password, const QString& image) const {
    OJson o = OJson::object();
    o["Kind"] = kind;
    // Without a record the id is 0 and the token empty.
    o["RegId"] = record ? record->regId : 0;
    o["Token"] = registrationUtf8(record ? record->token : QString());
    o["FullName"] = registrationUtf8(fullName.trimmed());
    o["Specialty"] = registrationUtf8(specialtyText());
    o["LicenseNo"] = registrationUtf8(licenseNo.trimmed());
    o["Syndicate"] = registrationUtf8(syndicate.trimmed());
    o["Image"] = registrationUtf8(image);
    o["ClinicName"] = registrationUtf8(clinicName.trimmed());
    o["Phone"] = registrationUtf8(phone.trimmed());
    o["Email"] = registrationUtf8(email.trimmed());
    o["Country"] = registrationUtf8(countryCode());
    o["City"] = registrationUtf8(city.trimmed());
    o["Address"] = registrationUtf8(address.trimmed());
    // The parameters hide the members of the same names, so the account's name and password come
    // from the caller, not from the form's fields.
    o["UserName"] = registrationUtf8(userName);
    o["Password"] = registrationUtf8(password);
    // A record's own code goes out unchanged; the form's copy may have been reformatted for
    // display.
    o["JoinCode"] = registrationUtf8(record ? record->joinCode : joinCode.trimmed());
    o["DeviceId"] = registrationUtf8(DeviceIdent::deviceId());
    o["InstallId"] = registrationUtf8(DeviceIdent::installId());
    o["DeviceName"] = registrationUtf8(DeviceIdent::deviceName());
    o["Platform"] = "Windows";
    o["Lang"] = registrationUtf8(L::lang());
    return o;
}

OnboardState RegistrationForm::accepted(OnboardState base, const Js& reply) const {
    base.regId = reply.i(QStringLiteral("regId"));
    base.token = reply.s(QStringLiteral("token"));
    base.slug = reply.s(QStringLiteral("slug"));
    base.state = 1;
    // The note belongs to the earlier decision, so it goes when the state returns to 1.
    base.note.clear();
    base.fullName = fullName.trimmed();
    base.specialty = specialtyText();
    // The key is stored beside the translated text so that the choice can be found again after a
    // language change.
    base.specialtyKey = specialtyKey();
    base.licenseNo = licenseNo.trimmed();
    base.syndicate = syndicate.trimmed();
    // The server's clinic name wins when it sends one; otherwise the typed name stays.
    const QString named = reply.s(QStringLiteral("clinicName"));
    base.clinicName = named.isEmpty() ? clinicName.trimmed() : named;
    base.phone = phone.trimmed();
    base.email = email.trimmed();
    base.country = countryCode();
    base.city = city.trimmed();
    base.address = address.trimmed();
    // On a resend the code already in `base` is kept.
    if (kind == 3 && !resend) base.joinCode = joinCode.trimmed();
    return base;
}
