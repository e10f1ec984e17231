#pragma once
// An icon and a text in one colour; the text wraps, the icon (2 larger) sits 2 lower at the top.
#include <QColor>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_text.h"

class NUV_APP_EXPORT IconLine : public QWidget {
    Q_OBJECT
  public:
    // `color` is read whenever the line paints or restyles, so the line follows a palette change.
    IconLine(int icon, QString text, std::function<QColor()> color, double size, QWidget* parent = nullptr);
};

// A widget showing one glyph at a size in a colour made when it paints.
class NUV_APP_EXPORT GlyphBox : public KitWidget {
    Q_OBJECT
  public:
    GlyphBox(int icon, double size, std::function<QColor()> color, QWidget* parent = nullptr);
    int icon() const { return icon_; }
    void setIcon(int icon);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int icon_;
    double size_;
    std::function<QColor()> color_;
};
