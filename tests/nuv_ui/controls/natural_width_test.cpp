// A text's natural width is what measuring it gives, also when a thread asks for it again, and a
// style of another size or weight is never given the width kept for the first.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/text_styles.h"

TEST(NaturalWidth, IsTheMeasuredWidthAskedOnceOrAgainInEveryStyle) {
    const TextStyle styles[] = {T::reg(12), T::reg(14), T::semi(14), T::bold(20)};
    for (const QString& text : {QStringLiteral("Omar Haddad"), QStringLiteral("د. عمر حداد · 3"),
                                QStringLiteral("WWWW"), QString()}) {
        for (const TextStyle& style : styles) {
            const double measured = std::ceil(QFontMetricsF(style.font()).horizontalAdvance(text));
            EXPECT_EQ(text_block::naturalWidth(text, style), measured) << text.toStdString();
            EXPECT_EQ(text_block::naturalWidth(text, style), measured) << text.toStdString() << ", again";
        }
    }
    EXPECT_LT(text_block::naturalWidth(QStringLiteral("WWWW"), T::reg(12)),
              text_block::naturalWidth(QStringLiteral("WWWW"), T::bold(20)));
}
