#pragma once
// The one rule for cleaning, comparing and validating user names and for deriving the owner
// scope that names each account's local data.
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT UserNames {
  public:
    // Invisible marks and direction controls dropped, white space collapsed to single inner
    // spaces, Arabic-Indic and Persian digits as ASCII, alef wasla, keheh and Farsi yeh as the
    // Arabic letters they stand for. Letter case is kept.
    static QString clean(const QString& name);
    // The comparison key: the cleaned name with A-Z in lower case and the alef forms, teh
    // marbuta and alef maksura folded.
    static QString key(const QString& name);
    static bool same(const QString& a, const QString& b);
    // 3 to 30 code units, Latin words or Arabic words (never mixed), checked on the text as typed.
    static bool valid(const QString& name);
    // The owner scope: the clinic slug, ":" and the name's key, all in lower case.
    static QString scope(const QString& slug, const QString& name);
    // The text in a first-strong isolate, also when empty.
    static QString isolate(const QString& text);
};
