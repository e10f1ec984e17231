/*
 * Paints a date as a rounded leaf, with the month's name on a coloured band and the day's number
 * below. bandHeight measures the month's text for both sizeHint and paintEvent, so the hint and
 * the drawn band agree. The caller fixes the width alone; the height follows from the fonts.
 */
#include "ui/parts/day_leaf.h"

#include <QPainter>
#include <cmath>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"

namespace {
TextStyle monthStyle() {
    return T::semi(10.5, Qt::white);
}
TextStyle dayStyle() {
    return T::bold(22);
}
}  // namespace

DayLeaf::DayLeaf(QDate date, int tone, double width, QWidget* parent)
    : KitWidget(parent), date_(date), tone_(tone) {
    setFixedWidth(int(std::lround(width)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(monthText() + u' ' + dayText());
}

QString DayLeaf::monthText() const {
    return dash::monthName(date_.month());
}

double DayLeaf::bandHeight() const {
    return text_block::measure(monthText(), monthStyle(), 1000, 1, false).height() + 4;
}

QSize DayLeaf::sizeHint() const {
    const double day = text_block::measure(dayText(), dayStyle(), 1000, 1, false).height();
    return {width(), int(std::ceil(bandHeight() + day + 4))};
}

void DayLeaf::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in from each edge, so the outline, 1 wide, is not cut off at the widget's
    // border.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath leaf = roundPath(r, 14);
    p.fillPath(leaf, C::coat());
    p.save();
    // The band is a plain rectangle; the clip gives it the leaf's round upper corners.
    p.setClipPath(leaf);
    const double band = bandHeight();
    p.fillRect(QRectF(0, 0, width(), band), Cat::of(tone_));
    text_block::paint(p, QRectF(0, 0, width(), band), monthText(), monthStyle(), 1, false, Qt::AlignCenter,
                      layoutDirection());
    text_block::paint(p, QRectF(0, band, width(), height() - band), dayText(), dayStyle(), 1, false,
                      Qt::AlignCenter, Qt::LeftToRight);
    // The clip has to go before the outline is drawn, or the outer half of the line would be lost.
    p.restore();
    p.strokePath(leaf, QPen(Cat::soft(tone_), 1));
}
