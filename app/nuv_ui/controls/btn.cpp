/*
 * Draws a button by hand: background, highlight, then a centred group of icon and label. Setters
 * store the state and ask for a new layout or a repaint, and colours are resolved while painting,
 * from an explicit override or else from the kind. Whether the button is enabled follows from its
 * action, which setOnPressed installs. The label's natural width and its finished layout are kept
 * between paints, so a repaint with unchanged text, font and geometry does not measure again.
 */
#include "nuv_ui/controls/btn.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "nuv_ui/cards/shape_pieces.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/on_deep.h"

namespace {
constexpr double kPadX = 14, kPadY = 8, kIcon = 18, kBtnGap = 6, kRadius = 12;
constexpr int kMinW = 40, kMinH = 38;

// Key: the radius, the fill.
void btnDraw(QPainter& p, const QRectF& r, const ShapeKey& k, int) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(r, k.real(0), k.real(0));
    p.fillPath(path, k.color(1));
    p.restore();
}
}  // namespace

Btn::Btn(QString label, BtnKind kind, QWidget* parent)
    : KitTap(parent), label_(std::move(label)), kind_(kind) {
    setAccessibleName(label_);
    setFullWidth(false);
    // Stays disabled until setOnPressed supplies an action.
    setEnabled(false);
}

void Btn::setOnPressed(std::function<void()> action) {
    setOnTap(std::move(action));
    // Asked after setOnTap so that the new action counts; an action installed another way would
    // leave the enabled state as it was.
    setEnabled(tappable());
}

void Btn::setLabel(const QString& label) {
    label_ = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void Btn::setIcon(std::optional<int> codePoint) {
    icon_ = codePoint;
    updateGeometry();
    update();
}

void Btn::setKind(BtnKind kind) {
    kind_ = kind;
    // The kind can change the size as well as the colours: ghost defaults to a font size of 13,
    // the others to 14.
    updateGeometry();
    update();
}

void Btn::setHeight(std::optional<double> height) {
    height_ = height;
    if (height)
        setFixedHeight(qRound(*height));
    else {
        // setFixedHeight pins both the minimum and the maximum, so both have to be released before
        // a layout can choose the height again.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

void Btn::setFontSize(std::optional<double> size) {
    fontSize_ = size;
    updateGeometry();
    update();
}

void Btn::setTextColor(std::optional<QColor> color) {
    textColor_ = color;
    update();
}

void Btn::setFill(std::optional<QColor> color) {
    fill_ = color;
    update();
}

void Btn::setFullWidth(bool on) {
    fullWidth_ = on;
    setSizePolicy(on ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  height_ ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    updateGeometry();
}

double Btn::fontSize() const {
    return fontSize_.value_or(kind_ == BtnKind::ghost ? 13 : 14);
}

namespace {
std::pair<QColor, QColor> kindColors(BtnKind kind, bool onDeep) {
    switch (kind) {
        case BtnKind::primary:
            return {C::accent(), C::onAccent()};
        case BtnKind::ghost:
            return onDeep ? std::pair{C::onDeepFill(), C::onDeep()} : std::pair{C::accentSoft(), C::accent()};
        case BtnKind::success:
            return {argb(0xFF1B865B), QColor(Qt::white)};
        case BtnKind::danger:
            return {C::dangerSoft(), C::danger()};
        case BtnKind::plain:
            return {QColor(Qt::transparent), C::danger()};
    }
    return {C::accent(), C::onAccent()};
}
}  // namespace

QColor Btn::fillColor() const {
    QColor c = fill_.value_or(kindColors(kind_, OnDeep::of(this)).first);
    if (!tappable()) c.setAlphaF(0.5);
    return c;
}

QColor Btn::contentColor() const {
    QColor c = textColor_.value_or(kindColors(kind_, OnDeep::of(this)).second);
    if (!tappable()) c.setAlphaF(0.6);
    return c;
}

QSize Btn::sizeHint() const {
    double w = 2 * kPadX, h = kIcon;
    if (icon_) w += kIcon + (label_.isEmpty() ? 0 : kBtnGap);
    if (!label_.isEmpty()) {
        const TextStyle st = T::semi(fontSize());
        // Allows 2 units beyond the natural width, while paintEvent asks for 1, so rounding does
        // not squeeze the label. An icon with a label of 50 gives 28 + 18 + 6 + 52 = 104.
        w += text_block::naturalWidth(label_, st) + 2;
        // One line high: its width is not needed, nor its shaping.
        h = std::max(h, std::ceil(QFontMetricsF(st.font()).height()));
    }
    // With a font height of 17 the icon's 18 wins and padding makes it 34, which the minimum
    // raises to 38. A set height replaces all of this.
    return QSize(std::max(kMinW, qCeil(w)),
                 height_ ? qRound(*height_) : std::max(kMinH, qCeil(h + 2 * kPadY)));
}

// The label does not count here, so a layout may make the button narrower than its text;
// paintEvent then cuts the text box to the room left.
QSize Btn::minimumSizeHint() const {
    return QSize(kMinW, height_ ? qRound(*height_) : kMinH);
}

QPainterPath Btn::shape() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    return path;
}

ShapeLook Btn::chrome() const {
    const QColor fill = fillColor();
    ShapeLook look{btnDraw, 1, 1, {}, {}, fill.alpha() == 255 || fill.alpha() == 0};
    // The order is a contract with btnDraw, which reads the radius at index 0 and the fill at
    // index 1.
    look.key.add(kRadius).add(fill);
    // One unit more than the radius, 13 for 12, so the margins take in the whole rounded corner.
    const int bend = int(std::ceil(kRadius)) + 1;
    look.bend = QMargins(bend, bend, bend, bend);
    return look;
}

void Btn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    shape_pieces::paint(p, rect(), chrome());
    paintHighlight(p);
    const QColor fg = contentColor();
    const TextStyle st = T::semi(fontSize(), fg);
    const QRectF inner = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    double textW = 0;
    if (!label_.isEmpty()) {
        const QFont font = st.font();
        // Measures again only when the text or the font differs; a change of colour alone keeps
        // the stored width.
        if (measured_ != label_ || measuredFont_ != font) {
            natural_ = text_block::naturalWidth(label_, st);
            measured_ = label_;
            measuredFont_ = font;
        }
        textW = std::min(natural_ + 1, inner.width() - (icon_ ? kIcon + kBtnGap : 0));
    }
    const double total = (icon_ ? kIcon + (label_.isEmpty() ? 0 : kBtnGap) : 0) + textW;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Centres the group, or starts it at the inner edge when it does not fit. A button 120 wide
    // has 92 inside, so a group of 75 starts at 14 + 8.5 = 22.5.
    double x = inner.left() + std::max(0.0, (inner.width() - total) / 2);
    // The row reads from the start side: in right to left the icon stands at the right.
    auto place = [&](double w) {
        // x advances as if reading left to right, and right to left reflects the box about the
        // middle of the inner area: an icon of 18 at 22.5 in that 120 wide button lands at 79.5.
        QRectF r(rtl ? inner.left() + inner.right() - x - w : x, inner.top(), w, inner.height());
        x += w;
        return r;
    };
    if (icon_) {
        glyph::paint(p, place(kIcon), *icon_, kIcon, fg);
        if (!label_.isEmpty()) x += kBtnGap;
    }
    if (!label_.isEmpty()) {
        const QRectF box = place(textW);
        constexpr Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
        // Reuses the stored layout while the box, text, style and direction still match. The
        // natural width handed over is current, because the check above ran earlier in this same
        // paint.
        if (!laid_ || !laid_->of(box, label_, st, 2, true, centred, layoutDirection()))
            laid_ = text_block::lay(box, label_, st, 2, true, centred, layoutDirection(), natural_);
        text_block::draw(p, *laid_);
    }
}
