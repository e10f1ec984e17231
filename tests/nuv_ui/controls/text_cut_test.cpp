// A kit text says whether the box it is given shows all of it: screens are checked with it for texts a
// user would read cut short.
#include <gtest/gtest.h>

#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

TEST(TextCut, ATextIsCutWhenItsBoxCannotHoldItAll) {
    struct Case {
        const char* what;
        QString text;
        bool wrap;
        int maxLines;
        QSize box;
        bool cut;
    };
    const QString words = QStringLiteral("Consent to vaccination of a child");
    const QString arabic = QString::fromUtf8("ضغط الدم الانقباضي والانبساطي");
    const Case cases[] = {
        {"one line, room enough", words, false, 0, {600, 30}, false},
        {"one line, too narrow", words, false, 0, {80, 30}, true},
        {"wrapped, lines enough", words, true, 0, {120, 200}, false},
        {"wrapped, one line allowed", words, true, 1, {120, 200}, true},
        {"wrapped, box too low", words, true, 0, {120, 18}, true},
        {"arabic, one line, too narrow", arabic, false, 0, {60, 30}, true},
        {"arabic, wrapped", arabic, true, 0, {90, 200}, false},
        {"empty", QString(), false, 0, {10, 10}, false},
    };
    for (const Case& c : cases) {
        KitText t(c.text, [] { return T::reg(14, QColor(Qt::black)); });
        t.setWrap(c.wrap);
        t.setMaxLines(c.maxLines);
        if (c.text == arabic) t.setLayoutDirection(Qt::RightToLeft);
        t.resize(c.box);
        EXPECT_EQ(t.cut(), c.cut) << c.what;
    }
}

}  // namespace
