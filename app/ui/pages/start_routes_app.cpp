// The application's table of start routes: the pages the start routing and the welcome page open.
#include "ui/pages/accounts/account_switch_page.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/pin/pin_page.h"
#include "ui/pages/register/registration_page.h"
#include "ui/pages/sign_in/login_page.h"
#include "ui/pages/start_routes.h"
#include "ui/pages/welcome_page.h"

// Each page route allocates a new page on every call, so the receiver has to take it over. The
// lambdas capture nothing, which lets the table be copied and kept freely.
StartRoutes appStartRoutes() {
    StartRoutes routes;
    routes.main = [] { return new MainPage(); };
    // Both arguments arrive by value and are moved on; the second constructor argument is false
    // for every sign-in page opened here.
    routes.login = [](QString message, std::exception_ptr error) {
        return new LoginPage(std::move(message), false, std::move(error));
    };
    routes.accountSwitch = [](bool showAll) { return new AccountSwitchPage(showAll); };
    routes.welcome = [] { return new WelcomePage(); };
    routes.registration = [](int kind) { return new RegistrationPage(kind); };
    routes.requirePin = [] { return PinPage::require(); };
    routes.ensurePin = [] { return PinPage::ensureSet(); };
    return routes;
}
