/*
 * Holds ShapedText, which shapes a text once and can then be measured and painted, to the results
 * of text_block, which is given the text and style on each call. One test compares widths and
 * heights over several box widths and line limits. The other paints both ways into equal white
 * images and compares their grey levels.
 */
#include "nuv_ui/controls/shaped_text.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// The samples mix figures with punctuation, a short name, Arabic with figures, a paragraph break
// and an empty text. They are built once and shared by both tests.
const QStringList& shapedSamples() {
    static const QStringList texts{
        QStringLiteral("#120 · 0944 555 000 · unpaid: 3 · since 2026-01-05"),
        QStringLiteral("Rana"),
        QString::fromUtf8("غير مسدّد: 3 · منذ 2026-01-05"),
        QStringLiteral("two\nparagraphs"),
        QString(),
    };
    return texts;
}

// The text drawn into a picture by the kept shaping or by text_block.
QImage shapedPicture(const QString& text, const TextStyle& style, const QRectF& box, int maxLines,
                     Qt::Alignment align, Qt::LayoutDirection dir, bool kept) {
    QImage out(420, 80, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (kept)
        ShapedText(text, style, Qt::LeftToRight).paint(p, box, maxLines, align, dir);
    else
        text_block::paint(p, box, text, style, maxLines, true, align, dir);
    return out;
}

}  // namespace

TEST(ShapedText, MeasuresAsTextBlockDoes) {
    const TextStyle style = T::muted();
    for (const QString& text : shapedSamples()) {
        const ShapedText shaped(text, style, Qt::LeftToRight);
        SCOPED_TRACE(text.toStdString());
        EXPECT_DOUBLE_EQ(shaped.naturalWidth(), text_block::naturalWidth(text, style));
        // The widths run from no room at all, through narrow ones that force breaks or cuts, to
        // the exact natural width, where a rounding slip would push out the last word, and then to
        // ample room.
        for (const double width : {0.0, 24.0, 90.0, shaped.naturalWidth(), 800.0}) {
            for (const int lines : {0, 1, 2}) {
                SCOPED_TRACE("width " + std::to_string(width) + ", lines " + std::to_string(lines));
                const double laid = text_block::measure(text, style, width, lines, true).height();
                EXPECT_DOUBLE_EQ(shaped.height(width, lines), laid);
                // tallest only has to be an upper bound, and it is asked only with a positive line
                // limit.
                if (lines > 0) EXPECT_GE(shaped.tallest(width, lines), laid);
            }
        }
    }
}

TEST(ShapedText, DrawsAsTextBlockDoesInEitherDirection) {
    const TextStyle style = T::semi(14);
    struct Case {
        const char* name;
        QRectF box;
        int maxLines;
        Qt::Alignment align;
    };
    const Case cases[] = {
        {"at the line's start", QRectF(10, 10, 400, 24), 1, Qt::AlignLeading | Qt::AlignVCenter},
        {"at its end, from the top", QRectF(10, 10, 400, 60), 2, Qt::AlignTrailing | Qt::AlignTop},
        {"centred", QRectF(10, 10, 400, 40), 0, Qt::AlignHCenter | Qt::AlignBottom},
        {"cut to a narrow box", QRectF(10, 10, 60, 24), 1, Qt::AlignLeading | Qt::AlignVCenter},
    };
    for (const QString& text : shapedSamples()) {
        for (const Case& c : cases) {
            for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
                SCOPED_TRACE(text.toStdString() + ", " + c.name +
                             (dir == Qt::RightToLeft ? ", rtl" : ", ltr"));
                const QImage kept = shapedPicture(text, style, c.box, c.maxLines, c.align, dir, true);
                const QImage laid = shapedPicture(text, style, c.box, c.maxLines, c.align, dir, false);
                // Keeps the largest grey difference over the whole picture, so a failure tells how
                // far off it is. Even one level fails.
                int worst = 0;
                for (int y = 0; y < kept.height(); ++y)
                    for (int x = 0; x < kept.width(); ++x)
                        worst = std::max(worst, std::abs(qGray(kept.pixel(x, y)) - qGray(laid.pixel(x, y))));
                EXPECT_EQ(worst, 0);
            }
        }
    }
}
