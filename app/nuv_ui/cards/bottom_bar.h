#pragma once
// The bar at the bottom of a screen: the card colour, a shadow thrown upwards, and its content
// kept above the system's bottom inset.
#include <QMargins>
#include <functional>

#include "app_export.h"
#include "nuv_ui/cards/shape_pieces.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT BottomBar : public KitWidget {
    Q_OBJECT
  public:
    BottomBar(QWidget* child, QMargins padding, QWidget* parent = nullptr);
    // The window's bottom system inset; desktop windows have none unless the platform reports one.
    static void setInsetSource(std::function<int(const QWidget* window)> source);
    static int bottomInset(const QWidget* window);
    // What its shadow and fill are painted and kept by, in its colours now.
    ShapeLook chrome() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void restyle() override;
    bool event(QEvent* e) override;

  private:
    void applyPadding();
    QMargins padding_;
};
