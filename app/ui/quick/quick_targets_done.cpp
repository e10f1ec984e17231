// quick_ui: the confirmation that ends a quick action.
#include "ui/nav/nav.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_targets.h"

namespace quick_ui {

void showDone(QWidget* context, const QString& title, const QString& detail, std::function<void()> onUndo) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window) return;
    ToastBar::postDone(window, title, detail, std::move(onUndo), nav::pageOf(context));
}

}  // namespace quick_ui
