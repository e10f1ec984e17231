/*
 * Paints one booking slot in a look that is fixed when the cell is made. The look picks the fill
 * and the text layout, and a past slot is also disabled so that it takes no taps. The shared
 * highlight comes last, over whichever look was drawn.
 */
#include "ui/pages/quick/quick_book_cell.h"

#include <QPainter>
#include <QPainterPath>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"

QuickBookCell::QuickBookCell(Look look, QString time, QString name, QWidget* parent)
    : KitTap(parent), look_(look), time_(std::move(time)), name_(std::move(name)) {
    // The name is read out for any look that has one, though only a taken slot paints it.
    setAccessibleName(name_.isEmpty() ? time_ : time_ + u' ' + name_);
    if (look_ == Look::past) setEnabled(false);
}

void QuickBookCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline wholly inside the widget; on the edge itself
    // half of it would be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 11, 11);
    // Times read left to right in every language.
    const Qt::LayoutDirection ltr = Qt::LeftToRight;
    switch (look_) {
        case Look::past:
            p.fillPath(shape, C::tone(0xFFE4EAE8));
            text_block::paint(p, box, time_, T::reg(13, C::tone(0xFF8A9A96)), 1, false, Qt::AlignCenter, ltr);
            break;
        case Look::taken: {
            p.fillPath(shape, Cat::soft(2));
            // The two lines meet at the middle: in a 48 px high cell the time takes 4.5 to 24 and
            // the name 24 to 43.5.
            const QRectF top(box.left() + 4, box.top() + 4, box.width() - 8, box.height() / 2 - 4);
            const QRectF bottom(box.left() + 4, box.center().y(), box.width() - 8, box.height() / 2 - 4);
            text_block::paint(p, top, time_, T::reg(10.5, C::mean(0xFF4B57B8)), 1, false, Qt::AlignCenter,
                              ltr);
            text_block::paint(p, bottom, name_, T::semi(12.5, C::mean(0xFF2E3A85)), 1, false, Qt::AlignCenter,
                              layoutDirection());
            break;
        }
        case Look::free:
            p.fillPath(shape, C::coat());
            p.setPen(QPen(C::tone(0xFFCFE0DB), 1));
            p.drawPath(shape);
            text_block::paint(p, box, time_, T::semi(14.5, C::accentDeep()), 1, false, Qt::AlignCenter, ltr);
            break;
    }
    paintHighlight(p);
}
