#pragma once
// The kit's card surface: a rounded box in the card colour with a thin border and soft shadows.
#include <QColor>
#include <QMargins>
#include <optional>

#include "app_export.h"
#include "nuv_ui/cards/shape_pieces.h"
#include "nuv_ui/controls/kit_tap.h"

struct NUV_APP_EXPORT CoatCardOptions {
    QMargins padding{14, 14, 14, 14};
    std::optional<QColor> border;  // absent: C.line
    std::optional<QColor> fill;    // absent: C.coat
    double borderWidth = 1;
    double radius = 18;
    QMargins margin;
    bool shadow = true;
    QString semanticLabel;
};

// Without a child, a subclass paints inside `surface()` and gives its own sizes.
class NUV_APP_EXPORT CoatCard : public KitTap {
    Q_OBJECT
  public:
    CoatCard(QWidget* child, CoatCardOptions options = {}, std::function<void()> onTap = {},
             QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    // The colours it paints with now.
    QColor borderColor() const;
    QColor fillColor() const;
    const CoatCardOptions& options() const { return o_; }
    // The surface inside the margin.
    QRectF surface() const;
    // What its shadow, fill and border are painted and kept by, in its colours now.
    ShapeLook chrome() const;

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    QWidget* child_;
    CoatCardOptions o_;
};

// An outlined box: a card with border width 1, radius 10, no shadow, transparent unless filled.
class NUV_APP_EXPORT EdgeBox : public CoatCard {
    Q_OBJECT
  public:
    EdgeBox(QWidget* child, QMargins padding, std::optional<QColor> fill = std::nullopt,
            std::optional<QColor> border = std::nullopt, std::function<void()> onTap = {},
            QWidget* parent = nullptr);
};
