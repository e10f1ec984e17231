#include "main.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_fonts.h"
#include "core/l10n.h"
#include "core/uncaught.h"
#include "net/crash.h"
#include "net/device_ident.h"
#include "nuv_ui/nuv_mark_painter.h"
#include "print/printer_settings.h"
#include "ui/error_notice.h"
#include "ui/nav.h"
#include "ui/pages/start_page.h"
#include "ui/quick/quick_mode.h"
#include "ui/rebuild.h"
#include "ui/safe_error_widget.h"
#include "ui/start_failed_page.h"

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

}  // namespace

ClinicApp::ClinicApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clinic-app"));
    setWindowTitle(QStringLiteral("NUV Clinic"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    nav_ = new Nav(this);
    box->addWidget(nav_);
    nav::setAppNav(nav_);
    nav_->replaceAll(buildGuarded([] { return new StartPage(); }));
    connect(AppFonts::changed(), &Notifier::changed, this, [this] { rebuild(false); });
    followLanguage(this);
}

ClinicApp::~ClinicApp() {
    if (nav::appNav() == nav_) nav::setAppNav(nullptr);
}

void ClinicApp::rebuild(bool repaint) { rebuildAll(this, repaint); }

StartFailedApp::StartFailedApp(std::exception_ptr error, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("start-failed-app"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new StartFailedPage(std::move(error), [] { return app::start(); }, this));
    followLanguage(this);
}

namespace app {

nuv::HostContext* host() { return hostRef(); }
void setHost(nuv::HostContext* context) { hostRef() = context; }

QCoro::Task<> appInit() {
    co_await PrinterSettings::load();
    co_await DeviceIdent::init();
}

QCoro::Task<> start() {
    std::exception_ptr failure;
    try {
        co_await L::load();
        co_await AppFonts::load();
        co_await QuickMode::loadDevice();
        co_await appInit();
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
    if (context) context->reportError = [](std::exception_ptr e) { reportFrameworkError(e); };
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

extern "C" void nuv_app_main(nuv::HostContext* context) { app::run(context); }
