/*
 * Pairs a painted glyph with a text label, both asking the same colour function, so neither stores
 * a colour that could go stale.
 */
#include "nuv_ui/controls/icon_line.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/theme/glyph.h"

GlyphBox::GlyphBox(int icon, double size, std::function<QColor()> color, QWidget* parent)
    : KitWidget(parent), icon_(icon), size_(size), color_(std::move(color)) {
    // Rounded up so a fractional size is not clipped: 13.5 gets a box of 14.
    setFixedSize(qCeil(size), qCeil(size));
}

void GlyphBox::setIcon(int icon) {
    icon_ = icon;
    update();
}

void GlyphBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    glyph::paint(p, rect(), icon_, size_, color_());
}

IconLine::IconLine(int icon, QString text, std::function<QColor()> color, double size, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* iconCol = new QVBoxLayout;
    iconCol->setContentsMargins(0, 2, 0, 0);
    iconCol->addWidget(new GlyphBox(icon, size + 2, color, this));
    // Takes up the height left when the text wraps, which keeps the icon beside the first line.
    iconCol->addStretch();
    row->addLayout(iconCol);
    auto* label = new KitText(
        std::move(text), [color, size] { return T::reg(size, color()); }, this);
    row->addWidget(label, 1, Qt::AlignTop);
}
