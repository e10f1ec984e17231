#pragma once
// A launcher tile: category icon and label, with an optional count badge at the top-end corner.
#include <QColor>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/cards/coat_card.h"

class CountPill;

struct NUV_APP_EXPORT SquareTileOptions {
    int count = 0;
    std::optional<QColor> badgeColor;
    bool compact = false;
    double height = 0;  // least height of the tile
};

class NUV_APP_EXPORT SquareTile : public CoatCard {
    Q_OBJECT
  public:
    SquareTile(int icon, int cat, const QString& label, SquareTileOptions options = {},
               std::function<void()> onTap = {}, QWidget* parent = nullptr);
    // The badge's box inside the tile (empty when there is none).
    QRectF badgeRect() const;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

  private:
    int cat_;
    SquareTileOptions o_;
    CountPill* badge_ = nullptr;
};
