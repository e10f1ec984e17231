// Texts that keep their lines between paints look as texts laid out afresh: a kit text as text_block
// draws it, and a text or button after each change as one made with the new settings.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <string>

#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/text_styles.h"
#include "nuv_ui/theme_guard.h"

namespace {

QImage keptLinesPicture(QWidget& w) {
    // The format and the white ground are the same as in the directly painted picture below, so
    // the two can be compared pixel for pixel. The render flags leave out the widget's background,
    // which keeps the ground white.
    QImage out(w.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    w.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

const QString kKeptLinesLong = QStringLiteral("Invoice 1 · amount 1,000,000 · paid 0 · due 1,000,000");
const QString kKeptLinesArabic = QString::fromUtf8("فاتورة رقم 1 · المبلغ 1,000,000 · المدفوع 0");

}  // namespace

TEST(KeptLines, AKitTextPaintsAsTextBlockLaysItOut) {
    ThemeGuard guard;
    struct Case {
        const char* name;
        QString text;
        int width;
        bool wrap;
        int maxLines;
        Qt::Alignment align;
    };
    // The same long strings are used in wide and narrow boxes, so that the lines fit, wrap or are
    // cut. Leading and trailing swap sides with the direction, which is why each case runs both
    // ways.
    const Case cases[] = {
        {"fitting, at the start", kKeptLinesLong, 600, true, 0, Qt::AlignLeading | Qt::AlignVCenter},
        {"fitting, at the end", kKeptLinesLong, 600, false, 1, Qt::AlignTrailing | Qt::AlignVCenter},
        {"fitting, centred", kKeptLinesArabic, 500, true, 2, Qt::AlignHCenter | Qt::AlignTop},
        {"wrapped in a narrow box", kKeptLinesLong, 160, true, 0, Qt::AlignLeading | Qt::AlignTop},
        {"cut to a narrow box", kKeptLinesArabic, 160, false, 1, Qt::AlignLeading | Qt::AlignVCenter},
        {"two paragraphs", kKeptLinesLong + u'\n' + kKeptLinesArabic, 600, true, 0,
         Qt::AlignLeading | Qt::AlignTop},
        {"empty", QString(), 200, true, 0, Qt::AlignLeading | Qt::AlignVCenter},
    };
    const TextStyle style = T::semi(14);
    for (const Case& c : cases) {
        for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(std::string(c.name) + (dir == Qt::RightToLeft ? ", rtl" : ", ltr"));
            KitText text(c.text, [style] { return style; });
            text.setWrap(c.wrap);
            text.setMaxLines(c.maxLines);
            text.setAlignment(c.align);
            text.setLayoutDirection(dir);
            // The height follows from the width, so a wrapped text gets room for all its lines.
            // The minimum of 24 gives the empty text a picture to compare and leaves a single line
            // some spare height if it is lower, so vertical alignment can show.
            text.resize(c.width, std::max(24, text.heightForWidth(c.width)));
            QImage laid(text.size(), QImage::Format_ARGB32_Premultiplied);
            laid.fill(Qt::white);
            {
                // The inner block ends the painter before the picture is compared.
                QPainter p(&laid);
                p.setRenderHint(QPainter::TextAntialiasing);
                // This lays the text out from nothing with the same box, style, limit and
                // alignment, and serves as the reference for the widget's own painting.
                text_block::paint(p, QRectF(text.rect()), c.text, style, c.maxLines, c.wrap, c.align, dir);
            }
            EXPECT_EQ(keptLinesPicture(text), laid);
            // Painted again from what the first paint kept.
            EXPECT_EQ(keptLinesPicture(text), laid);
        }
    }
}

TEST(KeptLines, AKitTextChangedAfterItsFirstPaintPaintsAsAFreshOne) {
    ThemeGuard guard;
    struct Settings {
        QString text = QStringLiteral("Draft");
        double size = 13;
        QColor color = QColor(0x13, 0x23, 0x1F);
        bool ltr = false;
    };
    struct Case {
        const char* name;
        std::function<void(Settings&, KitText&)> change;
    };
    // The changes build on each other: the larger size stays when the colour changes, and the left
    // to right setting is still on when the Arabic text arrives.
    const Case cases[] = {
        {"a new text", [](Settings& s, KitText& t) { t.setText(s.text = kKeptLinesLong); }},
        {"a larger style",
         [](Settings& s, KitText& t) {
             s.size = 18;
             // The colour is copied into the function, so a later change of the settings does not
             // reach a style already given.
             t.setStyle([c = s.color] { return T::reg(18, c); });
         }},
        {"another colour",
         [](Settings& s, KitText& t) {
             s.color = QColor(0xB3, 0x26, 0x1E);
             t.setStyle([c = s.color, size = s.size] { return T::reg(size, c); });
         }},
        {"laid out left to right", [](Settings& s, KitText& t) { t.setLtr(s.ltr = true); }},
        {"right to left text", [](Settings& s, KitText& t) { t.setText(s.text = kKeptLinesArabic); }},
    };
    Settings now;
    KitText kept(now.text, [c = now.color] { return T::reg(13, c); });
    // The widget runs right to left from the start; in a left to right one, the later setLtr would
    // make no visible difference.
    kept.setLayoutDirection(Qt::RightToLeft);
    kept.resize(640, 30);
    // The picture is thrown away; painting is what makes the text keep its lines, and a change
    // before the first paint would have nothing stale to show.
    keptLinesPicture(kept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(now, kept);
        // The new text copies the whole settings as they stand after this change, and it has never
        // been painted before the comparison.
        KitText fresh(now.text, [s = now] { return T::reg(s.size, s.color); });
        fresh.setLtr(now.ltr);
        fresh.setLayoutDirection(Qt::RightToLeft);
        fresh.resize(kept.size());
        EXPECT_EQ(keptLinesPicture(kept), keptLinesPicture(fresh));
    }
}

TEST(KeptLines, AButtonChangedAfterItsFirstPaintPaintsAsAFreshOne) {
    ThemeGuard guard;
    struct Settings {
        QString label = QStringLiteral("Take payment");
        std::optional<double> fontSize;
        std::optional<QColor> textColor;
        bool tappable = false;
        Qt::LayoutDirection dir = Qt::LeftToRight;
    };
    struct Case {
        const char* name;
        std::function<void(Settings&, Btn&)> change;
    };
    // The button starts without an action and so is painted dimmed first; giving it one must
    // change the colour of lines already kept. The last label is far longer than the one before
    // and has to fit the same 220 wide button.
    const Case cases[] = {
        {"a new label", [](Settings& s, Btn& b) { b.setLabel(s.label = QStringLiteral("Print the bill")); }},
        {"a larger font", [](Settings& s, Btn& b) { b.setFontSize(s.fontSize = 17); }},
        {"a given text colour",
         [](Settings& s, Btn& b) { b.setTextColor(s.textColor = QColor(0xB3, 0x26, 0x1E)); }},
        {"an action, no longer dimmed",
         [](Settings& s, Btn& b) {
             s.tappable = true;
             b.setOnPressed([] {});
         }},
        {"right to left", [](Settings& s, Btn& b) { b.setLayoutDirection(s.dir = Qt::RightToLeft); }},
        {"a label too long for it", [](Settings& s, Btn& b) { b.setLabel(s.label = kKeptLinesLong); }},
    };
    Settings now;
    Btn kept(now.label, BtnKind::primary);
    kept.setIcon(0xE8A1);
    kept.resize(220, 46);
    keptLinesPicture(kept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(now, kept);
        Btn fresh(now.label, BtnKind::primary);
        fresh.setIcon(0xE8A1);
        // Font size and text colour are optional: until their case has run they are empty, and
        // passing them on empty leaves the new button with its defaults.
        fresh.setFontSize(now.fontSize);
        fresh.setTextColor(now.textColor);
        // Setting any action, even an empty one, enables the button, so this is called only once
        // the kept button has been given one.
        if (now.tappable) fresh.setOnPressed([] {});
        fresh.setLayoutDirection(now.dir);
        fresh.resize(kept.size());
        EXPECT_EQ(keptLinesPicture(kept), keptLinesPicture(fresh));
    }
}
