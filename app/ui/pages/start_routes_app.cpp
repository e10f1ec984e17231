// The application's table of start routes. Pages not yet part of this build stay unwired; the
// routing then logs the missing route and shows the welcome page.
#include "ui/pages/start_routes.h"
#include "ui/pages/welcome_page.h"

StartRoutes appStartRoutes() {
    StartRoutes routes;
    routes.welcome = [] { return new WelcomePage(); };
    return routes;
}
