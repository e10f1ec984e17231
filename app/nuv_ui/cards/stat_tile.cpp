/*
 * Stacks an icon row, a value line and optional note and footer into a column that the base card
 * receives. The value line measures its text at full size, derives one scale from that and its
 * current width, and paints value and unit under that scale. Styles are fetched again at each use,
 * so measuring and painting agree.
 */
#include "nuv_ui/cards/stat_tile.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"

namespace {
TextStyle valueStyle() {
    return T::semi(28);
}
TextStyle unitStyle() {
    return T::reg(12.5, C::muted());
}
}  // namespace

FitValue::FitValue(QString value, QString unit, QWidget* parent)
    : KitWidget(parent), value_(std::move(value)), unit_(std::move(unit)) {
    // Ignored lets the layout set any width, so a long value shrinks instead of widening the tile;
    // the height stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(unit_.isEmpty() ? value_ : value_ + u' ' + unit_);
}

// The gap of 4 before the unit must match the one in paintEvent(), or the scaled line would not
// fit.
double FitValue::naturalWidth() const {
    double w = text_block::naturalWidth(value_, valueStyle());
    if (!unit_.isEmpty()) w += 4 + text_block::naturalWidth(unit_, unitStyle());
    return w;
}

double FitValue::scale() const {
    const double w = naturalWidth();
    return (w <= width() || w <= 0) ? 1.0 : width() / w;
}

QSize FitValue::sizeHint() const {
    return QSize(qCeil(naturalWidth()), qCeil(QFontMetricsF(valueStyle().font()).height()));
}

QSize FitValue::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void FitValue::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double k = scale();
    const double w = naturalWidth() * k;
    const QFont vf = valueStyle().font(), uf = unitStyle().font();
    const QFontMetricsF vm(vf);
    // Start side: right in a right-to-left layout, though the line itself reads left to right.
    const double x0 = layoutDirection() == Qt::RightToLeft ? width() - w : 0;
    // The shift comes before the scale, so it is in widget pixels: at k = 0.75, a font height of
    // 40 in a height of 40 shifts down by 5. Everything drawn after it uses unscaled measures.
    p.translate(x0, (height() - vm.height() * k) / 2);
    p.scale(k, k);
    const double base = vm.ascent();
    p.setFont(vf);
    p.setPen(valueStyle().color);
    p.drawText(QPointF(0, base), value_);
    if (!unit_.isEmpty()) {
        p.setFont(uf);
        p.setPen(unitStyle().color);
        p.drawText(QPointF(text_block::naturalWidth(value_, valueStyle()) + 4, base), unit_);
    }
}

namespace {
QWidget* statColumn(int icon, int cat, const QString& label, const QString& value, const StatTileOptions& o) {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new CatIcon(icon, cat, 30, 10, 17.0, false, col));
    auto* name = new KitText(
        label, [] { return T::reg(12.5, C::muted()); }, col);
    name->setWrap(false);
    // The label's own width is ignored, so a long label cannot force the tile wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(name, 1);
    box->addLayout(row);
    box->addSpacing(8);
    auto* fit = new FitValue(value, o.unit, col);
    fit->setObjectName(QStringLiteral("statValue"));
    box->addWidget(fit);
    if (!o.note.isEmpty()) {
        auto* note = new KitText(
            o.note, [] { return T::reg(12.5, C::muted()); }, col);
        note->setMaxLines(2);
        box->addWidget(note);
    }
    if (o.footer) {
        box->addSpacing(8);
        // Adding the footer makes the column its parent, so one footer widget cannot serve two
        // tiles.
        box->addWidget(o.footer);
    }
    return col;
}
}  // namespace

// The column is built before the base exists, so statColumn() is a free function working from the
// arguments alone.
StatTile::StatTile(int icon, int cat, const QString& label, const QString& value, StatTileOptions o,
                   std::function<void()> onTap, QWidget* parent)
    : CoatCard(statColumn(icon, cat, label, value, o),
               CoatCardOptions{{14, 12, 14, 12}, std::nullopt, std::nullopt, 1, 18, {}, true, {}},
               std::move(onTap), parent) {}
