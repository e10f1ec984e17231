#pragma once
// A number tile: category icon and label, a large value (left to right, scaled down to fit), an
// optional unit, note and footer.
#include <functional>

#include "app_export.h"
#include "nuv_ui/cards/coat_card.h"

struct NUV_APP_EXPORT StatTileOptions {
    QString unit;
    QString note;
    QWidget* footer = nullptr;
};

class NUV_APP_EXPORT StatTile : public CoatCard {
    Q_OBJECT
  public:
    StatTile(int icon, int cat, const QString& label, const QString& value, StatTileOptions options = {},
             std::function<void()> onTap = {}, QWidget* parent = nullptr);
};

// The value and unit on one shared baseline, always left to right, shrunk (never grown) to the width.
class NUV_APP_EXPORT FitValue : public KitWidget {
    Q_OBJECT
  public:
    FitValue(QString value, QString unit, QWidget* parent = nullptr);
    const QString& value() const { return value_; }
    // The scale it paints with at its current width (1 when it fits).
    double scale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double naturalWidth() const;
    QString value_, unit_;
};
