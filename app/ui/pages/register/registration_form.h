#pragma once
// What the registration form holds, its checks in their fixed order, and the request it makes.
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "session/onboard_state.h"

struct NUV_APP_EXPORT RegistrationForm {
    int kind = 1;         // 1 a doctor's own practice, 2 a clinic, 3 a doctor joining by code
    bool resend = false;  // a stored registration is corrected and sent again
    QString fullName;
    QString licenseNo;
    QString syndicate;
    QString clinicName;
    QString joinCode;
    QString phone;
    QString email;
    QString city;
    QString address;
    QString userName;
    QString password;
    QString password2;
    QString pin;
    QString pin2;
    int specialty = 0;  // position in registration_choices::specialtyKeys
    int country = 0;    // position in registration_choices::countryCodes
    bool hasPicture = false;

    // The localisation key of the first check that fails, none when the form may be sent. A resend
    // asks nothing of the account part, which stays as registered.
    std::optional<QString> problem() const;

    // The chosen specialty's key, "" for a clinic, which has none.
    QString specialtyKey() const;
    // The specialty as the server takes it: its text in the current language; "" for a clinic.
    QString specialtyText() const;
    QString countryCode() const;

    // The request, members in the order the server reads them. `userName` and `password` are the
    // account's (the record's and the saved credential's on a resend); `image` the picture's data
    // text or "".
    OJson request(const std::optional<OnboardState>& record, const QString& userName, const QString& password,
                  const QString& image) const;

    // The stored registration after the server accepted this form: `base` (the record being
    // resent, or a new one) with the reply's ids and every field as sent, under review again.
    OnboardState accepted(OnboardState base, const Js& reply) const;
};
