/*
 * Keeps one process-wide table of page factories and calls through it, so callers open pages
 * without naming their classes. The table is filled from appStartRoutes() on first use and stays
 * until replace() changes it. Each page call checks its slot before invoking it, and
 * replaceStack() puts a made page in place of a navigator's stack. The table has no lock, so it
 * belongs to one thread.
 */
#include "ui/pages/start_routes.h"

#include <optional>
#include <stdexcept>

#include "ui/nav/nav.h"

namespace {

std::optional<StartRoutes>& routesInForce() {
    static std::optional<StartRoutes> routes;
    return routes;
}

template <typename F>
const F& wiredRoute(const F& route, const char* page) {
    if (!route) throw std::logic_error(std::string("no route to the ") + page);
    return route;
}

}  // namespace

const StartRoutes& start_routes::current() {
    if (!routesInForce()) routesInForce() = appStartRoutes();
    return *routesInForce();
}

// A reference taken earlier from current() must not be used after this call.
void start_routes::replace(std::optional<StartRoutes> routes) {
    routesInForce() = std::move(routes);
}

QWidget* start_routes::main() {
    return wiredRoute(current().main, "main page")();
}

QWidget* start_routes::login(const QString& message, std::exception_ptr error) {
    return wiredRoute(current().login, "sign-in page")(message, std::move(error));
}

QWidget* start_routes::accountSwitch(bool showAll) {
    return wiredRoute(current().accountSwitch, "account switch page")(showAll);
}

QWidget* start_routes::welcome() {
    return wiredRoute(current().welcome, "welcome page")();
}

QWidget* start_routes::registration(int kind) {
    return wiredRoute(current().registration, "registration page")(kind);
}

QCoro::Task<> start_routes::requirePin() {
    // The check runs inside the coroutine, so an unwired route fails the returned task instead of
    // throwing at the call.
    QCoro::Task<> asking = wiredRoute(current().requirePin, "PIN page")();
    co_await asking;
}

QCoro::Task<> start_routes::ensurePin() {
    QCoro::Task<> choosing = wiredRoute(current().ensurePin, "PIN page")();
    co_await choosing;
}

bool start_routes::replaceStack(QWidget* from, const std::function<QWidget*()>& make) {
    if (!from || !from->isVisible()) return false;
    Nav* nav = nullptr;
    // The nearest navigator above `from` wins; make() waits until one is found, so no page is left
    // without an owner.
    for (QWidget* w = from->parentWidget(); w && !nav; w = w->parentWidget()) nav = qobject_cast<Nav*>(w);
    if (!nav) return false;
    nav->replaceAll(make());
    return true;
}
