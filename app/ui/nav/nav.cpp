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
    bringUp(page);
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
    bringUp(widget(count() - 1));
    emit stackChanged();
    return true;
}

void Nav::replaceAll(QWidget* page) {
    addWidget(page);
    bringUp(page);
    while (count() > 1) close(widget(0), {});
    emit stackChanged();
}

void Nav::bringUp(QWidget* page) {
    if (!updatesEnabled()) {
        setCurrentWidget(page);
        return;
    }
    // The stack's own switch turns updates off and on again on every widget of every page it holds,
    // and each one turned on asks for its own repaint. Nothing is painted between the hide of the old
    // page and the show of the new one within this call, so the navigator's own flag is enough, and
    // one repaint of the navigator covers both.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setCurrentWidget(page);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    update();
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
