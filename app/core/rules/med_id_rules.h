#pragma once
// Built-in formats of identity documents by country and type, the check of a number against
// them, and the international form of a typed phone number.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"

// One built-in identity-document format.
struct MedIdFormat {
    QString country;  // two letters, upper case
    int type = 0;     // 1 national ID, 2 passport, 3 residency, 4 family book, 5 refugee card, 9 other
    QString arName;
    QString enName;
    int minLength = 0;  // inclusive
    int maxLength = 0;  // inclusive
    bool digitsOnly = false;
    QString prefixes;  // allowed beginnings separated by ","; empty allows any
};

class NUV_APP_EXPORT MedIdRules {
  public:
    // The table, in its fixed order.
    static const QList<MedIdFormat>& formats();
    // The format of that country (any case) and type, or null.
    static const MedIdFormat* find(const QString& country, int type);
    // Nothing when the number (already normalised) is valid, else "id.empty", "id.len",
    // "id.digits" or "id.prefix"; the screens show the text of "med." followed by the code.
    static std::optional<QString> validate(const QString& country, int type, const QString& number);
    // Digits of every script as ASCII; white space, direction marks, "-", "." and "/" dropped;
    // the rest upper-cased with full case mapping.
    static QString normalize(const QString& text);
    // Whether the text is blank or a phone number as people type one: digits of every script, with
    // blanks, direction marks, "+", "-", ".", "/" and brackets between them; letters are no phone.
    static bool isPhoneText(const QString& phone);
    // Normalised, without "+" and a leading "00"; a leading "0" becomes the calling code.
    static QString normalizePhone(const QString& phone, const QString& country);
    // The calling code without "+", or the empty text.
    static QString callingCode(const QString& country);
};
