// Every character of the texts can be drawn: a code point no font of this system holds shows as an
// empty box ("then press ▯").
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSet>

#include "core/l10n/l10n.h"

namespace {

// The code points of every text of both tables, in all three languages.
QSet<char32_t> codePointsOfTheTexts() {
    QSet<char32_t> points;
    auto take = [&points](const QStringList& texts) {
        for (const QString& text : texts)
            for (char32_t c : text.toUcs4())
                if (!QChar::isSpace(c) && QChar::category(c) != QChar::Other_Control &&
                    QChar::category(c) != QChar::Other_Format)
                    points.insert(c);
    };
    for (const QString& key : L::mainKeys()) take(*L::mainEntry(key));
    for (const QString& key : L::shortKeys()) take(*L::shortEntry(key));
    return points;
}

TEST(TextGlyphs, EveryCharacterOfTheTextsHasAGlyphInAFontOfThisSystem) {
    QList<QFontMetricsF> fonts;
    for (const QString& family : QFontDatabase::families()) fonts.append(QFontMetricsF(QFont(family)));
    ASSERT_FALSE(fonts.isEmpty());
    QStringList missing;
    for (char32_t c : codePointsOfTheTexts()) {
        const bool drawn = std::any_of(fonts.cbegin(), fonts.cend(),
                                       [c](const QFontMetricsF& m) { return m.inFontUcs4(uint(c)); });
        if (!drawn) missing << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "no font draws " << missing.join(u' ').toStdString();
}

}  // namespace
