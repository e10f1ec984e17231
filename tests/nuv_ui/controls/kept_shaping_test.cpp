// A text drawn from the glyphs kept at its first draw gives the pixels drawText gives, for every side,
// height, direction and cut; the texts a thread keeps for its one-shot paints stay bounded and are
// never drawn from another text's, font's, width's or direction's lines.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <memory>
#include <optional>
#include <string>

#include "nuv_ui/controls/laid_cache.h"
#include "nuv_ui/controls/shaped_line.h"
#include "nuv_ui/controls/shaped_text.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// The way a laid text was drawn before its shaping was kept: each line through drawText, which
// shapes it anew. Kept here as the reference the kept glyphs must match.
void keptShapingReference(QPainter& p, const text_block::Laid& laid) {
    p.save();
    p.setFont(laid.font);
    p.setPen(laid.color);
    // AlignLeading has the same value as AlignLeft, so visualAlignment swaps left and right for a
    // right-to-left text unless AlignAbsolute is set. Its result carries AlignAbsolute, which
    // keeps QTextOption from mirroring the side a second time.
    const Qt::Alignment h = QStyle::visualAlignment(laid.dir, laid.align & Qt::AlignHorizontal_Mask);
    // Vertical placement was settled when the text was laid, so only laid.top is used here. Each
    // line is then centred in its own band: the third one starts at top + 2 * lineHeight.
    double y = laid.top;
    for (const QString& line : laid.lines) {
        QTextOption opt(h | Qt::AlignVCenter);
        opt.setTextDirection(laid.dir);
        opt.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(laid.rect.left(), y, laid.rect.width(), laid.lineHeight), line, opt);
        y += laid.lineHeight;
    }
    p.restore();
}

QImage keptShapingCanvas(int dpi = 96) {
    QImage image(360, 90, QImage::Format_ARGB32_Premultiplied);
    // QImage stores its resolution in dots per metre: 96 dpi becomes 3780 and 144 dpi becomes 5669
    // after rounding.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds uninitialised pixels, so without the fill two equal drawings could
    // compare as different.
    image.fill(Qt::white);
    return image;
}

// Each picture gets a fresh canvas and painter with the same hint, so nothing passes from one
// picture to the next through them. What can carry over is what the drawn object or the thread has
// kept.
template <class Draw>
QImage keptShapingPicture(Draw draw, int dpi = 96) {
    QImage image = keptShapingCanvas(dpi);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
    return image;
}

struct KeptShapingText {
    const char* name;
    QString text;
};

// Other tests pick entries by index, 0 to 4, and rely on what they contain: 1 is the Arabic line,
// 3 ends in spaces, 4 holds a line break. Add new texts at the end, or adjust those tests.
const KeptShapingText kKeptShapingTexts[] = {
    {"latin", QStringLiteral("Invoice 1 · amount 1,000,000 · paid 0 · due 1,000,000")},
    {"arabic", QString::fromUtf8("فاتورة رقم ١٢ · المبلغ المستحق على المريض")},
    {"arabic with latin digits", QString::fromUtf8("الزيارة 12 · 2026-01-05 · 45,000 ل.س · Dr. Omar")},
    {"spaces at both ends", QStringLiteral("  Omar Haddad  ")},
    {"a line break", QString::fromUtf8("Omar Haddad\nعمر حداد")},
    {"a tab and a return", QStringLiteral("code\t12\r\nnext")},
    {"empty", QString()},
};

struct KeptShapingBox {
    const char* name;
    QRectF rect;
    int maxLines;
    bool wrap;
};

// The boxes named for a limit pass 2 or 1 as maxLines, while those passing 0 name none. Fractional
// origins such as 8.5 and 3.25 make the kept glyphs land between whole pixels, where a rounding
// difference from drawText would show.
const KeptShapingBox kKeptShapingBoxes[] = {
    {"wide, wrapping", QRectF(8.5, 4, 340, 80), 0, true},
    {"narrow, wrapping", QRectF(10, 3.25, 120, 84), 0, true},
    {"narrow, two lines at most", QRectF(10, 3, 120, 60), 2, true},
    {"narrow, one line cut", QRectF(12, 5, 110, 24), 1, false},
    {"lower than a line", QRectF(12, 5, 300, 9), 1, false},
    {"no width", QRectF(20, 5, 0, 30), 1, false},
};

// The first four entries follow the text direction, even the one written AlignLeft, which goes to
// the right in a right-to-left text. The last, with AlignAbsolute, stays on the right in both
// directions.
const Qt::Alignment kKeptShapingAligns[] = {
    Qt::AlignLeading | Qt::AlignTop,
    Qt::AlignTrailing | Qt::AlignVCenter,
    Qt::AlignHCenter | Qt::AlignBottom,
    Qt::AlignLeft | Qt::AlignVCenter,
    Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop,
};

const TextStyle kKeptShapingStyles[] = {T::reg(12.5, QColor(0x13, 0x23, 0x1F)), T::semi(14),
                                        T::bold(18, QColor(0xB3, 0x26, 0x1E))};

// The alignment is printed as its flag number: AlignLeading | AlignTop is 1 + 32, so it reads
// "align 33".
std::string keptShapingTrace(const KeptShapingText& t, const KeptShapingBox& b, const TextStyle& s,
                             Qt::Alignment a, Qt::LayoutDirection dir) {
    return std::string(t.name) + ", " + b.name + ", size " + std::to_string(s.size) + ", align " +
           std::to_string(int(a)) + (dir == Qt::RightToLeft ? ", rtl" : ", ltr");
}

}  // namespace

// The loops make 7 * 6 * 3 * 5 * 2 = 1260 combinations of text, box, style, alignment and
// direction, and each paints five pictures. A new entry in one of the tables multiplies the run
// time accordingly.
TEST(KeptShaping, DrawsThePixelsDrawTextDraws) {
    for (const KeptShapingText& t : kKeptShapingTexts)
        for (const KeptShapingBox& b : kKeptShapingBoxes)
            for (const TextStyle& style : kKeptShapingStyles)
                for (const Qt::Alignment align : kKeptShapingAligns)
                    for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
                        SCOPED_TRACE(keptShapingTrace(t, b, style, align, dir));
                        const text_block::Laid laid =
                            text_block::lay(b.rect, t.text, style, b.maxLines, b.wrap, align, dir);
                        const QImage reference =
                            keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); });
                        // The first draw shapes and keeps; the second draws from what was kept.
                        EXPECT_EQ(keptShapingPicture([&](QPainter& p) { text_block::draw(p, laid); }),
                                  reference);
                        // Holds for every combination, the empty text and the box without width
                        // included: once drawn, a laid text has its shaped lines, even though laid
                        // is const here.
                        ASSERT_TRUE(laid.shaped);
                        EXPECT_EQ(keptShapingPicture([&](QPainter& p) { text_block::draw(p, laid); }),
                                  reference);
                        // A one-shot paint, kept by the thread, the first time and again.
                        for (int again = 0; again < 2; ++again)
                            EXPECT_EQ(keptShapingPicture([&](QPainter& p) {
                                          text_block::paint(p, b.rect, t.text, style, b.maxLines, b.wrap,
                                                            align, dir);
                                      }),
                                      reference);
                    }
}

TEST(KeptShaping, DrawsAKnownLineAsDrawTextDoes) {
    for (const KeptShapingText& t : kKeptShapingTexts)
        for (const Qt::Alignment align : kKeptShapingAligns)
            for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
                const TextStyle style = T::reg(13);
                SCOPED_TRACE(std::string(t.name) + ", align " + std::to_string(int(align)) +
                             (dir == Qt::RightToLeft ? ", rtl" : ", ltr"));
                const QRectF box(6, 4.5, 348, 30);
                // A known line is the text as it stands, not broken.
                text_block::Laid laid = text_block::lay(box, t.text, style, 1, false, align, dir);
                // Puts the whole text back where lay may have cut or split it, while top and
                // lineHeight still come from a one-line layout. This laid goes to the reference
                // alone, which reads the lines and not the glyphs, so glyphs shaped for the
                // earlier lines do no harm.
                laid.lines = {t.text};
                const QImage reference =
                    keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); });
                // The second round paints the same line again with nothing changed, so it covers a
                // line the first round may have left kept.
                for (int again = 0; again < 2; ++again)
                    EXPECT_EQ(keptShapingPicture([&](QPainter& p) {
                                  text_block::paintLine(p, box, t.text, style, align, dir);
                              }),
                              reference);
            }
}

TEST(KeptShaping, ShapesAgainForAnotherDeviceResolution) {
    // A fractional size is set in points: on a device of another resolution its glyphs differ.
    const TextStyle style = T::reg(12.5);
    const QRectF box(10, 10, 340, 40);
    const text_block::Laid laid = text_block::lay(box, kKeptShapingTexts[2].text, style, 0, true,
                                                  Qt::AlignLeading | Qt::AlignVCenter, Qt::RightToLeft);
    // The glyphs end up kept in laid at 96 dpi here. The same laid is drawn again at 144 dpi
    // below, so the order of the two draws is what makes this a test of reshaping.
    const QImage atScreen = keptShapingPicture([&](QPainter& p) { text_block::draw(p, laid); });
    EXPECT_EQ(atScreen, keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); }));
    const QImage reference = keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); }, 144);
    // If both resolutions gave the same pixels, the last check would pass even with the old
    // glyphs, so the test stops here rather than prove nothing.
    ASSERT_NE(reference, atScreen) << "the resolution changes the drawing";
    EXPECT_EQ(keptShapingPicture([&](QPainter& p) { text_block::draw(p, laid); }, 144), reference);
}

TEST(KeptShaping, AShapedTextDrawsAsDrawTextDoes) {
    const TextStyle style = T::semi(14);
    for (const KeptShapingText& t : kKeptShapingTexts)
        for (const Qt::Alignment align : kKeptShapingAligns)
            for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
                SCOPED_TRACE(std::string(t.name) + ", align " + std::to_string(int(align)) +
                             (dir == Qt::RightToLeft ? ", rtl" : ", ltr"));
                const QRectF box(6, 4.5, 348, 40);
                // Built left to right whatever dir is, then painted in dir. The right-to-left
                // rounds therefore ask for a direction the text was not built with, and must still
                // match a layout made for that direction.
                const ShapedText shaped(t.text, style, Qt::LeftToRight);
                const text_block::Laid laid = text_block::lay(box, t.text, style, 2, true, align, dir);
                const QImage reference =
                    keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); });
                // shaped is new for each combination, so round one is its first paint and round
                // two repeats it with whatever it holds by then.
                for (int again = 0; again < 2; ++again)
                    EXPECT_EQ(keptShapingPicture([&](QPainter& p) { shaped.paint(p, box, 2, align, dir); }),
                              reference);
            }
}

TEST(LaidCache, KeepsAtMostItsCapacityLettingGoOfTheLeastLatelyDrawn) {
    // A small cache of its own, apart from the thread's, so the counts below do not depend on what
    // other tests painted.
    LaidCache cache(3);
    const TextStyle style = T::reg(13);
    int laidOut = 0;
    // The inner lambda runs only when the cache has no entry for the key, so laidOut counts
    // misses. The lines are returned so that a caller can also see that the entry belongs to the
    // text it asked for.
    auto take = [&](const QString& text) {
        return cache
            .laid({text, style.font(), 200, 0, true, Qt::LeftToRight},
                  [&] {
                      ++laidOut;
                      return text_block::lay(QRectF(0, 0, 200, 20), text, style, 0, true, Qt::AlignLeading,
                                             Qt::LeftToRight);
                  })
            .lines;
    };
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c"),
                  d = QStringLiteral("d");
    EXPECT_EQ(take(a), QList<QString>{a});
    take(b);
    take(c);
    EXPECT_EQ(laidOut, 3);
    take(a);  // kept, and now the latest
    EXPECT_EQ(laidOut, 3);
    take(d);  // over the capacity: "b", drawn longest ago, goes
    EXPECT_EQ(laidOut, 4);
    EXPECT_EQ(cache.size(), 3);
    // Hits do not lay anything out, so laidOut stays at 4, but they do renew the entries:
    // afterwards a is the one taken longest ago.
    take(a);
    take(c);
    take(d);
    EXPECT_EQ(laidOut, 4) << "a, c and d are still kept";
    // Bringing b back makes a go in its turn, which is why the size is still 3.
    EXPECT_EQ(take(b), QList<QString>{b});
    EXPECT_EQ(laidOut, 5) << "b was let go";
    EXPECT_EQ(cache.size(), 3);
}

TEST(LaidCache, TheThreadsCacheStaysWithinItsCapacity) {
    // The cache is held by reference and may already contain entries from tests that ran earlier
    // in this thread, so nothing here assumes that it starts empty.
    LaidCache& cache = LaidCache::ofThisThread();
    QImage image = keptShapingCanvas();
    QPainter p(&image);
    // The numbers are all different texts, so every paint needs its own entry. Running 50 past the
    // capacity fills the cache whatever it held before and forces it to let entries go; the size
    // must then equal the capacity exactly.
    for (qsizetype i = 0; i < cache.capacity() + 50; ++i)
        text_block::paint(p, QRectF(0, 0, 200, 20), QString::number(i), T::reg(13), 1, false,
                          Qt::AlignLeading, Qt::LeftToRight);
    EXPECT_EQ(cache.size(), cache.capacity());
}

TEST(LaidCache, AChangedTextFontWidthOrDirectionIsNotDrawnFromKeptLines) {
    struct Paint {
        const char* name;
        QString text;
        TextStyle style;
        QRectF rect;
        int maxLines;
        bool wrap;
        Qt::LayoutDirection dir;
    };
    const QString text = kKeptShapingTexts[0].text;
    const TextStyle style = T::reg(13);
    // Three of the paints below narrow this to 300 - 150 = 150. They share text, font and width
    // and differ in the line limit or the wrapping, so a key without either of those would return
    // the wrong lines.
    const QRectF rect(10, 4, 300, 80);
    // Each paint follows the one before in the same cache, changing one thing.
    const Paint paints[] = {
        {"first", text, style, rect, 0, true, Qt::LeftToRight},
        {"another text", text + QStringLiteral(" · late"), style, rect, 0, true, Qt::LeftToRight},
        {"a larger font", text, T::reg(16), rect, 0, true, Qt::LeftToRight},
        {"a bolder font", text, T::bold(13), rect, 0, true, Qt::LeftToRight},
        {"another colour", text, T::reg(13, QColor(0xB3, 0x26, 0x1E)), rect, 0, true, Qt::LeftToRight},
        {"a narrower box", text, style, rect.adjusted(0, 0, -150, 0), 0, true, Qt::LeftToRight},
        {"a box moved, as wide", text, style, rect.translated(20, 5), 0, true, Qt::LeftToRight},
        {"at most one line", text, style, rect.adjusted(0, 0, -150, 0), 1, true, Qt::LeftToRight},
        {"cut, not wrapped", text, style, rect.adjusted(0, 0, -150, 0), 0, false, Qt::LeftToRight},
        {"right to left", text, style, rect, 0, true, Qt::RightToLeft},
    };
    // The thread's cache is not emptied between rounds, so lines from earlier paints are there to
    // be mistaken for the right ones. The recoloured and the moved paint may reuse kept lines, but
    // must take colour and place from their own call.
    for (const Paint& c : paints) {
        SCOPED_TRACE(c.name);
        const Qt::Alignment align = Qt::AlignTrailing | Qt::AlignVCenter;
        const text_block::Laid laid =
            text_block::lay(c.rect, c.text, c.style, c.maxLines, c.wrap, align, c.dir);
        EXPECT_EQ(keptShapingPicture([&](QPainter& p) {
                      text_block::paint(p, c.rect, c.text, c.style, c.maxLines, c.wrap, align, c.dir);
                  }),
                  keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); }));
    }
}

TEST(LaidCache, APartLayingATextAnotherDrewTakesItsGlyphsAndDrawsItsOwnPixels) {
    struct Part {
        const char* name;
        QRectF rect;
        TextStyle style;
        Qt::Alignment align;
        Qt::LayoutDirection dir;
        // Position, alignment and colour may differ and the glyphs still serve. The narrower box,
        // 300 - 170 = 130 wide, and the other direction each need new ones.
        bool shared;  // the glyphs of the part before serve it
    };
    const QString text = kKeptShapingTexts[2].text;
    const QRectF rect(10, 4, 300, 80);
    // Each part lays the text after the one before it, in the same thread's cache.
    const Part parts[] = {
        {"the first", rect, T::reg(13), Qt::AlignLeading | Qt::AlignTop, Qt::LeftToRight, false},
        {"another, elsewhere, centred", rect.translated(17.5, 3), T::reg(13),
         Qt::AlignHCenter | Qt::AlignVCenter, Qt::LeftToRight, true},
        {"another colour", rect, T::reg(13, QColor(0xB3, 0x26, 0x1E)), Qt::AlignTrailing, Qt::LeftToRight,
         true},
        {"a narrower box", rect.adjusted(0, 0, -170, 0), T::reg(13), Qt::AlignLeading, Qt::LeftToRight,
         false},
        {"right to left", rect, T::reg(13), Qt::AlignLeading, Qt::RightToLeft, false},
    };
    // Null for the first part, so the comparison below comes out false as that part expects.
    // Holding the pointer also keeps the earlier glyphs alive, so a new allocation cannot get the
    // same address and look shared.
    std::shared_ptr<const text_block::ShapedLines> before;
    for (const Part& c : parts) {
        SCOPED_TRACE(c.name);
        // Empty for each part, so glyphs shared with the part before can only have come through
        // what the thread keeps, not through this variable.
        std::optional<text_block::Laid> kept;
        const text_block::Laid laid = text_block::lay(c.rect, text, c.style, 0, true, c.align, c.dir);
        EXPECT_EQ(keptShapingPicture([&](QPainter& p) {
                      text_block::paintKept(p, kept, c.rect, text, c.style, 0, true, c.align, c.dir,
                                            std::nullopt);
                  }),
                  keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); }));
        ASSERT_TRUE(kept && kept->shaped);
        // Compares pointers, not contents: equal means the very same shaped lines, not lines
        // shaped again to the same result.
        EXPECT_EQ(kept->shaped == before, c.shared);
        // By now kept is filled, so this second call covers the path on which the part already has
        // its own layout.
        EXPECT_EQ(keptShapingPicture([&](QPainter& p) {
                      text_block::paintKept(p, kept, c.rect, text, c.style, 0, true, c.align, c.dir,
                                            std::nullopt);
                  }),
                  keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); }))
            << "drawn again from what the part kept";
        before = kept->shaped;
    }
}

TEST(KeptShaping, ALineTheBreakingShapedIsDrawnFromItsGlyphs) {
    struct Case {
        const char* name;
        QString text;
        QRectF rect;
        int maxLines;
        bool kept;  // whether the breaking's glyphs serve the drawing
    };
    const QRectF wide(8.5, 4, 340, 40);
    // The breaking's glyphs serve when the text stays whole on one line. Splitting, cutting,
    // spaces at the end, a line break or a tab each make the drawn line something other than the
    // text that was shaped, and shaped stays empty until the first draw.
    const Case cases[] = {
        {"latin on one line", QStringLiteral("Omar Haddad · 12 visits · due 45,000"), wide, 0, true},
        {"arabic on one line", kKeptShapingTexts[1].text, wide, 0, true},
        {"mixed, at most one line", kKeptShapingTexts[2].text, wide, 1, true},
        {"broken into lines", kKeptShapingTexts[0].text, QRectF(10, 3, 120, 84), 0, false},
        {"cut on its one line", kKeptShapingTexts[0].text, QRectF(10, 3, 120, 20), 1, false},
        {"spaces at the end", kKeptShapingTexts[3].text, wide, 0, false},
        {"a line break", kKeptShapingTexts[4].text, wide, 0, false},
        {"a tab", QStringLiteral("code\t12"), wide, 0, false},
    };
    const TextStyle style = T::reg(12.5);
    for (const Case& c : cases)
        for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(std::string(c.name) + (dir == Qt::RightToLeft ? ", rtl" : ", ltr"));
            const Qt::Alignment align = Qt::AlignTrailing | Qt::AlignVCenter;
            const text_block::Laid laid =
                text_block::lay(c.rect, c.text, style, c.maxLines, true, align, dir);
            // Has to be checked before the draw, because drawing fills shaped in the cases where
            // the breaking left it empty.
            EXPECT_EQ(bool(laid.shaped), c.kept);
            const auto before = laid.shaped;
            EXPECT_EQ(keptShapingPicture([&](QPainter& p) { text_block::draw(p, laid); }),
                      keptShapingPicture([&](QPainter& p) { keptShapingReference(p, laid); }));
            // The same pointer after the draw shows that the glyphs were used as they were. The
            // other cases get theirs during the draw, so there is nothing to compare.
            if (c.kept) EXPECT_EQ(laid.shaped, before) << "drawn without shaping again";
        }
}

TEST(KeptShaping, ATextOfKnownWidthIsLaidAndDrawnAsTheTextIs) {
    const TextStyle style = T::semi(14);
    for (const KeptShapingText& t : kKeptShapingTexts) {
        const double natural = text_block::naturalWidth(t.text, style);
        // Zero, the exact natural width and one unit more are the edges of the one-line rule
        // below; 120 and 340 are ordinary narrow and wide boxes.
        for (const double width : {0.0, natural, natural + 1, 120.0, 340.0})
            for (const int maxLines : {0, 1})
                for (const bool wrap : {true, false})
                    for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
                        SCOPED_TRACE(std::string(t.name) + ", width " + std::to_string(width) + ", lines " +
                                     std::to_string(maxLines) + (wrap ? ", wraps" : "") +
                                     (dir == Qt::RightToLeft ? ", rtl" : ", ltr"));
                        const QRectF box(6, 4.5, width, 40);
                        const Qt::Alignment align = Qt::AlignHCenter | Qt::AlignVCenter;
                        const text_block::Laid plain =
                            text_block::lay(box, t.text, style, maxLines, wrap, align, dir);
                        // The same call as above with the natural width added. Knowing it may
                        // spare the breaking but must not change the lines, and the drawing is
                        // held against the layout made without it.
                        const text_block::Laid laid =
                            text_block::lay(box, t.text, style, maxLines, wrap, align, dir, natural);
                        EXPECT_EQ(laid.lines, plain.lines);
                        // Standing on one line as it is, it was not broken: no breaking shaped it.
                        const bool unbroken =
                            ShapedLine::drawnAsItStands(t.text) && (width == 0 || width >= natural + 1);
                        // Checked in one direction only: a text that had to be broken may or may
                        // not have glyphs. An exact fit does not count as unbroken: with a natural
                        // width of 80, a box of 81 qualifies and a box of 80 does not.
                        if (unbroken) EXPECT_FALSE(laid.shaped);
                        EXPECT_EQ(keptShapingPicture([&](QPainter& p) { text_block::draw(p, laid); }),
                                  keptShapingPicture([&](QPainter& p) { keptShapingReference(p, plain); }));
                    }
    }
    // Not known, it is laid as any text.
    const text_block::Laid unknown =
        text_block::lay(QRectF(0, 0, 340, 30), kKeptShapingTexts[1].text, style, 0, true, Qt::AlignLeading,
                        Qt::RightToLeft, std::nullopt);
    // Relies on a text that stays whole on one line at 340 wide, since a text split by the
    // breaking would leave shaped empty here.
    EXPECT_TRUE(unknown.shaped) << "laid by breaking it";
}
