#pragma once
// The doctor a consent is signed in front of: named by the caller, else the signed-in doctor, else
// the patient's usual doctor, else the clinic's only doctor; with the licence and name the consent
// prints.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"

struct NUV_APP_EXPORT ConsentDoctor {
    QString license;
    QString name;
    QString user;  // lower-case; may be empty when no rule names a doctor

    // The signed-in user is this doctor (and is a doctor).
    bool isMe() const;
    // Resolves `doctorUser` (trimmed, any case) by the rules above from the session's essentials and
    // the patient's records. Store failures reach the caller. UI thread.
    static QCoro::Task<ConsentDoctor> resolve(QString doctorUser, QString patientId);
};
