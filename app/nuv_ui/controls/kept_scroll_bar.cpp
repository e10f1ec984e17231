#include "nuv_ui/controls/kept_scroll_bar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTransform>
#include <cmath>

#include "nuv_ui/controls/scroll_bar_rows.h"

namespace {

bool keptBarWhole(double v) {
    return std::abs(v - std::round(v)) < 1e-9;
}

// A picture laid unscaled at a whole device pixel gives back the pixels the style would have drawn.
bool keptBarPlainlyLaid(const QPainter& p, double dpr) {
    const QTransform t = p.deviceTransform();
    return t.type() <= QTransform::TxTranslate && keptBarWhole(t.dx()) && keptBarWhole(t.dy()) &&
           keptBarWhole(dpr);
}

}  // namespace

KeptScrollBar::KeptScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

QString KeptScrollBar::keyOf(const QStyleOptionSlider& o, double dpr) const {
    return QStringLiteral("%1x%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14")
        .arg(o.rect.width())
        .arg(o.rect.height())
        .arg(int(o.state))
        .arg(int(o.orientation))
        .arg(o.minimum)
        .arg(o.maximum)
        .arg(o.sliderPosition)
        .arg(o.sliderValue)
        .arg(o.pageStep)
        .arg(int(o.upsideDown))
        .arg(int(o.direction))
        .arg(o.palette.cacheKey())
        .arg(dpr)
        .arg(reinterpret_cast<quintptr>(style()));
}

void KeptScrollBar::paintEvent(QPaintEvent* e) {
    drewKept_ = false;
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    // Hovered or pressed, a part of the bar is lit, and a style that fades its bars in and out animates
    // them: the toolkit's own paint knows what the option does not tell.
    if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton ||
        style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this)) {
        QScrollBar::paintEvent(e);
        return;
    }
    QPainter p(this);
    const double dpr = devicePixelRatio();
    if (!keptBarPlainlyLaid(p, dpr) || option.rect.isEmpty()) {
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, this);
        return;
    }
    const QString key = keyOf(option, dpr);
    if (key != keptKey_ && key != seeThroughKey_) {
        keptKey_.clear();
        kept_ = scroll_bar_rows::picture(*style(), option, this, int(std::round(dpr)));
        if (kept_.isNull())
            seeThroughKey_ = key;
        else
            keptKey_ = key;
    }
    if (key == keptKey_) {
        p.drawImage(option.rect.topLeft(), kept_);
        drewKept_ = true;
        return;
    }
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, this);
}
