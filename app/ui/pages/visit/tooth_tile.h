#pragma once
// One tooth of the dental chart: its number on the colour of its state, in a rounded tile 34 high.
#include <QColor>
#include <QString>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class QVariantAnimation;

class NUV_APP_EXPORT ToothTile : public KitTap {
    Q_OBJECT
  public:
    ToothTile(int tooth, QColor fill, QWidget* parent = nullptr);

    int tooth() const { return tooth_; }
    // The colour it settles on; a change is shown over 200 ms.
    QColor fill() const { return target_; }
    void setFill(const QColor& fill);

    QSize sizeHint() const override { return QSize(36, 34); }
    QSize minimumSizeHint() const override { return QSize(12, 34); }

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    int tooth_;
    QColor target_;
    QColor shown_;
    QVariantAnimation* fade_;
};
