/*
 * Builds a service tile as a card with a picture, name and price, and lays a count badge and a
 * minus button over its end corners while the count is above zero. build() composes the card from
 * the stored arguments. The badge and the button are children of the card but in no layout, so
 * placeCorners() positions them by hand after a build, a resize or a change of layout direction.
 * The picture comes from one maker shared by all tiles, with a drawn default when none is
 * installed.
 */
#include "ui/parts/service_square.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/text/format.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/controls/count_pill.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"

namespace {

constexpr int kPad = 12;
constexpr int kCorner = 10;  // badge and minus button from the card's edges

// A function-local static is constructed on first use, so a maker can be installed even while
// other static objects are being initialised.
ServiceSquare::AvatarMaker& avatarMaker() {
    static ServiceSquare::AvatarMaker maker;
    return maker;
}

// A service without a picture: the default glyph on category 0's tint, in a rounded square.
class DefaultServicePicture : public KitWidget {
  public:
    DefaultServicePicture(const QString& label, double size) : size_(size) {
        setObjectName(QStringLiteral("servicePicture"));
        setAccessibleName(label);
        setFixedSize(qRound(size), qRound(size));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Corner and glyph scale with the picture: at size 50 the radius is 15 and the glyph 29.
        p.fillPath(roundPath(rect(), 0.3 * size_), PicColors::soft(0));
        glyph::paint(p, rect(), ServiceSquare::kDefaultGlyph, 0.58 * size_, PicColors::of(0));
    }

  private:
    double size_;
};

// The round minus button of a chosen tile: card fill, toned ring, accent glyph.
class MinusButton : public KitTap {
  public:
    explicit MinusButton(std::function<void()> onTap, QWidget* parent) : KitTap(parent) {
        setFixedSize(32, 32);
        setOnTap(std::move(onTap));
    }

  protected:
    QPainterPath shape() const override {
        QPainterPath path;
        path.addEllipse(QRectF(rect()));
        return path;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape(), C::coat());
        paintHighlight(p);
        p.setPen(QPen(C::tone(0xFFCFE6E1), 1));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the half-pixel inset keeps the ring inside the button:
        // it runs from 0.5 to 31.5 and its stroke covers 0 to 32.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        glyph::paint(p, rect(), ServiceSquare::kMinusGlyph, 18, C::accent());
    }
};

QWidget* column(const ServiceSquareArgs& a, const QString& label, const QString& price) {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(ServiceSquare::makeAvatar(a.service.id, label, ServiceSquare::kAvatarSize), 0,
                   Qt::AlignLeading);
    box->addSpacing(8);
    auto* name = new KitText(
        label, [] { return T::semi(14); }, col);
    name->setObjectName(QStringLiteral("feeLabel"));
    name->setWrap(false);
    box->addWidget(name);
    // Takes up the spare height, which keeps the picture and name at the top and the price at the
    // bottom.
    box->addStretch(1);
    auto* amount = new KitText(
        price, [] { return T::semi(15); }, col);
    amount->setObjectName(QStringLiteral("feePrice"));
    amount->setWrap(false);
    amount->setLtr(true);
    box->addWidget(amount, 0, Qt::AlignLeading);
    return col;
}

CoatCardOptions squareLook(bool chosen, const QString& label, int count) {
    CoatCardOptions o;
    // Padding 12 inside a border of 1, or 11 inside the chosen border of 2: the border takes its
    // width from the inset, so the content stays 13 in from the edge either way.
    o.borderWidth = chosen ? 2 : 1;
    const int inset = (chosen ? kPad - 1 : kPad) + int(o.borderWidth);
    o.padding = {inset, inset, inset, inset};
    o.radius = 18;
    o.shadow = true;
    if (chosen) {
        o.border = C::accent();
        o.fill = C::tone(0xFFF4FBF9);
    }
    // For a count of 3 the name "X" becomes "X ×3", so the card's own accessible name carries the
    // count too.
    o.semanticLabel = chosen ? label + QStringLiteral(" ×") + QString::number(count) : label;
    return o;
}

}  // namespace

// Only swaps the function: a picture already made stays until its tile is built again.
void ServiceSquare::setAvatarMaker(AvatarMaker maker) {
    avatarMaker() = std::move(maker);
}

QWidget* ServiceSquare::makeAvatar(long long id, const QString& label, double size) {
    // An empty std::function throws when called, hence the test first.
    if (avatarMaker()) return avatarMaker()(id, label, size);
    return new DefaultServicePicture(label, size);
}

ServiceSquare::ServiceSquare(ServiceSquareArgs args, QWidget* parent)
    : BuiltWidget(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("fee-") + QString::number(args_.service.id));
    // args_ must be filled before this, since build() reads the service, the count and both
    // callbacks from it.
    rebuild();
}

QWidget* ServiceSquare::build() {
    const QString id = QString::number(args_.service.id);
    auto* card = new CoatCard(column(args_, label(), priceText()), squareLook(chosen(), label(), args_.count),
                              args_.onTap);
    card->setObjectName(QStringLiteral("feeCard-") + id);
    // Both belong to the card they were made with, so they are cleared before a new card may go
    // without them.
    badge_ = nullptr;
    minus_ = nullptr;
    if (chosen()) {
        badge_ = new CountPill(
            QStringLiteral("×") + QString::number(args_.count), 26, 8,
            [] { return T::bold(13, C::onAccent()); }, [] { return C::accent(); }, card);
        badge_->setObjectName(QStringLiteral("feeCount-") + id);
        minus_ = new MinusButton(args_.onMinus, card);
        minus_->setObjectName(QStringLiteral("feeMinus-") + id);
    }
    placeCorners();
    return card;
}

QString ServiceSquare::label() const {
    return args_.service.label();
}

QString ServiceSquare::priceText() const {
    return format::n0(args_.service.price);
}

// The positions come from the tile's own rect though the widgets are children of the card, so this
// relies on the card filling the tile.
void ServiceSquare::placeCorners() {
    // badge_ and minus_ are set and cleared together, so one test covers both.
    if (!badge_) return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect s = rect();
    // QRect::right() is left + width - 1, hence the + 1. In a tile 160 wide the 32-wide minus
    // button goes to 159 + 1 - 10 - 32 = 118, leaving 10 free at the right; right to left it goes
    // to 10.
    auto endX = [&](QWidget* w) { return rtl ? s.left() + kCorner : s.right() + 1 - kCorner - w->width(); };
    badge_->move(endX(badge_), s.top() + kCorner);
    minus_->move(endX(minus_), s.bottom() + 1 - kCorner - minus_->height());
    badge_->raise();
    minus_->raise();
}

void ServiceSquare::resizeEvent(QResizeEvent* e) {
    BuiltWidget::resizeEvent(e);
    placeCorners();
}

bool ServiceSquare::event(QEvent* e) {
    // A new direction need not change the size, so no resize event can be counted on to move the
    // corners.
    if (e->type() == QEvent::LayoutDirectionChange) placeCorners();
    return BuiltWidget::event(e);
}
