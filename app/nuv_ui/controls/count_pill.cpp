/*
 * Paints a short text centred in a rounded box that is fixed to the text's measured width. The
 * style callback runs on each measure and paint, so it must be callable from construction on.
 */
#include "nuv_ui/controls/count_pill.h"

#include <QPainter>
#include <cmath>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/controls/text_block.h"

CountPill::CountPill(QString text, double height, double padX, std::function<TextStyle()> style,
                     std::function<QColor()> fill, QWidget* parent)
    : KitWidget(parent),
      text_(std::move(text)),
      height_(height),
      padX_(padX),
      style_(std::move(style)),
      fill_(std::move(fill)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text_);
    // Comes last because measuring needs the text, the sizes and the style callback in place.
    restyle();
}

double CountPill::pillWidth() const {
    // With height 20 and padX 6, text 5 wide gives max(20, 17) = 20, and text 30 wide gives 42.
    return std::max(height_, text_block::naturalWidth(text_, style_()) + 2 * padX_);
}

QSize CountPill::sizeHint() const {
    return {int(std::ceil(pillWidth())), int(std::ceil(height_))};
}

void CountPill::restyle() {
    setFixedSize(sizeHint());
}

void CountPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundPath(rect(), height_ / 2), fill_());
    text_block::paint(p, rect(), text_, style_(), 1, false, Qt::AlignCenter, Qt::LeftToRight);
}
