// Word-measured bounds of natural widths: they hold the width a whole line shapes to, in Latin,
// Arabic, figures and mixes of them, and a single word needs no bounds at all.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "nuv_ui/controls/word_widths.h"
#include "nuv_ui/theme/text_styles.h"

// The bounds must enclose the width of the line shaped as a whole, where kerning across spaces and
// joined scripts can make it differ from the sum of its words. One WordWidths per style serves all
// the texts, so later lines also meet words kept from earlier ones, such as the repeated date.
TEST(WordWidths, HoldTheWidthOfTheWholeLineInEveryScript) {
    const QList<TextStyle> styles{T::reg(12.5), T::semi(13.5), T::semi(20)};
    const QStringList texts{
        "2026-12-17 09:30 · Closed · Not uploaded yet",
        "2026-12-17 09:30 · مغلقة · لم يُرفع بعد",
        "J06.9 Acute upper respiratory infection، R50.9 Fever · Omar Haddad · Drugs: 3 · ECG",
        "AVAWAY To Ty Wa Yo LT 11.11/17",
        "د. عمر حداد · الأدوية: 2",
        "  two  spaces ",
        "",
    };
    for (const TextStyle& style : styles) {
        WordWidths widths(style);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            const double exact = QFontMetricsF(style.font()).horizontalAdvance(text);
            for (int pass = 0; pass < 2; ++pass) {  // the second from kept words
                const WordWidths::Bounds b = widths.of(text);
                EXPECT_LE(b.low, exact);
                EXPECT_GE(b.high, exact);
            }
        }
    }
}

TEST(WordWidths, AVisitsHeadIsBoundedCloselyEnoughToSettleMostRowWidths) {
    const TextStyle style = T::semi(13.5);
    const QString head = QStringLiteral("2026-12-17 09:30 · Closed · Not uploaded yet");
    const WordWidths::Bounds b = WordWidths(style).of(head);
    EXPECT_LT(b.high - b.low, QFontMetricsF(style.font()).horizontalAdvance(head) * 0.15);
}

TEST(WordWidths, ASingleWordIsItsOwnWidth) {
    const TextStyle style = T::semi(13.5);
    WordWidths widths(style);
    for (const QString& word : {QStringLiteral("Spirometer"), QStringLiteral("مسودة")}) {
        // With no neighbouring word there is nothing to estimate, so both bounds equal the
        // measured width.
        const WordWidths::Bounds b = widths.of(word);
        EXPECT_DOUBLE_EQ(b.low, QFontMetricsF(style.font()).horizontalAdvance(word));
        EXPECT_DOUBLE_EQ(b.high, b.low);
    }
}
