#pragma once
// A wrap of icon-and-text chips (8 apart across and between runs).
#include <QList>
#include <QPair>
#include <QWidget>

#include "app_export.h"
#include "nuv_ui/controls/chip_face.h"

using Point = QPair<int, QString>;  // icon, text

class NUV_APP_EXPORT PointChip : public ChipFace {
    Q_OBJECT
  public:
    PointChip(int icon, QString text, QWidget* parent = nullptr);
    ChipLook look() const override;

  private:
    int icon_;
};

class NUV_APP_EXPORT PointChips : public QWidget {
    Q_OBJECT
  public:
    explicit PointChips(const QList<Point>& points, QWidget* parent = nullptr);
};
