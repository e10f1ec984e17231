#pragma once
// A notice at the bottom of a window: one line of text that goes away by itself, or a confirmation
// (a check, a title, a detail line) with an optional Undo. A new notice replaces the one shown.
#include <QPointer>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class QTimer;

class NUV_APP_EXPORT ToastBar : public KitWidget {
    Q_OBJECT
  public:
    // The toolkit's default display time.
    static constexpr int kShowMs = 4000;
    // A notice with an action offers it this long, and stays afterwards until acted on or replaced.
    static constexpr int kUndoMs = 7000;
    // Shows the text over the window's bottom edge, replacing a notice already shown there.
    static ToastBar* post(QWidget* window, const QString& text);
    // Shows the confirmation, replacing a notice already shown; with `onUndo` it carries an Undo
    // ("quickUndo") that closes it and runs the action. A notice with Undo belongs to `screen`
    // (the window itself when none): it goes as soon as that screen is hidden or closed, so its
    // action never runs from another screen.
    static ToastBar* postDone(QWidget* window, const QString& title, const QString& detail,
                              std::function<void()> onUndo = {}, QWidget* screen = nullptr);
    // Takes away the notice shown in the window, if any.
    static void dismiss(QWidget* window);
    // The plain text, or the confirmation's detail.
    QString text() const { return text_; }
    // Empty for a plain notice.
    QString title() const { return title_; }
    // Stopped while a notice with Undo stays until acted on.
    QTimer* timer() const { return timer_; }
    bool persistent() const { return persistent_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    ToastBar(QWidget* window, QString title, QString text);
    void buildDone(std::function<void()> onUndo);
    void belongTo(QWidget* screen);
    void place();
    QString title_, text_;
    bool done_ = false;
    bool persistent_ = false;
    QTimer* timer_;
    QPointer<QWidget> screen_;
};
