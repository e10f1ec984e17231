// The screens and actions of the main page that exist in the application: one line each. A screen
// built later is provided by adding its line here.
#include <QPointer>

#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "session/pin_lock.h"
#include "session/sign_in.h"
#include "ui/nav/nav.h"
#include "ui/nav/text_share.h"
#include "ui/pages/accounts/account_switch_page.h"
#include "ui/pages/admin/departments/depts_editor.h"
#include "ui/pages/admin/doctor_application/doctor_apply_page.h"
#include "ui/pages/admin/pending/pending_ops_page.h"
#include "ui/pages/admin/settings/settings_page.h"
#include "ui/pages/admin/users/users_page.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/appt_actions.h"
#include "ui/pages/cashbox/cash_page.h"
#include "ui/pages/claims/claims_page.h"
#include "ui/pages/companies/ins_companies_page.h"
#include "ui/pages/dues/due_page.h"
#include "ui/pages/equipment/devices_page.h"
#include "ui/pages/followups/followups_page.h"
#include "ui/pages/lab/lab_tests_page.h"
#include "ui/pages/logs/net_log_page.h"
#include "ui/pages/logs/sync_log_page.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/materials/materials_page.h"
#include "ui/pages/mode/mode_page.h"
#include "ui/pages/mode/theme_page.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/pages/patient_dash/patient_dash_page.h"
#include "ui/pages/pin/pin_page.h"
#include "ui/pages/quick/clinic_today_page.h"
#include "ui/pages/register/registration_page.h"
#include "ui/pages/repair/data_repair_dialog.h"
#include "ui/pages/results/results_page.h"
#include "ui/pages/services/services_page.h"
#include "ui/pages/sign_in/login_page.h"
#include "ui/pages/stats/stats_page.h"
#include "ui/pages/ticket/ticket_page.h"
#include "ui/pages/visit/start_visit.h"
#include "ui/pages/welcome_page.h"
#include "ui/pics/pic_editor.h"
#include "ui/quick/quick_flow_action.h"
#include "ui/quick/result_ready.h"

namespace main_screens {

// Fills the registry that the rest of the application opens screens and runs actions through. Each
// screen is registered as a function that makes a new page from an argument map, so registering
// constructs no page. Arguments are looked up by string key, and a key the caller left out or
// misspelt raises no error: QVariantMap::value gives an invalid QVariant, which converts to false,
// an empty string or a default-made value. The actions are coroutines, or functions returning one,
// whose bool result goes back to the caller.
void provideBuiltIns() {
    // Without "showAll" in the arguments the page is made with false, because an invalid QVariant
    // converts to false.
    provide(accounts, [](const QVariantMap& args) {
        return new AccountSwitchPage(args.value(QStringLiteral("showAll")).toBool());
    });
    provide(signIn, [](const QVariantMap&) { return new LoginPage(QString(), false, nullptr); });
    provide(welcome, [](const QVariantMap&) { return new WelcomePage; });
    provide(theme, [](const QVariantMap&) { return new ThemePage; });
    provide(mode, [](const QVariantMap&) { return new ModePage; });
    provide(followUps, [](const QVariantMap&) { return new FollowUpsPage; });
    provide(due, [](const QVariantMap&) { return new DuePage; });
    provide(results, [](const QVariantMap&) { return new ResultsPage; });
    provide(registration, [](const QVariantMap& args) { return RegistrationPage::fromArgs(args); });
    provide(doctorApply, [](const QVariantMap&) { return new DoctorApplyPage; });
    provide(settings, [](const QVariantMap&) { return new SettingsPage; });
    provide(users, [](const QVariantMap&) { return new UsersPage; });
    provide(depts, [](const QVariantMap&) { return new DeptsPage; });
    provide(pending, [](const QVariantMap&) { return new PendingOpsPage; });
    provide(stats, [](const QVariantMap&) { return new StatsPage; });
    provide(devices, [](const QVariantMap&) { return new DevicesPage; });
    // An absent or empty "start" becomes nullopt rather than an empty string, so the page can tell
    // no start action from a named one. For example, an empty map gives AppointmentsPage(false,
    // nullopt).
    provide(appts, [](const QVariantMap& args) {
        const QString startAction = args.value(QStringLiteral("start")).toString();
        return new AppointmentsPage(
            false, startAction.isEmpty() ? std::nullopt : std::optional<QString>(startAction));
    });
    // The same page class as the appointments screen above; the first constructor argument is what
    // sets the two apart, so a change to that class reaches both screens.
    provide(deskQueue, [](const QVariantMap&) { return new AppointmentsPage(true); });
    provide(syncLog, [](const QVariantMap&) { return new SyncLogPage; });
    provide(netLog, [](const QVariantMap&) { return new NetLogPage; });
    provide(newPatient, [](const QVariantMap&) { return new PatientPage; });
    // Shares PatientPage with the new patient screen, which passes no id at all. As with "start"
    // above, an empty "focus" is turned into nullopt.
    provide(patientEdit, [](const QVariantMap& args) {
        const QString focus = args.value(QStringLiteral("focus")).toString();
        return new PatientPage(args.value(QStringLiteral("id")).toString(),
                               focus.isEmpty() ? std::nullopt : std::optional<QString>(focus));
    });
    provide(labs, [](const QVariantMap&) { return new LabTestsPage; });
    provide(patientDash, [](const QVariantMap& args) {
        return new PatientDashPage(args.value(QStringLiteral("id")).toString());
    });
    provide(services, [](const QVariantMap&) { return new ServicesPage; });
    provide(materials, [](const QVariantMap&) { return new MaterialsPage; });
    provide(cash, [](const QVariantMap&) { return new CashPage; });
    provide(claims, [](const QVariantMap&) { return new ClaimsPage; });
    provide(insCompanies, [](const QVariantMap&) { return new InsCompaniesPage; });
    // The caller has to put a ClinicDay itself into the variant. A missing value, or one of a type
    // that can't be converted, yields a default-constructed ClinicDay without any error.
    provide(clinicToday, [](const QVariantMap& args) {
        return new ClinicTodayPage(args.value(QStringLiteral("day")).value<ClinicDay>());
    });
    provide(ticket, [](const QVariantMap& args) {
        return new TicketPage(args.value(QStringLiteral("id")).toString());
    });
    // The coroutine lambdas here capture nothing and take the argument map by value. Both matter:
    // a capture would live in the lambda object, which may be gone when the coroutine resumes,
    // while parameters taken by value are kept in the coroutine's own frame.
    provideAction(QStringLiteral("lockNow"), [](QWidget*, QVariantMap) -> QCoro::Task<bool> {
        QCoro::Task<> locking = PinPage::lockNow();
        co_await locking;
        co_return true;
    });
    // The clear has to finish before ensureSet starts; the other way round, the clear would come
    // last. The result is true once both have ended, whatever was chosen in between.
    provideAction(QStringLiteral("changePin"), [](QWidget*, QVariantMap) -> QCoro::Task<bool> {
        QCoro::Task<> clearing = PinLock::clear();
        co_await clearing;
        QCoro::Task<> setting = PinPage::ensureSet();
        co_await setting;
        co_return true;
    });
    // The bool from the dialog only decides whether to go to the sign-in page. The action itself
    // returns true on either path.
    provideAction(QStringLiteral("dataRepair"), [](QWidget* context, QVariantMap) -> QCoro::Task<bool> {
        QCoro::Task<bool> repairing = showDataRepairSignedIn(context);
        const bool signInAgain = co_await repairing;
        // The dialog said to sign in again: the session is left as an account switch leaves it (the
        // account stays remembered) and the sign-in page takes its place.
        if (signInAgain && AppSession::hasSession()) {
            // Leaving is awaited before the pages are replaced, so the sign-in page is made after
            // the session has been left. The navigator is looked up after that wait and may be
            // null, in which case the pages stay as they are.
            QCoro::Task<> leaving = SignIn::leave();
            co_await leaving;
            if (Nav* nav = nav::appNav()) nav->replaceAll(new LoginPage(QString(), false, nullptr));
        }
        co_return true;
    });
    // The result of the appointment's own action is passed on unchanged, unlike in the actions
    // above, which return true regardless.
    provideAction(QStringLiteral("apptActions"), [](QWidget* context, QVariantMap args) -> QCoro::Task<bool> {
        QCoro::Task<bool> acting =
            appointments_page::apptActionsById(context, args.value(QStringLiteral("id")).toString());
        co_return co_await acting;
    });
    // Registered directly, so this function's signature has to stay compatible with what
    // provideAction accepts; the same holds for quickFlow below.
    provideAction(QStringLiteral("startVisit"), visit_start::startVisit);
    provideAction(QStringLiteral("tellResult"), [](QWidget* context, QVariantMap args) -> QCoro::Task<bool> {
        // The widget can be destroyed while the appointment is being read. The QPointer turns null
        // in that case, where the raw context pointer would dangle.
        QPointer<QWidget> from(context);
        QCoro::Task<std::optional<MedAppt>> reading =
            MedStore::getAppt(args.value(QStringLiteral("id")).toString());
        const std::optional<MedAppt> ticket = co_await reading;
        // False is returned both when no appointment was found for the id and when the asking
        // widget has gone, so the caller can't tell the two apart.
        if (!ticket || !from) co_return false;
        QCoro::Task<bool> telling = result_ready::tellResultReady(from, *ticket);
        co_return co_await telling;
    });
    provideAction(QStringLiteral("quickFlow"), quick_flow_action::run);
    // A plain function rather than a coroutine: it hands on the task that editMine returns, and
    // its result becomes the result of the action.
    provideAction(QStringLiteral("myPicture"),
                  [](QWidget* context, QVariantMap) { return pic_editor::editMine(context); });
    // A missing title or text is passed on as an empty string.
    provideAction(QStringLiteral("share"), [](QWidget* context, QVariantMap args) -> QCoro::Task<bool> {
        QCoro::Task<bool> sharing = text_share::share(context, args.value(QStringLiteral("title")).toString(),
                                                      args.value(QStringLiteral("text")).toString());
        co_return co_await sharing;
    });
}

}  // namespace main_screens
