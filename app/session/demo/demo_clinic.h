#pragma once
// The demo's sample clinic: the sample user of each demo role, its login snapshot and the clinic
// essentials that role works under, built in the current interface language.
#include <QString>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/med_essentials.h"

struct NUV_APP_EXPORT DemoUser {
    QString userName;
    QString name;
    bool isAdmin = false;
};

class NUV_APP_EXPORT DemoClinic {
  public:
    static inline const QString slug = QStringLiteral("demo");
    static inline const QString scope = QStringLiteral("demo:demo");
    static inline const QString insurerId = QStringLiteral("00000000-0000-4000-8000-0000000000c1");

    // "doctor", "reception", "staff" or "manager"; any other text is the doctor.
    static QString roleOf(const QString& role);
    static DemoUser user(const QString& role);
    // {"ok": true, "user": {"name", "userName", "storeName", "isAdmin"}}.
    static Js snapshot(const QString& role);
    // Built anew on each call, so department names follow the language of the moment.
    static MedEssentials essentials(const QString& role);
    // The sample services (also the seed's charge lines).
    static QList<MedServiceItem> services();
    static MedServiceItem service(long long id);
};
