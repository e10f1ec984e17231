/*
 * Paints a fixed-size strip of columns scaled to the largest value. bars() computes the rectangles
 * and paintEvent fills them. The list stays in value order even when the places are mirrored, so
 * its last entry is the newest column in both directions.
 */
#include "nuv_ui/charts/mini_columns.h"

#include <QPainter>
#include <algorithm>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/charts/chart_direction.h"
#include "nuv_ui/theme/c.h"

namespace {
constexpr double kMiniColumnsGap = 3;
}

MiniColumns::MiniColumns(QList<double> values, QColor color, double width, double height,
                         QString semanticLabel, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), color_(std::move(color)) {
    setFixedSize(int(std::lround(width)), int(std::lround(height)));
    setAccessibleName(semanticLabel);
}

QList<QRectF> MiniColumns::bars(const QList<double>& values, QSizeF box, bool newestLeft) {
    QList<QRectF> out;
    const qsizetype n = values.size();
    if (n == 0) return out;
    const double max = *std::max_element(values.begin(), values.end());
    // The gaps come off first: 7 columns in a width of 60 leave 42, so each is 6 wide.
    const double w = (box.width() - kMiniColumnsGap * double(n - 1)) / double(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double slot = double(newestLeft ? n - 1 - i : i);
        // Small values keep a height of 2, and so does every column when the maximum is not
        // positive, which avoids dividing by zero.
        const double h = max > 0 ? std::max(2.0, values[i] / max * box.height()) : 2.0;
        out.append(QRectF(slot * (w + kMiniColumnsGap), box.height() - h, w, h));
    }
    return out;
}

void MiniColumns::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto rects = bars(values_, size(), newestLeft(this));
    const QColor rest = C::tone(0xFFD3DCDA);
    for (qsizetype i = 0; i < rects.size(); ++i)
        p.fillPath(cornerPath(rects[i], 3, 3, 0, 0), i == rects.size() - 1 ? color_ : rest);
}
