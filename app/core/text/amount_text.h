#pragma once
// The one reader of typed money: an amount is read the way the interface language writes it, and a
// text it cannot read is refused, never guessed at.
#include <QString>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT AmountText {
  public:
    // The amount as `lang` writes it, or none. English and Arabic group thousands with "," and
    // mark the decimals with "." ("50,000", "12.5"); French groups with a space, a no-break space
    // or a narrow no-break space and marks the decimals with "," or "." ("50 000", "12,5"). In every
    // language Arabic-Indic and Persian digits count, U+066C groups and U+066B marks the decimals.
    // Groups are optional but, when present, all of one mark and of three digits after the first
    // (of one to three). Refused: blank text, letters or units ("12 kg"), a bad grouping ("1,50,0"),
    // a second decimal mark, and in French a lone "," or "." before exactly three digits ("50,000"),
    // which the other screens write as fifty thousand. A leading "-" is kept for the caller's range
    // check.
    static std::optional<double> read(const QString& text, const QString& lang);
    // In the interface language.
    static std::optional<double> read(const QString& text);
    // `read` in the interface language, rounded to cents (halves away from zero), so what is shown,
    // stored and billed is one figure.
    static std::optional<double> cents(const QString& text);
    // Nothing typed but blanks.
    static bool blank(const QString& text);
    // Why a typed text is no amount, naming the field it was typed in, with examples written the
    // way the interface language writes amounts.
    static QString refusal(const QString& field);
};
