#pragma once
// The built-in first-level regions of Syria, Saudi Arabia and the United Arab Emirates, and
// the guess of a region from a typed city name in Arabic or Latin letters.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"

struct MedRegion {
    QString code;     // ISO 3166-2, upper case, such as "SY-DI"
    QString country;  // the code's first two characters
    QString arName;
    QString enName;
    QStringList aliases;  // other spellings and town names, Arabic and Latin mixed
};

class NUV_APP_EXPORT MedRegions {
  public:
    // The 34 regions in table order.
    static const QList<MedRegion>& all();
    // The regions of a country (any case), in table order.
    static QList<MedRegion> of(const QString& country);
    // The region of that code (any case), or null for an empty or unknown code.
    static const MedRegion* find(const QString& code);
    // True when the code names a region of that country.
    static bool isValid(const QString& country, const QString& code);
    // The code of the first region of the country whose name or alias has the typed text's key.
    static std::optional<QString> match(const QString& country, const QString& typed);
    // The matching key of a name: case, marks, hamza forms, fillers and a leading article folded.
    static QString normalize(const QString& text);
};
