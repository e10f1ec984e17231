#pragma once
// The registration record of a clinic or doctor waiting for the service's approval.
#include <QDateTime>
#include <QString>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT OnboardState {
    long long regId = 0;
    QString token;
    int kind = 0;   // 1 a doctor's own practice, 2 a clinic, 3 a doctor joining a clinic by its code
    int state = 1;  // 1 pending, 2 approved, 3 rejected
    QString note;
    QString slug;
    QString userName;
    QString fullName;
    QString specialty;     // the text the server was sent, in the language of that moment
    QString specialtyKey;  // the localisation key it was chosen by; "" for a clinic or an old record
    QString licenseNo;
    QString syndicate;
    QString clinicName;
    QString joinCode;
    QString phone;
    QString email;
    QString country = QStringLiteral("SY");
    QString city;
    QString address;
    QDateTime sentAt;

    // A new record: the defaults, sent now.
    static OnboardState create();
    OJson toJson() const;
    // Keys in any letter case; numbers and texts accepted for both; an unreadable "SentAt" is now.
    static OnboardState fromJs(const Js& j);
};
