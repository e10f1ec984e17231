/*
 * Builds the tile's content as a column handed to the base card, then lays a count badge over it
 * as a direct child outside any layout. The badge therefore has to be placed by hand: badgeRect()
 * computes its box, and both a resize and a change of layout direction apply it. A count of zero
 * or less creates no badge, and badge_ stays null.
 */
#include "nuv_ui/cards/square_tile.h"

#include <QEvent>
#include <QVBoxLayout>

#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/controls/count_pill.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"

namespace {

TextStyle badgeStyle() {
    return T::bold(12, QColor(Qt::white));
}

QWidget* squareColumn(int icon, int cat, const QString& label, const SquareTileOptions& o) {
    auto* col = new QWidget;
    // The card pads 14 above and 14 below, so a tile height of 100 leaves 72 here; the default
    // height of 0 is clamped to 0.
    col->setMinimumHeight(std::max(0, qRound(o.height - 28)));
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    const double tile = o.compact ? 40 : 44;
    auto* ic = new CatIcon(icon, cat, tile, 13, o.compact ? 22 : 24, false, col);
    // The function captures the flag by value, because the options it comes from are only a
    // reference here.
    auto* name = new KitText(
        label, [c = o.compact] { return T::semi(c ? 13 : 15); }, col);
    name->setObjectName(QStringLiteral("squareLabel"));
    name->setMaxLines(2);
    if (o.compact) {
        name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        box->addStretch();
        box->addWidget(ic, 0, Qt::AlignHCenter);
        box->addSpacing(8);
        box->addWidget(name);
        box->addStretch();
    } else {
        box->addWidget(ic, 0, Qt::AlignLeading);
        box->addSpacing(8);
        box->addStretch();
        box->addWidget(name);
    }
    return col;
}

QString semantics(const QString& label, int count) {
    return count < 1 ? label : label + QStringLiteral(": ") + QString::number(count);
}

}  // namespace

SquareTile::SquareTile(int icon, int cat, const QString& label, SquareTileOptions o,
                       std::function<void()> onTap, QWidget* parent)
    : CoatCard(squareColumn(icon, cat, label, o),
               CoatCardOptions{
                   {14, 14, 14, 14}, std::nullopt, std::nullopt, 1, 18, {}, true, semantics(label, o.count)},
               std::move(onTap), parent),
      cat_(cat),
      o_(o) {
    if (o_.count <= 0) return;
    // The badge stands above the content, in the top-end corner.
    badge_ = new CountPill(
        QString::number(o_.count), 24, 7, badgeStyle,
        [this] { return o_.badgeColor.value_or(PicColors::of(cat_)); }, this);
    badge_->setObjectName(QStringLiteral("squareBadge"));
    badge_->raise();
}

// For a tile 120 wide the content runs from 14 to 106, so a pill of 30 starts at 76, or at 14 in a
// right-to-left layout. The count test matches the constructor's, so badge_ is set past it.
QRectF SquareTile::badgeRect() const {
    if (o_.count <= 0) return {};
    const double w = badge_->pillWidth();
    const QRectF content = QRectF(rect()).adjusted(14, 14, -14, -14);
    const double x = layoutDirection() == Qt::RightToLeft ? content.left() : content.right() - w;
    return {x, content.top(), w, 24};
}

void SquareTile::resizeEvent(QResizeEvent* e) {
    CoatCard::resizeEvent(e);
    if (badge_) badge_->setGeometry(badgeRect().toAlignedRect());
}

bool SquareTile::event(QEvent* e) {
    // A change of direction need not resize the tile, so the badge is moved to the other corner
    // here.
    if (e->type() == QEvent::LayoutDirectionChange && badge_)
        badge_->setGeometry(badgeRect().toAlignedRect());
    return CoatCard::event(e);
}
