// Widths kept while a list is made: each the natural width of its text in its own font.
#include <gtest/gtest.h>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/controls/text_widths.h"
#include "nuv_ui/theme/text_styles.h"

// One TextWidths serves all the cases, so widths kept for earlier ones are still there. The last
// case repeats the first after the same text was asked for in the larger font, which would expose
// a width kept by text alone.
TEST(TextWidths, GiveEachTextsNaturalWidthInItsOwnFont) {
    TextWidths widths;
    const TextStyle small = T::reg(12.5);
    const TextStyle large = T::semi(20);
    struct WidthCase {
        QString text;
        TextStyle style;
    };
    const QList<WidthCase> cases{{"Omar Haddad", small},
                                 {"Omar Haddad", large},
                                 {"2026-12-17 09:30 · مغلقة", small},
                                 {"W", small},
                                 {"Omar Haddad", small}};
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(widths.of(c.text, c.style), text_block::naturalWidth(c.text, c.style));
    }
    EXPECT_GT(widths.of("Omar Haddad", large), widths.of("Omar Haddad", small))
        << "one font's width is not another's";
}
