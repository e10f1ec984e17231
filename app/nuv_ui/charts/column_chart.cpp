/*
 * Shows values as a row of bars, each a child widget, scaled against the largest value. The chart
 * holds the data and answers the shared questions (largest value, highlighted index, value text),
 * while each child keeps only a pointer to the chart and its index and looks things up when it is
 * measured or painted. The children read args() as soon as they are built, so args_ must be set
 * before them. The horizontal layout places them and mirrors their order in right to left, which
 * leaves the indexes unchanged.
 */
#include "nuv_ui/charts/column_chart.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/charts/hatch_painter.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/nuv_ui.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

constexpr double kBarMaxWidth = 38;
constexpr double kBarMargin = 3;
constexpr double kTextGap = 4;
constexpr double kLabelGap = 6;
constexpr double kTapTop = 2;

// Moves each channel a quarter of the way to white in the dark theme and to black in the light
// one: a red of 0.8 becomes 0.85 or 0.6. Alpha is kept.
QColor strong(const QColor& c) {
    const QColor target = NuvTheme::current().dark ? QColor(Qt::white) : QColor(Qt::black);
    return QColor::fromRgbF(c.redF() + (target.redF() - c.redF()) * 0.25,
                            c.greenF() + (target.greenF() - c.greenF()) * 0.25,
                            c.blueF() + (target.blueF() - c.blueF()) * 0.25, c.alphaF());
}

class Column : public KitTap {
  public:
    Column(const ColumnChart* chart, int index, QWidget* parent)
        : KitTap(parent), chart_(chart), index_(index) {
        const auto& a = chart->args();
        if (a.onTap) {
            setObjectName(QStringLiteral("col-") + QString::number(index));
            // Captures copies of the handler and the index, so the call does not go through the
            // chart.
            setOnTap([tap = a.onTap, index] { tap(index); });
        }
        // Ignored width with equal stretch gives the columns equal shares, whatever their size
        // hints say.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    // In the column's own coordinates; barRect shifts it into the chart's. The bar is centred and
    // at most 38 wide: a column of 60 gives a bar of 38 at x 11, a column of 30 gives one of 24 at
    // x 3. Its foot stays at top() + height, so only the upper edge moves with the value.
    QRectF bar() const {
        const auto& a = chart_->args();
        const double v = a.values[index_];
        const double h = ColumnChart::barHeight(v, chart_->maxValue(), a.height);
        const double w = std::max(0.0, std::min(width() - 2 * kBarMargin, kBarMaxWidth));
        const double bottom = top() + a.height;
        return {(width() - w) / 2, bottom - h, w, h};
    }

    bool hasHeightForWidth() const override { return true; }
    // The labels are measured against the width, so the height depends on it. The sum must add the
    // same pieces that paintEvent stacks, or the last line would be cut off.
    int heightForWidth(int w) const override {
        const auto& a = chart_->args();
        double h = top() + a.height + kLabelGap;
        h += text_block::measure(a.labels.value(index_), labelStyle(), w, 2, true).height();
        if (a.subLabels)
            h += text_block::measure(a.subLabels->value(index_), subStyle(), w, 1, false).height();
        return int(std::ceil(h));
    }
    QSize sizeHint() const override { return {40, heightForWidth(40)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(40)}; }

  protected:
    QPainterPath shape() const override { return roundPath(rect(), 10); }

    void paintEvent(QPaintEvent*) override {
        const auto& a = chart_->args();
        const double v = a.values[index_];
        const bool lit = index_ == chart_->highlighted();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHighlight(p);

        const QRectF b = bar();
        const QPainterPath barShape = cornerPath(b, 7, 7, 3, 3);
        QColor fill;
        // Zero and below take the neutral tone even when highlighted, matching the dash shown as
        // their value text.
        if (v <= 0)
            fill = C::tone(0xFFDDE5E3);
        else if (lit)
            fill = a.color;
        else
            fill = argb(colors::blend(colors::withOpacity(a.color.rgba(), 0.32), C::coat().rgba()));
        p.fillPath(barShape, fill);
        if (lit && a.hatch && v > 0) {
            p.save();
            p.setClipPath(barShape);
            QColor white(Qt::white);
            white.setAlphaF(0.22);
            hatch::paint(p, b, white);
            p.restore();
        }

        const TextStyle valueStyle = lit ? T::bold(11.5, strong(a.color)) : T::reg(11, C::muted());
        const QString valueText = chart_->valueText(index_);
        const double lineH = text_block::measure(valueText, valueStyle, width(), 1, false).height();
        p.save();
        p.setClipRect(rect());
        // The text stands one gap above the bar, so it rises and falls with the bar's height. It
        // is laid out left to right in every language.
        text_block::paint(p, QRectF(0, b.top() - kTextGap - lineH, width(), lineH), valueText, valueStyle, 1,
                          false, Qt::AlignHCenter | Qt::AlignTop, Qt::LeftToRight);
        p.restore();

        const Qt::LayoutDirection dir = NuvUi::isRtl() ? Qt::RightToLeft : Qt::LeftToRight;
        double y = top() + a.height + kLabelGap;
        const QString label = a.labels.value(index_);
        const double labelH = text_block::measure(label, labelStyle(), width(), 2, true).height();
        text_block::paint(p, QRectF(0, y, width(), labelH), label, labelStyle(), 2, true,
                          Qt::AlignHCenter | Qt::AlignTop, dir);
        y += labelH;
        if (a.subLabels) {
            const QString sub = a.subLabels->value(index_);
            const double subH = text_block::measure(sub, subStyle(), width(), 1, false).height();
            text_block::paint(p, QRectF(0, y, width(), subH), sub, subStyle(), 1, false,
                              Qt::AlignHCenter | Qt::AlignTop, dir);
        }
    }

  private:
    // A tappable column moves its content down by 2. The bar, the labels and heightForWidth all
    // start from here, so they shift together.
    double top() const { return chart_->args().onTap ? kTapTop : 0; }
    TextStyle labelStyle() const {
        return index_ == chart_->highlighted() ? T::semi(11, strong(chart_->args().color))
                                               : T::reg(10.5, argb(NuvTheme::current().ink2));
    }
    static TextStyle subStyle() { return T::reg(10.5, C::muted()); }

    const ColumnChart* chart_;
    int index_;
};

}  // namespace

ColumnChart::ColumnChart(ColumnChartArgs args, QWidget* parent) : KitWidget(parent), args_(std::move(args)) {
    setAccessibleName(args_.semanticLabel);
    // An empty chart takes no space and gets no layout. columns_ stays empty, so column() returns
    // null and barRect() an empty rectangle.
    if (args_.values.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < args_.values.size(); ++i) {
        auto* col = new Column(this, i, this);
        columns_.append(col);
        row->addWidget(col, 1, Qt::AlignBottom);
    }
}

double ColumnChart::barHeight(double v, double max, double areaHeight) {
    if (max <= 0) return 3;
    // Keeps 22 units above the tallest bar for its value text: in an area of 120 the largest value
    // gets 98 and half of it 49. The floor of 3 leaves a visible stub for zero and negative
    // values, and the check before it avoids dividing by a maximum of zero.
    return std::max(3.0, v / max * (areaHeight - 22));
}

int ColumnChart::highlighted() const {
    return args_.highlight < 0 ? int(args_.values.size()) - 1 : args_.highlight;
}

double ColumnChart::maxValue() const {
    return args_.values.isEmpty() ? 0 : *std::max_element(args_.values.begin(), args_.values.end());
}

QString ColumnChart::valueText(int index) const {
    // value() yields 0 for an index out of range, which then shows as the dash.
    const double v = args_.values.value(index);
    if (v <= 0) return QStringLiteral("—");
    return args_.format ? args_.format(v) : QString::number(v);
}

QWidget* ColumnChart::column(int index) const {
    return columns_.value(index);
}

QRectF ColumnChart::barRect(int index) const {
    // The cast holds because the constructor appends nothing but Column objects; an index out of
    // range gives null.
    const auto* col = static_cast<const Column*>(columns_.value(index));
    if (!col) return {};
    return col->bar().translated(col->pos());
}
