/*
 * Wraps glyph::paint in a fixed-size widget two pixels larger than the glyph. The colour function
 * runs in each paint event, so a new colour needs only a repaint; the widget is created without a
 * parent, so the caller must place it.
 */
#include "ui/pages/main/main_glyph.h"

#include <QPainter>

#include "nuv_ui/theme/glyph.h"

namespace {

class MainPageGlyph : public QWidget {
  public:
    MainPageGlyph(int icon, double size, std::function<QColor()> color)
        : icon_(icon), size_(size), color_(std::move(color)) {
        setFixedSize(int(size + 2), int(size + 2));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        glyph::paint(p, rect(), icon_, size_, color_());
    }

  private:
    int icon_;
    double size_;
    std::function<QColor()> color_;
};

}  // namespace

QWidget* mainGlyph(int icon, double size, std::function<QColor()> color) {
    return new MainPageGlyph(icon, size, std::move(color));
}
