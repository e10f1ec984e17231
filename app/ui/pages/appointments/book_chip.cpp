/*
 * Builds and paints a pill-shaped choice chip from options that are fixed at construction. The
 * constructor lays out the picture or tick and then the label; painting and the label's colour
 * both read the same `selected` and `band` flags, so edge, fill and text stay matched. Nothing in
 * the class changes the selection later: showing another state takes a new chip.
 */
#include "ui/pages/appointments/book_chip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/main/main_glyph.h"

BookChip::BookChip(const QString& label, Options options, std::function<void()> onTap, QWidget* parent)
    : KitTap(parent), o_(options) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(o_.lead ? 5 : 12, 5, 12, 5);
    row->setSpacing(6);
    if (o_.lead) row->addWidget(o_.lead);
    if (!o_.lead && o_.selected && o_.tick) {
        row->addWidget(mainGlyph(glyph::kTick, 16, [] { return C::accentDeep(); }));
    }
    auto* text = new KitText(label, [this] { return T::semi(13, textColor()); });
    text->setWrap(false);
    row->addWidget(text);
    setAccessibleName(label);
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QColor BookChip::textColor() const {
    if (!o_.band) return o_.selected ? C::accentDeep() : C::ink();
    return o_.selected ? C::onBandChip() : C::onDeep();
}

QPainterPath BookChip::shape() const {
    QPainterPath path;
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole stroke inside the
    // widget. A chip 30 px high gives a 29 px outline with a radius of 14.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

void BookChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge;
    QColor fill = Qt::transparent;
    if (o_.band) {
        edge = o_.selected ? C::bandChip() : C::onDeep();
        if (!o_.selected) edge.setAlpha(82);
        if (o_.selected) fill = C::bandChip();
    } else {
        edge = o_.selected ? C::accent() : C::line();
        if (o_.selected) fill = C::accentSoft();
    }
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawPath(shape());
    paintHighlight(p);
}
