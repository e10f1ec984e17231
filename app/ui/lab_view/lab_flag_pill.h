#pragma once
// The small coloured label of a lab value's flag ("↓ Low"); no size at all for an empty flag.
#include <QString>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"

class NUV_APP_EXPORT LabFlagPill : public ChipFace {
    Q_OBJECT
  public:
    explicit LabFlagPill(QString flag, QWidget* parent = nullptr);
    const QString& flag() const { return flag_; }
    ChipLook look() const override;

  protected:
    void changeEvent(QEvent* e) override;

  private:
    QString flag_;
};
