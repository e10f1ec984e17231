/*
 * Spells amounts of money and whole numbers in English or Arabic. A whole number is cut into
 * groups of three digits, each group is spelled and given its scale word, and the pieces are
 * joined. Tafqit::amount() rounds first, splits the result into whole units and subunits, and
 * spells both through wordsOf(), which falls back to digits for numbers the tables cannot reach.
 */
#include "print/format/amount_words.h"

#include <QStringList>
#include <array>
#include <cmath>

#include "print/format/net_format.h"
#include "print/format/net_number_format.h"

namespace {

// The first number out of reach: below it the billions group stays under 1000, as the hundreds
// lookup needs.
constexpr qint64 kLimit = 1'000'000'000'000;

// The index is the number itself. Entry 0 is empty, so a round number such as 300 or 40 adds
// nothing for its missing units.
const char* const kEnUnits[] = {"",        "ONE",     "TWO",       "THREE",    "FOUR",
                                "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const kEnTens[] = {"",      "TEN",   "TWENTY",  "THIRTY", "FORTY",
                               "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
// In the order of groups(), each with its leading space; the last group has no scale word.
const char* const kEnScales[] = {" BILLION", " MILLION", " THOUSAND", ""};

const char* const kArUnits[] = {"",         "واحد",    "اثنان",    "ثلاثة",      "أربعة",
                                "خمسة",     "ستة",     "سبعة",     "ثمانية",     "تسعة",
                                "عشرة",     "أحد عشر", "اثنا عشر", "ثلاثة عشر",  "أربعة عشر",
                                "خمسة عشر", "ستة عشر", "سبعة عشر", "ثمانية عشر", "تسعة عشر"};
const char* const kArTens[] = {"",      "عشرة", "عشرون", "ثلاثون", "أربعون",
                               "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
const char* const kArHundreds[] = {"",        "مائة",   "مائتان",  "ثلاثمائة", "أربعمائة",
                                   "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};

// A scale's forms for one, two, and three to ten.
struct ArScale {
    // Also used for counts above ten.
    const char* one;
    const char* two;
    const char* few;
};
// Billions, millions and thousands, matching the first three entries of groups(); arWords() adds
// the last group itself.
const ArScale kArScales[] = {
    {"مليار", "ملياران", "مليارات"}, {"مليون", "مليونان", "ملايين"}, {"ألف", "ألفان", "آلاف"}};

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

QString arJoin() {
    return QStringLiteral(" و");
}

// Billions, millions, thousands and units of n < kLimit.
std::array<int, 4> groups(qint64 n) {
    // 1,234,567 gives 0, 1, 234 and 567.
    return {int(n / 1'000'000'000), int(n / 1'000'000 % 1000), int(n / 1000 % 1000), int(n % 1000)};
}

// 342 becomes "THREE HUNDRED FORTY-TWO"; 0 gives an empty text, so callers skip empty groups.
QString enUnder1000(int n) {
    QString out;
    if (n >= 100) {
        out = u8(kEnUnits[n / 100]) + QStringLiteral(" HUNDRED");
        if (n % 100 != 0) out += u' ';
    }
    const int rest = n % 100;
    if (rest < 20) return out + u8(kEnUnits[rest]);
    out += u8(kEnTens[rest / 10]);
    if (rest % 10 != 0) out += u'-' + u8(kEnUnits[rest % 10]);
    return out;
}

QString enWords(qint64 n) {
    // All groups of zero would be skipped, leaving no words at all.
    if (n == 0) return QStringLiteral("ZERO");
    QStringList pieces;
    const auto g = groups(n);
    for (int i = 0; i < 4; ++i) {
        // Skipping empty groups makes 1,000,005 "ONE MILLION FIVE".
        if (g[i] != 0) pieces << enUnder1000(g[i]) + u8(kEnScales[i]);
    }
    return pieces.join(u' ');
}

QString arUnder1000(int n) {
    QStringList words;
    if (n >= 100) words << u8(kArHundreds[n / 100]);
    const int rest = n % 100;
    // From 20 on the units come before the tens: 342 is written as three hundred, two, forty, with
    // the joining word between them.
    if (rest >= 20) {
        if (rest % 10 != 0) words << u8(kArUnits[rest % 10]);
        words << u8(kArTens[rest / 10]);
    } else if (rest > 0) {
        words << u8(kArUnits[rest]);
    }
    return words.join(arJoin());
}

// One and two are said by the scale word alone, without a count. 5 is spelled and takes the "few"
// form, while 15 is spelled and takes the "one" form again.
QString arScale(int n, const ArScale& forms) {
    if (n == 1) return u8(forms.one);
    if (n == 2) return u8(forms.two);
    return arUnder1000(n) + u' ' + u8(n <= 10 ? forms.few : forms.one);
}

QString arWords(qint64 n) {
    if (n == 0) return QStringLiteral("صفر");
    QStringList pieces;
    const auto g = groups(n);
    for (int i = 0; i < 3; ++i) {
        if (g[i] != 0) pieces << arScale(g[i], kArScales[i]);
    }
    if (g[3] != 0) pieces << arUnder1000(g[3]);
    return pieces.join(arJoin());
}

// Whole numbers beyond the tables (or beyond 64 bits) are written in digits.
QString wordsOf(double whole, bool arabic) {
    // The range is checked while still a double, so the cast to 64 bits cannot overflow.
    if (whole >= 0 && whole < double(kLimit)) return Tafqit::words(qint64(whole), arabic);
    return netFormatDouble(QStringLiteral("F0"), whole);
}

}  // namespace

// Negative numbers also come back as digits, since the tables have no word for a sign.
QString Tafqit::words(qint64 n, bool arabic) {
    if (n < 0 || n >= kLimit) return QString::number(n);
    return arabic ? arWords(n) : enWords(n);
}

QString Tafqit::amount(const QString& currency, const QString& subunit, int decimals, bool arabic,
                       double amount) {
    const int d = decimals < 1 ? 2 : decimals;
    double factor = 1;
    for (int i = 0; i < d; ++i) factor *= 10;
    // Rounding comes before the split so that a carry reaches the whole part: 1.999 with two
    // decimals is 2 and no subunits, not 1 and 100.
    const double rounded = netRound(d, std::fabs(amount));
    const double whole = std::trunc(rounded);
    // The subtraction leaves binary noise: 12.35 - 12 times 100 is slightly under 35, and cutting
    // it off would lose a subunit.
    const double fraction = netRoundEven((rounded - whole) * factor);
    QString out;
    // With "USD", "CENTS" and two decimals, 12.35 reads "USD : TWELVE and THIRTY-FIVE CENTS ONLY";
    // 12 leaves out the subunits.
    if (whole >= 1) {
        const QString fractionPart = fraction == 0
                                         ? QString()
                                         : (arabic ? QStringLiteral(" و ") : QStringLiteral(" and ")) +
                                               wordsOf(fraction, arabic) + u' ' + subunit;
        out = arabic ? QStringLiteral("فقط : ") + wordsOf(whole, true) + u' ' + currency + fractionPart
                     : currency + QStringLiteral(" : ") + wordsOf(whole, false) + fractionPart +
                           QStringLiteral(" ONLY");
    } else {
        // Below one whole unit only the subunit is named: 0.5 reads "USD FIFTY CENTS ONLY", and 0
        // reads "USD ZERO CENTS ONLY".
        out = arabic ? QStringLiteral("فقط ") + wordsOf(fraction, true) + u' ' + subunit
                     : currency + u' ' + wordsOf(fraction, false) + u' ' + subunit + QStringLiteral(" ONLY");
    }
    // An empty currency or subunit can leave a space at either end.
    return out.trimmed();
}
