/*
 * Converts the registration record to JSON and back for storage. Writing uses fixed key names that
 * the reading side must match, so a renamed key would lose the value in records already saved.
 * Reading is lenient: a missing or unusable field falls back to a default instead of failing the
 * whole record.
 */
#include "session/onboard_state.h"

#include "core/env/clock.h"
#include "core/text/whole_number.h"

namespace {

// Accepts a number or its text: 42 and " 42 " both give 42. A missing key, a text such as "abc"
// and any other JSON type give 0.
long long onboardInt(const Js& j, const QString& key) {
    if (!j.has(key)) return 0;
    const OJson value = j[key];
    if (value.is_number()) return whole_number::ofJson(value).value_or(0);
    if (value.is_string()) return Js::textOf(value).trimmed().toLongLong();
    return 0;
}

// A JSON null reads as empty text, the same as a missing key.
QString onboardText(const Js& j, const QString& key) {
    if (!j.has(key)) return {};
    const OJson value = j[key];
    return value.is_null() ? QString() : Js::textOf(value);
}

}  // namespace

OnboardState OnboardState::create() {
    OnboardState s;
    s.sentAt = Clock::nowUtc();
    return s;
}

OJson OnboardState::toJson() const {
    OJson o = OJson::object();
    o["RegId"] = regId;
    o["Token"] = token.toStdString();
    o["Kind"] = kind;
    o["State"] = state;
    o["Note"] = note.toStdString();
    o["Slug"] = slug.toStdString();
    o["UserName"] = userName.toStdString();
    o["FullName"] = fullName.toStdString();
    o["Specialty"] = specialty.toStdString();
    o["LicenseNo"] = licenseNo.toStdString();
    o["Syndicate"] = syndicate.toStdString();
    o["ClinicName"] = clinicName.toStdString();
    o["JoinCode"] = joinCode.toStdString();
    o["Phone"] = phone.toStdString();
    o["Email"] = email.toStdString();
    o["Country"] = country.toStdString();
    o["City"] = city.toStdString();
    o["Address"] = address.toStdString();
    o["SentAt"] = sentAt.toString(Qt::ISODateWithMs).toStdString();
    o["SpecialtyKey"] = specialtyKey.toStdString();
    return o;
}

OnboardState OnboardState::fromJs(const Js& j) {
    OnboardState s;
    s.regId = onboardInt(j, QStringLiteral("RegId"));
    s.token = onboardText(j, QStringLiteral("Token"));
    // A value that does not fit an int becomes 0, which is none of the known kinds.
    s.kind = whole_number::fit<int>(onboardInt(j, QStringLiteral("Kind"))).value_or(0);
    // A missing state reads as 0, not as the struct's default of 1; the code that uses the record
    // treats anything but 2 and 3 as pending.
    s.state = whole_number::fit<int>(onboardInt(j, QStringLiteral("State"))).value_or(0);
    s.note = onboardText(j, QStringLiteral("Note"));
    s.slug = onboardText(j, QStringLiteral("Slug"));
    s.userName = onboardText(j, QStringLiteral("UserName"));
    s.fullName = onboardText(j, QStringLiteral("FullName"));
    s.specialty = onboardText(j, QStringLiteral("Specialty"));
    s.specialtyKey = onboardText(j, QStringLiteral("SpecialtyKey"));
    s.licenseNo = onboardText(j, QStringLiteral("LicenseNo"));
    s.syndicate = onboardText(j, QStringLiteral("Syndicate"));
    s.clinicName = onboardText(j, QStringLiteral("ClinicName"));
    s.joinCode = onboardText(j, QStringLiteral("JoinCode"));
    s.phone = onboardText(j, QStringLiteral("Phone"));
    s.email = onboardText(j, QStringLiteral("Email"));
    // The default country applies only when the key is absent; a stored empty text stays empty.
    s.country =
        j.has(QStringLiteral("Country")) ? onboardText(j, QStringLiteral("Country")) : QStringLiteral("SY");
    s.city = onboardText(j, QStringLiteral("City"));
    s.address = onboardText(j, QStringLiteral("Address"));
    // An unparsable text gives an invalid date, which is replaced by the present moment. Until the
    // record is saved again, each reading of it therefore yields a different time.
    const QDateTime sent = QDateTime::fromString(onboardText(j, QStringLiteral("SentAt")), Qt::ISODateWithMs);
    s.sentAt = sent.isValid() ? sent : Clock::nowUtc();
    return s;
}
