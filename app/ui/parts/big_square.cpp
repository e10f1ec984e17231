/*
 * Builds one action tile from its arguments, either as a row ending in a chevron or as a square
 * with a count badge. build() picks the form, and both forms put their content in a CoatCard that
 * gets the tap handler and the joined label. The badge is in no layout: it is a child of the card
 * laid over its corner, so placeBadge runs after a square is built and again at each resize.
 * badge_ is replaced at each build, because the old pill belongs to the old card.
 */
#include "ui/parts/big_square.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/count_pill.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "ui/parts/back_icon.h"

namespace {

// Leaves blank parts out, so no separator stands alone: title "A", an empty subtitle and a badge
// of 3 give "A، 3".
QString joinLabel(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept.append(p);
    return kept.join(QStringLiteral("، "));
}

KitText* text(const QString& s, KitText::Style style, int lines, Qt::Alignment align) {
    auto* t = new KitText(s, std::move(style));
    t->setMaxLines(lines);
    // Only a text limited to one line is kept from wrapping.
    t->setWrap(lines != 1);
    t->setAlignment(align);
    return t;
}

CoatCardOptions cardLook(QMargins padding, const QString& label) {
    CoatCardOptions o;
    o.padding = padding;
    o.radius = 22;
    o.borderWidth = 1;
    o.shadow = true;
    o.semanticLabel = label;
    return o;
}

}  // namespace

BigSquare::BigSquare(BigSquareArgs args, QWidget* parent) : BuiltWidget(parent), args_(std::move(args)) {
    rebuild();
}

BigSquare::Sizes BigSquare::sizesFor(double height) {
    // There are two steps and nothing between them: 128 gives the large set, 127 already the small
    // one.
    if (height >= 128) return {60, 32, 17};
    return {52, 28, 16};
}

QString BigSquare::label() const {
    QStringList parts{args_.title, args_.subtitle};
    // The row form draws no badge, so its count is not read out either.
    if (!args_.row && args_.badge > 0) parts.append(QString::number(args_.badge));
    return joinLabel(parts);
}

QColor BigSquare::badgeFill() const {
    return args_.badgeColor.value_or(Cat::of(args_.tone));
}

QWidget* BigSquare::build() {
    return args_.row ? buildRow() : buildSquare();
}

QWidget* BigSquare::buildRow() {
    // With no badge here, placeBadge returns at once when the row is resized.
    badge_ = nullptr;
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new CatIcon(args_.icon, args_.tone, 48, 16, 26.0), 0, Qt::AlignVCenter);
    row->addSpacing(14);
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    col->addWidget(text(
        args_.title, [] { return T::bold(17); }, 1, Qt::AlignLeading | Qt::AlignVCenter));
    if (!args_.subtitle.isEmpty()) {
        // Copied into the style function, which then does not depend on this tile. Without a
        // colour of its own the subtitle takes C::muted() whenever the style is asked for, not
        // once at build time.
        auto colour = args_.subtitleColor;
        col->addWidget(text(
            args_.subtitle, [colour] { return T::reg(12.5, colour.value_or(C::muted())); }, 1,
            Qt::AlignLeading | Qt::AlignVCenter));
    }
    row->addLayout(col, 1);
    auto* chevron = new GlyphBox(endChevron(), 22, [] { return C::muted(); });
    chevron->setObjectName(QStringLiteral("bigSquare-chevron"));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    return new CoatCard(content, cardLook({14, 14, 14, 14}, label()), args_.onTap);
}

QWidget* BigSquare::buildSquare() {
    const Sizes s = sizesFor(args_.height);
    auto* content = new QWidget;
    // The card pads the content by 10 above and below, so a height of 128 leaves 108 here. It is a
    // minimum: a title on two lines can still make the tile higher.
    content->setMinimumHeight(int(std::ceil(args_.height - 20)));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);
    col->addWidget(new CatIcon(args_.icon, args_.tone, s.tile, 19, s.glyph), 0, Qt::AlignHCenter);
    col->addSpacing(9);
    const double titleSize = s.title;
    col->addWidget(text(
        args_.title, [titleSize] { return T::bold(titleSize); }, 2, Qt::AlignHCenter | Qt::AlignTop));
    if (!args_.subtitle.isEmpty()) {
        col->addSpacing(2);
        auto colour = args_.subtitleColor;
        col->addWidget(text(
            args_.subtitle, [colour] { return T::reg(12.5, colour.value_or(C::muted())); }, 1,
            Qt::AlignHCenter | Qt::AlignTop));
    }
    col->addStretch(1);
    auto* card = new CoatCard(content, cardLook({10, 10, 10, 10}, label()), args_.onTap);
    badge_ = nullptr;
    if (args_.badge > 0) {
        // Settled at build time and held by value; a category colour that changes later reaches
        // the pill with the next build.
        const QColor fill = badgeFill();
        badge_ = new CountPill(
            QString::number(args_.badge), 28, 8, [] { return T::bold(13.5, Qt::white); },
            [fill] { return fill; }, card);
        badge_->setObjectName(QStringLiteral("bigSquare-badge"));
    }
    placeBadge();
    return card;
}

void BigSquare::resizeEvent(QResizeEvent* e) {
    BuiltWidget::resizeEvent(e);
    placeBadge();
}

void BigSquare::placeBadge() {
    if (!badge_) return;
    // In a tile 160 wide a badge 28 wide goes to x = 160 - 2 - 28 = 130; right to left it goes to
    // 2.
    const int x = layoutDirection() == Qt::RightToLeft ? 2 : width() - 2 - badge_->width();
    badge_->move(x, 2);
    badge_->raise();
}
