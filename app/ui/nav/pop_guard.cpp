/*
 * Finds the navigator page that holds a widget and pops it if it is on top and, being a PopGuard,
 * agrees.
 */
#include "ui/nav/pop_guard.h"

#include <QPointer>

#include "ui/nav/nav.h"

namespace {

// The navigator above the widget and the page of it that holds the widget.
std::pair<Nav*, QWidget*> pageOf(QWidget* w) {
    QWidget* page = w;
    for (QWidget* up = w ? w->parentWidget() : nullptr; up; page = up, up = up->parentWidget()) {
        if (auto* nav = qobject_cast<Nav*>(up)) return {nav, page};
    }
    return {nullptr, nullptr};
}

}  // namespace

QCoro::Task<> maybePop(QWidget* from) {
    auto [navRaw, pageRaw] = pageOf(from);
    QPointer<Nav> nav(navRaw);
    QPointer<QWidget> page(pageRaw);
    if (!nav || nav->top() != page) co_return;
    if (auto* guard = dynamic_cast<PopGuard*>(page.data())) {
        auto asked = guard->allowPop();
        const bool allowed = co_await asked;
        // The page, the navigator or the order of the stack may have changed during the question;
        // pop() takes whatever is on top, so everything is checked again.
        if (!allowed || !nav || !page || nav->top() != page) co_return;
    }
    nav->pop();
}
