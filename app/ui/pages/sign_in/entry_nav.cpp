#include "ui/pages/sign_in/entry_nav.h"

#include "ui/nav/nav.h"

Nav* entry_nav::of(const QWidget* page) {
    for (QWidget* up = page ? page->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* nav = qobject_cast<Nav*>(up)) return nav;
    return nullptr;
}

bool entry_nav::shown(const QWidget* page) {
    if (!page) return false;
    Nav* nav = of(page);
    // A page taken off the stack keeps its parent until it is deleted later: ask the stack itself.
    return !nav || nav->indexOf(const_cast<QWidget*>(page)) >= 0;
}

bool entry_nav::replaceAllFrom(QWidget* page, QWidget* next) {
    Nav* nav = of(page);
    if (!nav || nav->indexOf(page) < 0) {
        delete next;
        return false;
    }
    nav->replaceAll(next);
    return true;
}
