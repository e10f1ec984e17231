#pragma once
// A signing box's drawing surface: feeds the mouse, a pen or one finger to the controller and
// paints its ink, stretched to the surface when the ink was drawn at another size.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app_export.h"

class QEventPoint;
class QPointerEvent;
class SignatureController;

class NUV_APP_EXPORT SignatureInk : public QWidget {
    Q_OBJECT
  public:
    // `changed` is called at the end of a stroke that changed whether the box is signed.
    SignatureInk(SignatureController* controller, std::function<void()> changed, QWidget* parent = nullptr);

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

  private:
    // True when the event was a pointer's and is taken here.
    bool takePointer(QPointerEvent* e);
    void takePoint(QPointerEvent* e, const QEventPoint& point);
    void updateTail();

    QPointer<SignatureController> controller_;
    std::function<void()> changed_;
};
