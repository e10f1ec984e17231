#pragma once
// The demo: a sample clinic in a database and vault of its own, signed in as one of four sample
// roles, offline and never synced. On from `enter` until `leave` wipes it; while the preference
// "tm-demo" is set, every start enters it again. UI thread.
#include <QCoro/QCoroTask>
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT Demo {
  public:
    // The preference "tm-demo"; false when absent.
    static QCoro::Task<bool> isOn();
    // Sets the preference, opens the demo database, signs in the stored role (the doctor when
    // none), applies the demo pictures, seeds an empty database, reprices and recounts the
    // outbox. A failed seed leaves the database without patients and reaches the caller.
    static QCoro::Task<> enter();
    // Signs in the role's sample user and essentials, stores the role, applies the pictures and
    // recounts the outbox; the sample records stay.
    static QCoro::Task<> setRole(QString role);
    // Removes both preferences, clears the session, then deletes the demo database, its engine
    // files, the demo vault and the demo database key. A failed deletion reaches the caller with
    // the session already cleared.
    static QCoro::Task<> leave();
    // The demo role in force: "doctor", "reception", "staff" or "manager".
    static QString role();

    // Sets the role's login snapshot and essentials at once; an unknown role is the doctor.
    static void _signInAs(const QString& role);
    // Writes the sample records into an empty demo database; does nothing when it holds a patient.
    static QCoro::Task<> _seed();
};
