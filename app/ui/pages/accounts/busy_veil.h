#pragma once
// A veil over a whole page while it waits: the card colour at 60 % with a card holding a turning
// indicator and what the page is doing. It takes every tap meant for the page below it.
#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class KitText;

class NUV_APP_EXPORT BusyVeil : public KitWidget {
    Q_OBJECT
  public:
    explicit BusyVeil(QWidget* page);
    void setText(const QString& text);
    QString text() const;
    // Covers the page again after it changed size.
    void cover();

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    KitText* text_;
};
