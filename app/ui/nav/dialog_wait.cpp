#include "ui/nav/dialog_wait.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "ui/nav/one_shot.h"
#include "ui/nav/veil_hold.h"

namespace {

// Covers the window while its dialog is open: takes every tap and key of the window, dismisses the
// dialog on a tap, and keeps the dialog in front when the window is activated.
class Barrier : public QWidget {
  public:
    Barrier(QWidget* window, QDialog* dlg) : QWidget(window), dlg_(dlg), before_(window->focusWidget()) {
        setObjectName(QStringLiteral("dialog-barrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
        setFocus();
    }
    // Goes away as the dialog closes, handing the focus back to where it was at once and going
    // itself once no VeilHold keeps it; not handing the focus back when the dialog went unfinished,
    // which happens as its window is taken down.
    void lift(bool restoreFocus) {
        if (lifting_) return;
        lifting_ = true;
        if (restoreFocus && before_) before_->setFocus();
        QPointer<Barrier> self(this);
        VeilHold::whenFree(this, [self] {
            if (!self) return;
            self->hide();
            self->deleteLater();
        });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor::fromRgba(dialog_wait::kBarrierColor));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (!lifting_ && dlg_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            dlg_->reject();
    }
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parentWidget()) {
            if (e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
            // A veil on its way out stays under the veil of a dialog opened meanwhile.
            if (e->type() == QEvent::ChildAdded && !lifting_) raise();
            if (e->type() == QEvent::WindowActivate && dlg_ && dlg_->isVisible()) {
                dlg_->raise();
                dlg_->activateWindow();
            }
        }
        return QWidget::eventFilter(watched, e);
    }

  private:
    QPointer<QDialog> dlg_;
    QPointer<QWidget> before_;
    bool lifting_ = false;
};

}  // namespace

QCoro::Task<int> dialog_wait::openAndWait(QDialog* dlg) {
    OneShot<int> closed;
    QObject::connect(dlg, &QDialog::finished, dlg, [closed](int code) { closed.set(code); });
    QObject::connect(dlg, &QObject::destroyed, [closed] { closed.set(0); });
    if (QWidget* window = dlg->parentWidget() ? dlg->parentWidget()->window() : nullptr) {
        auto* barrier = new Barrier(window, dlg);
        QObject::connect(dlg, &QDialog::finished, barrier, [barrier] { barrier->lift(true); });
        QObject::connect(dlg, &QObject::destroyed, barrier, [barrier] { barrier->lift(false); });
        dlg->setWindowModality(Qt::NonModal);
        dlg->show();
        dlg->raise();
        dlg->activateWindow();
    } else {
        dlg->setWindowModality(Qt::ApplicationModal);
        dlg->show();
    }
    const int code = co_await closed.wait();
    co_return code;
}
