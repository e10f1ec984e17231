#pragma once
// A stadium-shaped choice chip of the book: an optional picture before its label, a tick when
// selected without a picture. On the deep band (`band`) it is edged in the band's text colour and
// filled in the band-chip colour when selected; on a card in the line colour and the soft accent.
#include <QString>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class KitText;

class NUV_APP_EXPORT BookChip : public KitTap {
    Q_OBJECT
  public:
    struct Options {
        bool selected = false;
        bool band = false;
        QWidget* lead = nullptr;  // a picture before the label
        bool tick = true;         // the tick of a selected chip without a picture
    };
    BookChip(const QString& label, Options options, std::function<void()> onTap, QWidget* parent = nullptr);
    bool selected() const { return o_.selected; }

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    QColor textColor() const;
    Options o_;
};
