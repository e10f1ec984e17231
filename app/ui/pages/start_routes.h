#pragma once
// The screens the start routing and the welcome page open: each route makes its page (or asks
// for a PIN), so the routing decides without knowing how the pages are built. The application's
// table is `appStartRoutes` (start_routes_app.cpp); tests put their own in its place.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include "app_export.h"

struct NUV_APP_EXPORT StartRoutes {
    std::function<QWidget*()> main;
    // The sign-in page with a message and, for a database failure, the error to repair.
    std::function<QWidget*(QString message, std::exception_ptr error)> login;
    std::function<QWidget*(bool showAll)> accountSwitch;
    std::function<QWidget*()> welcome;
    // 1 a doctor's own practice, 2 a clinic, 3 a doctor joining a clinic by its code.
    std::function<QWidget*(int kind)> registration;
    // The saved account's PIN; completes when the PIN page has closed.
    std::function<QCoro::Task<>()> requirePin;
    // A user without a PIN chooses one; completes when done.
    std::function<QCoro::Task<>()> ensurePin;
};

// The routes of the application as built.
NUV_APP_EXPORT StartRoutes appStartRoutes();

namespace start_routes {
// The table in force: the application's unless replaced.
NUV_APP_EXPORT const StartRoutes& current();
// Replaces the table; none restores the application's.
NUV_APP_EXPORT void replace(std::optional<StartRoutes> routes);

// Each throws std::logic_error naming the page when its route is not wired.
NUV_APP_EXPORT QWidget* main();
NUV_APP_EXPORT QWidget* login(const QString& message, std::exception_ptr error);
NUV_APP_EXPORT QWidget* accountSwitch(bool showAll);
NUV_APP_EXPORT QWidget* welcome();
NUV_APP_EXPORT QWidget* registration(int kind);
NUV_APP_EXPORT QCoro::Task<> requirePin();
NUV_APP_EXPORT QCoro::Task<> ensurePin();

// Replaces the whole stack of the navigator that holds `from` by the page `make` builds; nothing is
// built when `from` is gone, hidden or on no navigator. False when nothing was opened.
NUV_APP_EXPORT bool replaceStack(QWidget* from, const std::function<QWidget*()>& make);
}  // namespace start_routes
