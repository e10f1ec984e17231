#pragma once
// The line over a screen whose record was changed elsewhere while the user holds unsaved edits of
// it: it says so and offers the newer copy, asking first, so that nothing typed is dropped unasked.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

#include "app_export.h"

class Btn;
class KitText;

class NUV_APP_EXPORT NewerCopyBar : public QWidget {
    Q_OBJECT
  public:
    // `onShow` puts the newer copy on the screen; it runs only after the user agreed to drop the
    // edits. Hidden until `announce`. UI thread.
    explicit NewerCopyBar(std::function<void()> onShow, QWidget* parent = nullptr);

    void announce();
    // The screen shows the stored copy again (taken, or saved over).
    void clear();
    bool announced() const { return !isHidden(); }

  protected:
    void changeEvent(QEvent* e) override;

  private:
    QCoro::Task<> ask();
    void retext();

    std::function<void()> onShow_;
    KitText* text_;
    Btn* show_;
    bool asking_ = false;
};
