#pragma once
// A count in a pill: a short text centred in a rounded box as high as given and at least as wide,
// always laid out left to right; it takes no taps (the tile under it does).
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"
#include "nuv_ui/theme/text_styles.h"

class NUV_APP_EXPORT CountPill : public KitWidget {
    Q_OBJECT
  public:
    CountPill(QString text, double height, double padX, std::function<TextStyle()> style,
              std::function<QColor()> fill, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QColor fill() const { return fill_(); }
    // The pill's width: the text and its side padding, never narrower than the pill is high.
    double pillWidth() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void restyle() override;

  private:
    QString text_;
    double height_, padX_;
    std::function<TextStyle()> style_;
    std::function<QColor()> fill_;
};
