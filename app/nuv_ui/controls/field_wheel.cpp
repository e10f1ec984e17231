#include "nuv_ui/controls/field_wheel.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPointer>
#include <QWheelEvent>

namespace {

QAbstractScrollArea* fieldWheelAreaAbove(QWidget* field) {
    for (QWidget* w = field->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    return nullptr;
}

class FieldWheelFilter : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return false;
        auto* field = static_cast<QWidget*>(watched);
        if (field->hasFocus()) return false;
        QAbstractScrollArea* area = fieldWheelAreaAbove(field);
        if (!area) return false;
        // Sent to the viewport rather than left to bubble up: Qt does not pass a wheel event that
        // was not spontaneous on to the parents, and the page must scroll either way.
        const auto* wheel = static_cast<const QWheelEvent*>(e);
        QWidget* viewport = area->viewport();
        QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &passed);
        return true;
    }
};

FieldWheelFilter* fieldWheelFilter() {
    static QPointer<FieldWheelFilter> filter;
    if (!filter) filter = new FieldWheelFilter(QCoreApplication::instance());
    return filter;
}

}  // namespace

namespace field_wheel {

void guard(QWidget* field) {
    // Qt's own default lets the wheel focus the field first, which would let it take the wheel.
    if (field->focusPolicy() == Qt::WheelFocus) field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(fieldWheelFilter());
}

}  // namespace field_wheel
