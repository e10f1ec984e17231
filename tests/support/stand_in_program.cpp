// The clinic server stand-in as a program of its own, for trying sign-in, sync and two devices
// without a clinic server: it listens on loopback only, serves a sample clinic with two doctors,
// prints how to sign in to it and runs until it is interrupted or terminated. With a state file it
// keeps its records there, so that a restart finds what the devices sent.
//
//   clinic_server [--port N] [--state FILE]    (port 8780 by default, 0 takes a free one; without
//                                               a state file everything is kept in memory only)
#include <pthread.h>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>

#include "support/clinic_admin.h"
#include "support/clinic_stand_in.h"

namespace {

using OJson = nlohmann::ordered_json;

constexpr int kClinicServerPort = 8780;

// A user of the sample clinic: the sign-in, and who the clinic's essentials say they are.
struct SampleUser {
    const char* name;
    const char* password;
    const char* shown;
    bool admin;
    const char* doctorName;
    const char* specialty;
    int rights;  // -1 all but claims; 1 book, 2 patient cards, 4 billing and cash
};

constexpr const char* kClinicCode = "clinic-a";
constexpr SampleUser kSampleUsers[] = {
    {"omar", "pw-omar", "Omar Haddad", true, "Dr. Omar Haddad", "Internal medicine", -1},
    {"lina", "pw-lina", "Lina Saad", false, "Dr. Lina Saad", "Paediatrics", 1 | 2 | 4},
};

struct Options {
    int port = kClinicServerPort;
    QString state;  // empty: in memory only
};

// The options of the command line; nothing when the line is not understood.
std::optional<Options> clinicServerOptions(const QStringList& args) {
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return std::nullopt;
        if (args[i] == QLatin1String("--port")) {
            bool ok = false;
            options.port = args[++i].toInt(&ok);
            if (!ok || options.port < 0 || options.port > 65535) return std::nullopt;
        } else if (args[i] == QLatin1String("--state")) {
            options.state = args[++i];
            if (options.state.isEmpty()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Each sample user a doctor of their own, with their own rights; both are the clinic's doctors.
void tellWhoIsWho(testing_support::ClinicStandIn& standIn, testing_support::ClinicAdmin& admin) {
    OJson essentials = standIn.reference().essentials();
    OJson doctors = OJson::array();
    OJson users = OJson::array();
    long long uid = 0;
    for (const SampleUser& u : kSampleUsers) {
        doctors.push_back({{"userName", u.name},
                           {"fullName", u.doctorName},
                           {"specialty", u.specialty},
                           {"licenseNo", "L-" + std::to_string(1001 + uid)},
                           {"status", 2},
                           {"deptId", "gen"},
                           {"deptIds", {"gen"}}});
        users.push_back({{"uid", ++uid},
                         {"userName", u.name},
                         {"displayName", u.shown},
                         {"isActive", true},
                         {"isMain", u.admin},
                         {"isDoctor", true},
                         {"rightsCustom", u.rights != -1},
                         {"locked", false},
                         {"lastLogin", ""},
                         {"depts", {"gen"}},
                         {"role", ""},
                         {"deleted", false},
                         {"rights", u.rights}});
        OJson doctor = essentials["doctor"];
        doctor["fullName"] = u.doctorName;
        doctor["specialty"] = u.specialty;
        doctor["licenseNo"] = "L-" + std::to_string(1000 + uid);
        standIn.reference().setProfile(QString::fromLatin1(u.name),
                                       {{"doctor", doctor}, {"admin", u.admin}, {"rights", u.rights}});
    }
    essentials["doctors"] = doctors;
    essentials["letterhead"]["doctors"] = OJson::array();
    standIn.reference().setEssentials(essentials);
    admin.setUsers(users);
}

// The kept records of the state file; nothing kept when there is no such file yet.
void restoreState(testing_support::ClinicRecords& records, const QString& path) {
    QFile file(path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    const OJson kept = OJson::parse(file.readAll().toStdString(), nullptr, false);
    if (kept.is_discarded()) throw std::runtime_error(path.toStdString() + " is not a state file");
    records.restore(kept);
}

// Writes the records whole or not at all, readable by this user only: they hold patient files.
void keepState(const testing_support::ClinicRecords& records, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::fromStdString(records.saved().dump()));
    if (!file.commit()) throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = clinicServerOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: clinic_server [--port N] [--state FILE]\n");
        return 2;
    }
    // The server's threads inherit the blocked signals, so only the wait below takes them.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    try {
        testing_support::ClinicStandIn standIn(options->port);
        testing_support::ClinicAdmin admin(standIn.server(), standIn.reference());
        for (const SampleUser& u : kSampleUsers)
            standIn.addUser(QString::fromLatin1(kClinicCode), QString::fromLatin1(u.name),
                            QString::fromLatin1(u.password), QString::fromLatin1(u.shown), u.admin);
        tellWhoIsWho(standIn, admin);
        if (!options->state.isEmpty()) restoreState(standIn.records(), options->state);
        std::printf("Clinic server stand-in at %s\n", qPrintable(standIn.server().baseUrl()));
        std::printf("On the sign-in page: Connection settings > Local server, this address, Save.\n");
        std::printf("Clinic: %s\n", kClinicCode);
        for (const SampleUser& u : kSampleUsers)
            std::printf("User: %s  password: %s  (%s%s)\n", u.name, u.password, u.doctorName,
                        u.admin ? ", administrator" : "");
        if (options->state.isEmpty())
            std::printf("Ctrl+C stops it; what it holds goes with it (--state FILE keeps it).\n");
        else
            std::printf("Ctrl+C stops it; its records are kept in %s.\n", qPrintable(options->state));
        std::fflush(stdout);
        // Every second, the records are written when a change was made since the last write.
        long long written = standIn.records().stamp();
        const timespec second{1, 0};
        for (;;) {
            const bool stopping = sigtimedwait(&ending, nullptr, &second) > 0;
            if (!options->state.isEmpty() && (stopping || standIn.records().stamp() != written)) {
                written = standIn.records().stamp();
                keepState(standIn.records(), options->state);
            }
            if (stopping) break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clinic server stand-in: %s\n", e.what());
        return 1;
    }
    return 0;
}
