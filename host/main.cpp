// NUV Clinic: one instance per user session, the main window and the loaded application.
#include <unistd.h>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "app_loader.h"
#include "debug_port_guard.h"
#include "host_application.h"
#include "host_window.h"
#include "print_origin.h"
#include "quit_signals.h"
#include "single_instance.h"
#include "web_gpu.h"
#include "web_sandbox.h"

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The print view's scheme is read by the web engine once, before the application object exists.
    print_origin::registerScheme();
    debug_port_guard::apply(argc, argv);
    web_gpu::offForPrinting();
    const QString sandboxOff = web_sandbox::offForRoot(::geteuid());
    if (!sandboxOff.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(sandboxOff));
    HostApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvex Works"));
    QCoreApplication::setApplicationName(QStringLiteral("NUV Clinic"));

    SingleInstance instance(QStringLiteral("NUVClinicRunning"));
    if (!instance.acquire()) {
        instance.signalRunning();
        return 0;
    }

    HostWindow window;
    // A session's end (log-out, shutdown, kill, Ctrl+C in a terminal) quits as the window's close does.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::requested, &window, &HostWindow::quit);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &HostWindow::bringToFront);
    application.setErrorSink([&window](std::exception_ptr e) {
        if (window.context().reportError) window.context().reportError(e);
    });
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    window.context().arguments = args;

    // Start-up timing for the cold-start benchmark and the hand-over check of the tests.
    if (qEnvironmentVariableIsSet("NUV_REPORT_FIRST_FRAME")) {
        QObject::connect(&instance, &SingleInstance::activationRequested, &window, [] {
            std::fprintf(stderr, "activated\n");
            std::fflush(stderr);
        });
        QObject::connect(&window, &HostWindow::firstFramePainted, &window, [&sinceStart] {
            std::fprintf(stderr, "first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stderr);
            if (qEnvironmentVariableIsSet("NUV_EXIT_AFTER_FIRST_FRAME"))
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    }

    QString error;
    if (!AppLoader::start(window.context(), &error)) {
        std::fprintf(stderr, "NUVClinic: %s\n", qPrintable(error));
        return 1;
    }
    return application.exec();
}
