#pragma once
// A passing notice at the bottom of a window: one line of text that goes away by itself.
#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class QTimer;

class NUV_APP_EXPORT ToastBar : public KitWidget {
    Q_OBJECT
  public:
    // The toolkit's default display time.
    static constexpr int kShowMs = 4000;
    // Shows the text over the window's bottom edge, replacing a notice already shown there.
    static ToastBar* post(QWidget* window, const QString& text);
    QString text() const { return text_; }
    QTimer* timer() const { return timer_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    ToastBar(QWidget* window, QString text);
    void place();
    QString text_;
    QTimer* timer_;
};
