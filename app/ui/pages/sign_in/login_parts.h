#pragma once
// Small parts of the sign-in page: the network badge and the round close button in danger colours.
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/kit_tap.h"

// A rounded label with a dot: "Online" in the good colour or "Offline" in the danger colour.
class NUV_APP_EXPORT NetBadge : public ChipFace {
    Q_OBJECT
  public:
    explicit NetBadge(QWidget* parent = nullptr);
    void setOnline(bool online);
    bool isOnline() const { return online_; }
    ChipLook look() const override;

  private:
    bool online_ = false;
};

class NUV_APP_EXPORT DangerRound : public KitTap {
    Q_OBJECT
  public:
    DangerRound(int icon, std::function<void()> onTap, double diameter = 36, QWidget* parent = nullptr);

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    int icon_;
};

// A round button showing a glyph in the accent colour on the soft accent; dimmed without an action.
class NUV_APP_EXPORT SoftRound : public KitTap {
    Q_OBJECT
  public:
    SoftRound(int icon, double diameter = 40, QWidget* parent = nullptr);

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    int icon_;
};
