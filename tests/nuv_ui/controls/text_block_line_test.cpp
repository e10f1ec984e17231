// A text drawn as one known line gives the pixels of the same text drawn through line breaking, in
// both directions and at every side and height.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// Draws the text on white, either as one known line or through line breaking. The two can agree
// only while the text fits the 296 wide box on one line, so samples must stay short. The half
// pixel in the box's top and in the font size brings rounding differences to light.
QImage tblDrawn(bool asLine, const QString& text, Qt::Alignment align, Qt::LayoutDirection dir) {
    QImage image(320, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(12, 3.5, 296, 31);
    const TextStyle style = T::reg(12.5, C::muted());
    if (asLine)
        text_block::paintLine(p, box, text, style, align, dir);
    else
        text_block::paint(p, box, text, style, 0, true, align, dir);
    return image;
}

}  // namespace

TEST(TextBlockLine, DrawsTheSamePixelsAsTheBrokenText) {
    // An untouched image of the same size, format and fill. Two drawings that both left the page
    // empty would be equal, and comparing with this one catches that.
    const QImage blank = [] {
        QImage i(320, 40, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::white);
        return i;
    }();
    for (const QString& text :
         {QStringLiteral("Omar Haddad · Drugs: 3"), QStringLiteral("د. عمر حداد · الأدوية: 2")})
        for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft})
            for (Qt::Alignment align :
                 {Qt::AlignLeading | Qt::AlignTop, Qt::AlignLeading | Qt::AlignVCenter,
                  Qt::AlignTrailing | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignVCenter}) {
                SCOPED_TRACE(text.toStdString() + (dir == Qt::RightToLeft ? " rtl " : " ltr ") +
                             std::to_string(int(align)));
                const QImage line = tblDrawn(true, text, align, dir);
                // QImage equality compares the pixels, so a single differing one fails.
                EXPECT_EQ(line, tblDrawn(false, text, align, dir));
                EXPECT_NE(line, blank) << "something was drawn";
            }
}
