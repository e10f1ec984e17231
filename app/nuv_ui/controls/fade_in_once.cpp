#include "nuv_ui/controls/fade_in_once.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

FadeInOnce::FadeInOnce(QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (child) box->addWidget(child);
}

void FadeInOnce::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (played_) return;
    played_ = true;
    // The desktop's "no animations" setting shows the content at once.
    if (!QApplication::isEffectEnabled(Qt::UI_General)) return;
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    anim_ = new QPropertyAnimation(effect, "opacity", this);
    anim_->setDuration(220);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1, 1));
    anim_->setEasingCurve(ease);
    // The effect costs a repaint through an off-screen layer: drop it when the fade is done.
    connect(anim_, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    anim_->start(QAbstractAnimation::DeleteWhenStopped);
}
