#include "main.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "core/env/app_paths.h"
#include "core/l10n/l10n.h"
#include "core/l10n/qt_texts.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/file_vault.h"
#include "data/local/local_store.h"
#include "net/api_client.h"
#include "net/device_ident.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/nuv_mark_painter.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "print/engine/print_font.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "session/creds.h"
#include "session/onboard.h"
#include "session/pin_lock.h"
#include "session/sign_in.h"
#include "session/update_service.h"
#include "sync/auto_sync.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/pin/pin_page.h"
#include "ui/pages/repair/data_repair_dialog.h"
#include "ui/pages/sign_in/login_page.h"
#include "ui/pages/start_failed/start_failed_page.h"
#include "ui/pages/start_page.h"
#include "ui/quick/quick_mode.h"
#include "ui/start/app_lifecycle.h"
#include "ui/start/close_down.h"
#include "ui/start/error_notice.h"
#include "ui/start/page_frames.h"
#include "ui/start/safe_error_widget.h"
#include "ui/theme/clinic_theme.h"
#include "ui/theme/theme_choice.h"

namespace {

nuv::HostContext*& hostRef() {
    static nuv::HostContext* h = nullptr;
    return h;
}

void applyDirection() {
    QGuiApplication::setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
}

// A root follows the language: direction and texts change, the open screens stay.
void followLanguage(QWidget* root) {
    QObject::connect(L::changed(), &Notifier::changed, root, [] {
        applyDirection();
        fx::applyClinicTheme();
        retranslateAll();
    });
}

void handRoot(QWidget* root) {
    applyDirection();
    nuv::HostContext* h = hostRef();
    if (h && h->setRoot) {
        h->setRoot(root);
        if (h->firstFrame) QTimer::singleShot(0, root, [h] { h->firstFrame(); });
    } else {
        root->show();
    }
}

// For the program's own start-up tests and benchmarks, with NUV_REPORT_PAGES set: each page that
// comes on top of the root navigator is reported on stderr at its first painted frame ("page" and
// its class), with the place on screen of the controls NUV_REPORT_CONTROLS names (comma-separated
// keys); NUV_EXIT_AFTER_PAGE names the class of the page whose first frame ends the program;
// NUV_SHOT_DIR keeps a picture of the window two seconds after each page, as "<class>.png".
class PageReporter : public QObject {
  public:
    explicit PageReporter(Nav* nav) : QObject(nav) {
        keys_ = qEnvironmentVariable("NUV_REPORT_CONTROLS").split(u',', Qt::SkipEmptyParts);
        exitAfter_ = qEnvironmentVariable("NUV_EXIT_AFTER_PAGE");
        shotDir_ = qEnvironmentVariable("NUV_SHOT_DIR");
        new PageFrames(nav, [this](QWidget* page) { report(page); });
    }

  private:
    void report(const QPointer<QWidget>& page) {
        const char* kind = page->metaObject()->className();
        std::fprintf(stderr, "page %s\n", kind);
        for (const QString& key : std::as_const(keys_)) {
            const QWidget* w = page->findChild<QWidget*>(key);
            if (!w || !w->isVisible()) continue;
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            std::fprintf(stderr, "control %s %d %d %d %d\n", qPrintable(key), at.x(), at.y(), w->width(),
                         w->height());
        }
        std::fflush(stderr);
        if (exitAfter_ == QLatin1String(kind)) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        if (!shotDir_.isEmpty())
            QTimer::singleShot(2000, this,
                               [page, file = QDir(shotDir_).filePath(QLatin1String(kind) + ".png")] {
                                   if (!page || !page->window()->grab().save(file)) return;
                                   std::fprintf(stderr, "shot %s\n", page->metaObject()->className());
                                   std::fflush(stderr);
                               });
    }

    QStringList keys_;
    QString exitAfter_;
    QString shotDir_;
};

// The palette of the signed-in owner lives among that owner's entries of the local database.
class OwnerThemeStore : public ThemeUserStore {
  public:
    QString owner() const override { return LocalStore::owner(); }
    QCoro::Task<OJson> getJson(QString key) override {
        QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(key);
        co_return (co_await reading).value_or(OJson());
    }
    QCoro::Task<> setJson(QString key, OJson value) override {
        QCoro::Task<> writing = LocalStore::setJson(key, std::move(value));
        co_await writing;
    }
};

// Printed documents use the typeface chosen for the screens; the print layer cannot see the kit.
void handFontToPrinting() {
    const FontChoice& c = AppFonts::current();
    PrintFont::setCurrent({c.files, c.arabicFiles, c.arabicFamily.has_value(), c.looseLines});
}

// The hooks the services call into the screens; a retried start installs them again.
void wireServices() {
    ErrorNotice::setRepairAction(
        [](std::exception_ptr e) { Uncaught::spawn(showDataRepair(nav::appContext(), e)); });
    ThemeChoice::setUserStore(std::make_shared<OwnerThemeStore>());
    SyncService::setOnWarning([](QString message) {
        QPointer<QWidget> context = nav::appContext();
        if (!context) return;
        Crash::run(
            [context, message]() -> QCoro::Task<> {
                if (!context) co_return;
                QCoro::Task<> showing = dialogs::alert(context, L::t(QStringLiteral("warn")), message);
                co_await showing;
            },
            QStringLiteral("SyncService.Warning"));
    });
    // A refused background check has already waited for the sync and cleared the session: every
    // screen gives way to the sign-in page, which shows the server's reason.
    SignIn::setOnSessionEnded([](QString message) -> QCoro::Task<> {
        Nav* nav = nav::appNav();
        if (!nav) co_return;
        nav->replaceAll(buildGuarded([message] { return new LoginPage(message, false, nullptr); }));
        co_return;
    });
    UpdateService::setOnOffer([](UpdateService::Offer offer) -> QCoro::Task<> {
        QPointer<QWidget> context = nav::appContext();
        if (!context) co_return;
        dialogs::ConfirmOptions buttons;
        buttons.yes = L::t(QStringLiteral("update.now"));
        buttons.no = L::t(QStringLiteral("update.later"));
        QCoro::Task<bool> asking =
            dialogs::confirm(context, L::t(QStringLiteral("update.title")),
                             L::f(QStringLiteral("update.msg"), {offer.offered, offer.current}), buttons);
        if (co_await asking) QDesktopServices::openUrl(offer.installer);
    });
}

// The host's way out: `done` runs once the database is closed, whatever happened on the way.
QCoro::Task<> closeDownThen(std::function<void()> done) {
    QCoro::Task<> closing = close_down::run();
    co_await closing;
    done();
}

}  // namespace

ClinicApp::ClinicApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clinic-app"));
    setWindowTitle(QStringLiteral("NUV Clinic"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    nav_ = new Nav(this);
    box->addWidget(nav_);
    nav::setAppNav(nav_);
    fx::applyClinicTheme();
    if (qEnvironmentVariableIsSet("NUV_REPORT_PAGES")) new PageReporter(nav_);
    nav_->replaceAll(buildGuarded([] { return new StartPage(); }));
    connect(AppFonts::changed(), &Notifier::changed, this, [this] {
        handFontToPrinting();
        rebuild(false);
    });
    connect(NuvTheme::changed(), &Notifier::changed, this, [this] { rebuild(true); });
    followLanguage(this);
    // Hidden: the automatic sync stops ticking; shown again: a quiet cycle starts at once.
    new AppLifecycle(
        this,
        [] {
            AutoSync::setEnabled(false);
            PinLock::wentToBackground();
        },
        [] {
            AutoSync::returned();
            Crash::run([] { return PinPage::lockIfDue(); }, QStringLiteral("App.Resumed"));
        });
    Crash::run([] { return AutoSync::start(); }, QStringLiteral("AutoSync.Start"));
}

ClinicApp::~ClinicApp() {
    if (nav::appNav() == nav_) nav::setAppNav(nullptr);
}

void ClinicApp::rebuild(bool repaint) {
    fx::applyClinicTheme();
    rebuildAll(this, repaint);
}

StartFailedApp::StartFailedApp(std::exception_ptr error, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("start-failed-app"));
    try {
        fx::applyClinicTheme();
    } catch (...) {
        // The toolkit's default look stays.
    }
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new StartFailedPage(
        std::move(error), [] { return app::start(); }, this));
    followLanguage(this);
}

namespace app {

nuv::HostContext* host() {
    return hostRef();
}
void setHost(nuv::HostContext* context) {
    hostRef() = context;
}

QCoro::Task<> appInit() {
    auto loadingPrinters = PrinterSettings::load();
    co_await loadingPrinters;
    auto identifying = DeviceIdent::init();
    co_await identifying;
    auto connecting = ApiClient::init();
    co_await connecting;
    auto migratingAccounts = Accounts::migrate();
    co_await migratingAccounts;
    auto migratingPins = PinLock::migrate();
    co_await migratingPins;
    Creds::installHooks();
    Onboard::installHooks();
    auto settingUpSync = SyncService::init();
    co_await settingUpSync;
    // Plain copies opened in the system viewer last time do not outlive that run; removed
    // on a worker, after the data folder is resolved here so the worker only reads its cached path.
    AppPaths::dataNow();
    QThreadPool::globalInstance()->start([] { FileVault::cleanOpenTemp(); });
    wireServices();
}

QCoro::Task<> start() {
    std::exception_ptr failure;
    try {
        auto loadingTexts = L::load();
        co_await loadingTexts;
        QtTexts::follow();
        auto loadingFonts = AppFonts::load();
        co_await loadingFonts;
        handFontToPrinting();
        auto loadingTheme = ThemeChoice::loadDevice();
        co_await loadingTheme;
        auto loadingMode = QuickMode::loadDevice();
        co_await loadingMode;
        auto initialising = appInit();
        co_await initialising;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        if (failure) {
            Crash::log(failure, QStringLiteral("Start"));
            handRoot(new StartFailedApp(failure));
        } else {
            handRoot(new ClinicApp());
        }
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("Start"));
    }
}

void run(nuv::HostContext* context) {
    setHost(context);
    PrintRouter::useChannel(context && context->channels ? context->channels->find(nuv::printChannelName())
                                                         : nullptr);
    if (context) {
        context->reportError = [](std::exception_ptr e) { reportFrameworkError(e); };
        context->closeDown = [](std::function<void()> done) {
            Crash::run([done = std::move(done)] { return closeDownThen(done); },
                       QStringLiteral("App.CloseDown"));
        };
    }
    AppFonts::registerAll();
    NuvMarkPainter::installOnBands();
    setFrameworkErrorHook([](std::exception_ptr e) {
        Crash::log(e, QStringLiteral("Framework"));
        ErrorNotice::show(e);
    });
    Uncaught::setHandler([](std::exception_ptr e) {
        Crash::log(e, QStringLiteral("Platform"));
        ErrorNotice::show(e);
    });
    Uncaught::spawn(start());
}

}  // namespace app

extern "C" void nuv_app_main(nuv::HostContext* context) {
    app::run(context);
}
