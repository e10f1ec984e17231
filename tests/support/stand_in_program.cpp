// The clinic server stand-in as a program of its own, for trying sign-in, sync and two devices
// without a clinic server: it listens on loopback only, serves a sample clinic with two users, prints
// how to sign in to it and runs until it is interrupted or terminated.
//
//   clinic_server [--port N]    (default 8780; 0 takes a free port)
#include <pthread.h>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>

#include "support/clinic_admin.h"
#include "support/clinic_stand_in.h"

namespace {

constexpr int kClinicServerPort = 8780;

struct SampleUser {
    const char* name;
    const char* password;
    const char* shown;
    bool admin;
};

constexpr const char* kClinicCode = "clinic-a";
constexpr SampleUser kSampleUsers[] = {
    {"omar", "pw-omar", "Omar Haddad", true},
    {"lina", "pw-lina", "Lina Saad", false},
};

// The port asked for on the command line; nothing when the line is not understood.
std::optional<int> clinicServerPort(const QStringList& args) {
    int port = kClinicServerPort;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--port") || i + 1 >= args.size()) return std::nullopt;
        bool ok = false;
        port = args[++i].toInt(&ok);
        if (!ok || port < 0 || port > 65535) return std::nullopt;
    }
    return port;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<int> port = clinicServerPort(app.arguments());
    if (!port) {
        std::fprintf(stderr, "usage: clinic_server [--port N]\n");
        return 2;
    }
    // The server's threads inherit the blocked signals, so only the wait below takes them.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    try {
        testing_support::ClinicStandIn standIn(*port);
        testing_support::ClinicAdmin admin(standIn.server(), standIn.reference());
        for (const SampleUser& u : kSampleUsers)
            standIn.addUser(QString::fromLatin1(kClinicCode), QString::fromLatin1(u.name),
                            QString::fromLatin1(u.password), QString::fromLatin1(u.shown), u.admin);
        std::printf("Clinic server stand-in at %s\n", qPrintable(standIn.server().baseUrl()));
        std::printf("On the sign-in page: Connection settings > Local server, this address, Save.\n");
        std::printf("Clinic: %s\n", kClinicCode);
        for (const SampleUser& u : kSampleUsers)
            std::printf("User: %s  password: %s%s\n", u.name, u.password, u.admin ? "  (administrator)" : "");
        std::printf("Ctrl+C stops it; what it holds goes with it.\n");
        std::fflush(stdout);
        int signal = 0;
        sigwait(&ending, &signal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clinic server stand-in: %s\n", e.what());
        return 1;
    }
    return 0;
}
