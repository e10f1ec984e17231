#include "ui/nav/nav.h"

namespace {
QPointer<Nav>& appNavRef() {
    static QPointer<Nav> n;
    return n;
}
}  // namespace

Nav::Nav(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("app-nav"));
}

Nav::~Nav() {
    while (count() > 0) {
        QWidget* w = widget(count() - 1);
        removeWidget(w);
        emit pageClosed(w, {});
        openers_.take(w).set({});
        delete w;
    }
}

QCoro::Task<QVariant> Nav::push(QWidget* page) {
    OneShot<QVariant> closed;
    openers_.insert(page, closed);
    // A page deleted by someone else still wakes its opener, with nothing (the first value wins).
    connect(page, &QObject::destroyed, [closed] { closed.set({}); });
    addWidget(page);
    setCurrentWidget(page);
    emit stackChanged();
    const QVariant result = co_await closed.wait();
    co_return result;
}

void Nav::close(QWidget* page, const QVariant& result) {
    removeWidget(page);
    emit pageClosed(page, result);
    openers_.take(page).set(result);
    page->deleteLater();
}

bool Nav::pop(const QVariant& result) {
    if (count() <= 1) return false;
    close(widget(count() - 1), result);
    setCurrentIndex(count() - 1);
    emit stackChanged();
    return true;
}

void Nav::replaceAll(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
    while (count() > 1) close(widget(0), {});
    emit stackChanged();
}

QWidget* Nav::top() const {
    return count() ? widget(count() - 1) : nullptr;
}

Nav* nav::appNav() {
    return appNavRef().data();
}
void nav::setAppNav(Nav* n) {
    appNavRef() = n;
}
QWidget* nav::appContext() {
    Nav* n = appNav();
    return n ? n->top() : nullptr;
}

QWidget* nav::pageOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<Nav*>(w->parentWidget())) return w;
    return nullptr;
}
