/*
 * Draws the background shapes of cards, buttons, fields and bars twice over the same gradient,
 * once with plain painter calls and once through shape_pieces, and demands equal pixels. A
 * widget's chrome() describes its shape; laid() paints that description directly, drawnPlainly()
 * makes the reference, and painted() grabs the real widget inside a window. The pieces are kept
 * between calls in a store shared by the process, so some tests lay the same shape twice to cover
 * both the first drawing and the reuse. The last two tests cover the store itself: its size bound,
 * and a change of palette.
 */
#include "nuv_ui/cards/shape_pieces.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <memory>
#include <string>

#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/card_shadow.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/field_look.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/on_deep.h"
#include "nuv_ui/theme_guard.h"

namespace {

// Where the shape is laid on its backdrop: an odd whole offset, as a widget inside a window is.
const QPoint kAt(7, 5);

// A window's worth of changing colour under the shape, so that a blend that differs shows.
void paintBackdrop(QPainter& p, QSizeF size) {
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0xFF2A6F97));
    g.setColorAt(0.5, QColor(0xFFF4E3C1));
    g.setColorAt(1, QColor(0xFF3C1E4A));
    p.fillRect(QRectF(QPointF(0, 0), size), g);
}

QSize backdropSize(QSize shape) {
    // Leaves the same offset free on all sides: a card of 420 by 260 stands on a backdrop of 434
    // by 270.
    return shape + QSize(2 * kAt.x(), 2 * kAt.y());
}

QImage backdrop(QSize shape, double dpr) {
    QImage out(backdropSize(shape) * dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    QPainter p(&out);
    // The gradient is laid out in logical units, so it has the same course at a ratio of 1 and of
    // 2.
    paintBackdrop(p, backdropSize(shape));
    return out;
}

// The window the shape stands in, as a widget's paint lands on its parent's.
class Backdrop : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintBackdrop(p, size());
    }
};

// The widget's own paint, standing in a window; a field's editor is left out.
QImage painted(QWidget& w) {
    Backdrop window;
    window.resize(backdropSize(w.size()));
    // Changing the parent resets the position to 0,0 and hides the widget, so the move and the
    // show have to come after it.
    w.setParent(&window);
    w.move(kAt);
    w.show();
    // Both pictures must share this format, since the comparison reads their rows as raw 32-bit
    // pixels.
    const QImage out = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Must happen before the window goes out of scope: a widget deletes its children, and this one
    // still belongs to the caller, often as a local on the stack.
    w.setParent(nullptr);
    return out;
}

// A widget's chrome laid by the kept pieces straight on a picture of that pixel ratio, inside the
// widget's rectangle as its paint is.
QImage laid(const ShapeLook& look, QSize size, double dpr) {
    QImage out = backdrop(size, dpr);
    QPainter p(&out);
    // The clip is given in the moved coordinates, so it has to follow the translation. It cuts off
    // any shadow that falls outside the widget, as happens when a widget paints itself.
    p.translate(kAt);
    p.setClipRect(QRect(QPoint(0, 0), size));
    p.setRenderHint(QPainter::Antialiasing);
    shape_pieces::paint(p, QRect(QPoint(0, 0), size), look);
    return out;
}

// The paint as it was before the shapes were kept: its painter calls, on the same backdrop, inside the
// widget's rectangle as its paint is.
template <typename Draw>
QImage drawnPlainly(QSize size, double dpr, Draw draw) {
    // The setup matches laid() step for step; a change to one has to be made in the other, or
    // every comparison fails for a reason that has nothing to do with the shapes.
    QImage out = backdrop(size, dpr);
    QPainter p(&out);
    p.translate(kAt);
    p.setClipRect(QRect(QPoint(0, 0), size));
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return out;
}

struct Difference {
    int worst = 0;
    int pixels = 0;
};

// Both pictures must have the same size and 32-bit pixels: the rows of the second are read with
// the bounds of the first.
Difference differenceOf(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int most =
                std::max({std::abs(qAlpha(ra[x]) - qAlpha(rb[x])), std::abs(qRed(ra[x]) - qRed(rb[x])),
                          std::abs(qGreen(ra[x]) - qGreen(rb[x])), std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
            d.worst = std::max(d.worst, most);
            // Adds one for a pixel that differs in any channel, however many channels do.
            d.pixels += most > 0;
        }
    }
    return d;
}

// Every pixel as it was: the pieces blend as the plain drawing did, layer by layer.
void expectSamePixels(const QImage& plain, const QImage& kept, const char* how) {
    SCOPED_TRACE(how);
    // Stops this helper before the pixel loop would read past the smaller picture. It does not
    // stop the calling test, which goes on with its next case.
    ASSERT_EQ(plain.size(), kept.size());
    const Difference d = differenceOf(plain, kept);
    EXPECT_EQ(d.worst, 0) << d.pixels << " pixels differ";
}

// The reference for a card: shadows first, then the fill, then the border on top. It expects a
// painter with antialiasing already on.
void cardPlainly(QPainter& p, const QRectF& r, const CoatCardOptions& o, const QColor& fill,
                 const QColor& border) {
    const QRectF s = r.marginsRemoved(QMarginsF(o.margin));
    if (o.shadow)
        for (const BoxShadow& sh : card_shadow::card())
            card_shadow::paint(p, s, o.radius, sh, fill.alpha() == 255);
    QPainterPath path;
    path.addRoundedRect(s, o.radius, o.radius);
    p.fillPath(path, fill);
    if (o.borderWidth > 0) {
        // A pen is centred on its line, so the line is moved in by half the border and the radius
        // reduced as much. With a border of 1.5 and a radius of 10, h is 0.75 and the inner radius
        // 9.25, and the outer edge of the stroke meets the edge of the fill.
        const double h = o.borderWidth / 2;
        p.setPen(QPen(border, o.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(s.adjusted(h, h, -h, -h), o.radius - h, o.radius - h);
    }
}

struct CardCase {
    const char* name;
    QSize size;
    double radius;
    double borderWidth;
    // Left empty, the card uses its default fill from the palette.
    std::optional<QColor> fill;
    bool shadow;
    QMargins margin;
};

// Covers shapes with and without straight sides, down to a few pixels. The see-through fills are
// made with fromRgba because the QColor constructor that takes a plain number ignores its alpha.
// With margins, the surface is smaller than the size given: 300 by 140 less 6, 2, 6 and 14 is 288
// by 124.
const CardCase kCardCases[] = {
    {"an open card", QSize(420, 260), 18, 1, std::nullopt, true, {}},
    {"a card with room for its shadow", QSize(300, 140), 18, 1, std::nullopt, true, QMargins(6, 2, 6, 14)},
    {"wider than tall, low for its shadow", QSize(301, 47), 14, 1, std::nullopt, true, {}},
    {"taller than wide", QSize(57, 213), 10, 1, std::nullopt, true, {}},
    {"square corners", QSize(120, 90), 0, 1, std::nullopt, true, {}},
    {"corners of six, a thick border", QSize(97, 61), 6, 2, std::nullopt, false, {}},
    {"corners half the height", QSize(160, 36), 18, 1, std::nullopt, false, {}},
    {"a border of one and a half", QSize(133, 77), 10, 1.5, QColor(0xFFFDF6E3), true, {}},
    {"no border", QSize(150, 100), 10, 0, std::nullopt, true, {}},
    {"an outlined box, nothing inside", QSize(211, 45), 10, 1, QColor(Qt::transparent), false, {}},
    {"a see-through fill over its shadow", QSize(180, 120), 18, 1, QColor::fromRgba(0x80FFFFFF), true, {}},
    {"a see-through outlined box", QSize(90, 40), 10, 1, QColor::fromRgba(0x40123456), false, {}},
    {"odd and small", QSize(9, 7), 6, 1, std::nullopt, true, {}},
    {"tiny", QSize(2, 3), 10, 1, std::nullopt, false, {}},
    {"a folded card, too low for a straight side", QSize(696, 50), 18, 1, std::nullopt, true, {}},
    {"corners past half the box, shadowed", QSize(60, 44), 30, 1, std::nullopt, true, {}},
    {"a disc of a card", QSize(100, 100), 50, 1, std::nullopt, true, {}},
    {"corners of half the side, no straight side", QSize(316, 316), 156, 1, std::nullopt, true, {}},
};

CoatCardOptions optionsOf(const CardCase& c) {
    CoatCardOptions o;
    o.radius = c.radius;
    o.borderWidth = c.borderWidth;
    o.fill = c.fill;
    o.shadow = c.shadow;
    o.margin = c.margin;
    return o;
}

}  // namespace

TEST(ShapePieces, ACardPaintsWhatItsPainterCallsDrew) {
    for (const CardCase& c : kCardCases) {
        for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
            // The card has no child, so its paint consists of the chrome alone and can be compared
            // with the plain drawing.
            CoatCard card(nullptr, optionsOf(c));
            card.setLayoutDirection(dir);
            card.resize(c.size);
            for (const double dpr : {1.0, 2.0}) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpr) +
                             (dir == Qt::RightToLeft ? " right to left" : ""));
                const QImage plain = drawnPlainly(c.size, dpr, [&](QPainter& p, const QRectF& r) {
                    cardPlainly(p, r, card.options(), card.fillColor(), card.borderColor());
                });
                expectSamePixels(plain, laid(card.chrome(), c.size, dpr), "laid");
                // The same call again: by now the pieces are kept, and a fault in storing or
                // placing them would show only here.
                expectSamePixels(plain, laid(card.chrome(), c.size, dpr), "laid again from what it kept");
                // A grab takes its ratio from the widget and not from this loop, so it is compared
                // only with the plain drawing at 1.
                if (dpr == 1) expectSamePixels(plain, painted(card), "painted in a window");
            }
        }
    }
}

namespace {

struct RoundCase {
    const char* name;
    int diameter;
    bool onDeep;
};

const RoundCase kRoundCases[] = {
    {"the usual button", 38, false},
    {"a small odd one", 23, false},
    {"a large one", 64, false},
    {"on a deep band, see-through", 38, true},
};

}  // namespace

TEST(ShapePieces, ARoundButtonPaintsWhatItsPainterCallsDrew) {
    for (const RoundCase& c : kRoundCases) {
        // Both possible parents are locals declared before the button, which is made with new and
        // deleted by whichever one holds it.
        OnDeep band;
        QWidget plain;
        auto* btn = new RoundBtn(
            glyph::kTick, [] {}, c.diameter, 20, c.onDeep ? &band : &plain);
        for (const double dpr : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpr));
            const QSize size = btn->size();
            const QImage drawn = drawnPlainly(size, dpr, [&](QPainter& p, const QRectF& r) {
                QPainterPath path;
                path.addEllipse(r);
                p.fillPath(path, btn->fillColor());
            });
            // Only the chrome is compared, as the button's own paint also holds its tick, which
            // the plain drawing leaves out.
            expectSamePixels(drawn, laid(btn->chrome(), size, dpr), "laid");
            expectSamePixels(drawn, laid(btn->chrome(), size, dpr), "laid again from what it kept");
        }
    }
}

namespace {

struct BtnCase {
    const char* name;
    BtnKind kind;
    QSize size;
    bool enabled;
};

// The corners have a radius of 12, so a height of 22 is less than the two of them together, 24,
// and no straight side is left. The last case is smaller than one corner.
const BtnCase kBtnCases[] = {
    {"a primary button", BtnKind::primary, QSize(120, 38), true},
    {"a ghost button, wide", BtnKind::ghost, QSize(331, 44), true},
    {"a short one, all corner", BtnKind::success, QSize(40, 22), true},
    {"a plain one, nothing behind", BtnKind::plain, QSize(90, 38), true},
    {"a disabled one, see-through", BtnKind::primary, QSize(120, 38), false},
    {"tiny", BtnKind::danger, QSize(3, 5), true},
};

}  // namespace

TEST(ShapePieces, AButtonsFillIsWhatItsPainterCallsDrew) {
    for (const BtnCase& c : kBtnCases) {
        // An empty label leaves only the fill to paint, which is what makes the grab in a window
        // comparable.
        Btn btn(QString(), c.kind);
        // A button counts as enabled once it has an action; the disabled case simply gets none.
        if (c.enabled) btn.setOnPressed([] {});
        btn.resize(c.size);
        for (const double dpr : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpr));
            const QImage plain = drawnPlainly(c.size, dpr, [&](QPainter& p, const QRectF& r) {
                QPainterPath path;
                path.addRoundedRect(r, 12, 12);
                p.fillPath(path, btn.fillColor());
            });
            expectSamePixels(plain, laid(btn.chrome(), c.size, dpr), "laid");
            if (dpr == 1) expectSamePixels(plain, painted(btn), "painted in a window");
        }
    }
}

TEST(ShapePieces, AFieldsFrameIsWhatItsPainterCallsDrew) {
    const FieldLook look = FieldLook::current();
    struct Case {
        const char* name;
        QSize size;
        bool enabled;
    };
    const Case cases[] = {
        {"a one-line field", QSize(240, 40), true},
        {"a disabled field", QSize(240, 40), false},
        {"a tall area", QSize(311, 133), true},
        {"narrow", QSize(13, 40), true},
    };
    for (const Case& c : cases) {
        Field field;
        field.setEnabled(c.enabled);
        field.resize(c.size);
        const double w = look.borderWidth;
        for (const double dpr : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpr));
            const QImage plain = drawnPlainly(c.size, dpr, [&](QPainter& p, const QRectF& r) {
                // Fill and outline come from one call with both pen and brush set. The rectangle
                // is moved in by half the border so that the stroke ends at the widget's edge;
                // filling and stroking separately could blend differently along the curve.
                p.setPen(QPen(c.enabled ? look.border : look.borderDisabled, w));
                p.setBrush(look.fill);
                p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), look.radius, look.radius);
            });
            expectSamePixels(plain, laid(field.chrome(), c.size, dpr), "laid");
        }
    }
}

TEST(ShapePieces, ABottomBarPaintsWhatItsPainterCallsDrew) {
    // The first three leave 77, 134 and 11 rows below the room for the shadow. The last is lower
    // than that room, so its inner rectangle gets a height of 5 - 9 = -4, and the pieces must
    // match whatever the plain calls make of it.
    const QSize sizes[] = {QSize(720, 86), QSize(1101, 143), QSize(33, 20), QSize(12, 5)};
    for (const QSize size : sizes) {
        BottomBar bar(nullptr, QMargins(16, 10, 16, 10));
        bar.resize(size);
        for (const double dpr : {1.0, 2.0}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " at " +
                         std::to_string(dpr));
            const QImage plain = drawnPlainly(size, dpr, [](QPainter& p, const QRectF& r) {
                // The shadow thrown 3 up with a blur of 12 into the room of 9 above the bar.
                const QRectF inside = r.adjusted(0, 9, 0, 0);
                // The radius is 0 as the bar has square corners, and the final true says that an
                // opaque fill follows.
                card_shadow::paint(p, inside, 0, BoxShadow{0x1A0B2A26, 0, -3, 12, 0}, true);
                p.fillRect(inside, C::coat());
            });
            expectSamePixels(plain, laid(bar.chrome(), size, dpr), "laid");
            expectSamePixels(plain, laid(bar.chrome(), size, dpr), "laid again from what it kept");
            if (dpr == 1) expectSamePixels(plain, painted(bar), "painted in a window");
        }
    }
}

TEST(ShapePieces, APressedCardKeepsItsHighlightUnderTheBorder) {
    CoatCard card(nullptr, {}, [] {});
    card.resize(200, 120);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 60), QPointF(100, 60), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The press is sent straight to the card with no release after it, so the card is still
    // pressed when it is painted below.
    QApplication::sendEvent(&card, &press);
    ASSERT_TRUE(card.pressed());
    const QImage plain = drawnPlainly(card.size(), 1, [&](QPainter& p, const QRectF& r) {
        const CoatCardOptions& o = card.options();
        // Passing true relies on the default fill being opaque.
        for (const BoxShadow& sh : card_shadow::card()) card_shadow::paint(p, r, o.radius, sh, true);
        QPainterPath path;
        path.addRoundedRect(r, o.radius, o.radius);
        p.fillPath(path, card.fillColor());
        QColor ink = C::ink();
        ink.setAlphaF(0.12);
        // The highlight is a second fill at 12 % over the same path. It has to come before the
        // border: drawn after it, it would tint the line as well.
        p.fillPath(path, ink);
        const double h = o.borderWidth / 2;
        p.setPen(QPen(card.borderColor(), o.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(h, h, -h, -h), o.radius - h, o.radius - h);
    });
    expectSamePixels(plain, painted(card), "painted in a window");
}

TEST(ShapePieces, KeepsNoMoreThanItsBoundAndRedrawsWhatItLetGo) {
    // A disc has no straight side: each diameter is a picture of its own, up to a couple of megabytes.
    QWidget holder;
    const auto expectLikePlain = [](RoundBtn& btn) {
        const QImage plain = drawnPlainly(btn.size(), 1, [&](QPainter& p, const QRectF& r) {
            QPainterPath path;
            path.addEllipse(r);
            p.fillPath(path, btn.fillColor());
        });
        expectSamePixels(plain, laid(btn.chrome(), btn.size(), 1), "laid");
    };
    std::size_t most = 0;
    // At four bytes a pixel, a full picture of a disc takes 360,000 bytes at 300 and 1,960,000 at
    // 700. The 17 diameters add up to about 18 million, which puts steady pressure on the store.
    for (int diameter = 300; diameter <= 700; diameter += 25) {
        SCOPED_TRACE(diameter);
        RoundBtn btn(glyph::kTick, {}, diameter, 20, &holder);
        expectLikePlain(btn);
        // Checked after every button, since the bound must hold at each step and not just at the
        // end.
        EXPECT_LE(shape_pieces::keptBytes(), shape_pieces::kMostKeptBytes);
        most = std::max(most, shape_pieces::keptBytes());
    }
    // Without this, a store that kept nothing, or a bound far above what was drawn, would pass the
    // check in the loop without testing it.
    EXPECT_GT(most, shape_pieces::kMostKeptBytes / 2) << "the pictures filled the bound";
    // The first was let go to make room; drawn again it is still right.
    RoundBtn first(glyph::kTick, {}, 300, 20, &holder);
    expectLikePlain(first);
}

TEST(ShapePieces, AnotherPaletteIsNotServedTheLastOnesPieces) {
    ThemeGuard guard;
    // One card of fixed size serves every palette, so only the colours can tell its pieces apart.
    // Pieces looked up by shape alone would come back in the colours of the palette before.
    CoatCard card(nullptr);
    card.resize(260, 140);
    for (const NuvPalette* palette : NuvTheme::all()) {
        SCOPED_TRACE(palette->id.toStdString());
        NuvTheme::use(*palette);
        const QImage plain = drawnPlainly(card.size(), 1, [&](QPainter& p, const QRectF& r) {
            // The colours come from the palette and not from the card's getters, so a card that
            // held on to old colours would fail as well.
            cardPlainly(p, r, card.options(), C::coat(), C::line());
        });
        expectSamePixels(plain, painted(card), "painted in a window");
    }
}
