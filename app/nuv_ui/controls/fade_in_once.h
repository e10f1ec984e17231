#pragma once
// Fades its content in over 220 ms, ease-out, the first time it is shown; never again.
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include "app_export.h"

class NUV_APP_EXPORT FadeInOnce : public QWidget {
    Q_OBJECT
  public:
    explicit FadeInOnce(QWidget* child, QWidget* parent = nullptr);
    QPropertyAnimation* animation() const { return anim_; }
    bool played() const { return played_; }

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    QPointer<QPropertyAnimation> anim_;
    bool played_ = false;
};
