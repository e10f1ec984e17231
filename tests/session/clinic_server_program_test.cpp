// The stand-in run as a program of its own, as a developer starts it: it says where it listens, and
// the application signs in to that address and loads the clinic from it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "data/records/med_essentials.h"
#include "session/session_fixture.h"

namespace {

class ClinicServerProgramTest : public SessionTest {
  protected:
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            program.waitForFinished(5000);
        }
        SessionTest::TearDown();
    }
    // Starts the program on a free port (with `more` arguments); its printed address, or empty when
    // it printed none.
    QString startProgram(const QStringList& more = {}) {
        said.clear();
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/clinic_server"));
        program.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + more);
        program.start();
        if (!program.waitForStarted(5000)) return {};
        static const QRegularExpression at(QStringLiteral("at (http://127\\.0\\.0\\.1:\\d+)\\n"));
        while (!at.match(QString::fromUtf8(said)).hasMatch()) {
            if (!program.waitForReadyRead(5000)) return {};
            said += program.readAllStandardOutput();
        }
        // The rest of the greeting follows in the same write.
        program.waitForReadyRead(200);
        said += program.readAllStandardOutput();
        return at.match(QString::fromUtf8(said)).captured(1);
    }
    // Stops the program as Ctrl+C does.
    void stopProgram() {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(5000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
    // Signs in to the program at the address with the HTTP client alone.
    static void signInTo(const QString& address, const QString& user) {
        testing_support::run(ApiClient::setLocalUrl(address));
        const Js reply = testing_support::run(ApiClient::login("clinic-a", user, "pw-" + user, ""));
        ASSERT_TRUE(reply.b("ok")) << reply.raw().dump();
    }
    static QStringList patientNames() {
        QStringList out;
        for (const Js& row : testing_support::run(ApiClient::changes(0, 0, 0, 0, "", 0)).list("patients"))
            out << row.s("Name");
        return out;
    }
    static long long savePatient(const QString& id, const QString& name) {
        const OJson payload{{"Id", id.toStdString()}, {"BaseStamp", 0}, {"Name", name.toStdString()}};
        const Js reply = testing_support::run(
            ApiClient::postRawJson("Med/PatientSave", QString::fromStdString(payload.dump())));
        EXPECT_TRUE(reply.b("ok")) << reply.raw().dump();
        return reply.i("stamp");
    }
    QProcess program;
    QByteArray said;
};

TEST_F(ClinicServerProgramTest, TheProgramSaysHowToSignInAndTheApplicationSignsInToIt) {
    const QString address = startProgram();
    ASSERT_FALSE(address.isEmpty()) << said.toStdString();
    EXPECT_NE(address, server.baseUrl());
    for (const char* line :
         {"Clinic: clinic-a", "User: omar  password: pw-omar", "User: lina  password: pw-lina"})
        EXPECT_TRUE(said.contains(line)) << line << "\n" << said.toStdString();

    testing_support::run(ApiClient::setLocalUrl(address));
    const SignInResult wrong = testing_support::run(SignIn::online(cred("omar", "not-the-password")));
    EXPECT_NE(wrong.outcome, SignInOutcome::ok);
    const SignInResult r = testing_support::run(SignIn::online(cred("omar", "pw-omar")));
    ASSERT_EQ(r.outcome, SignInOutcome::ok) << r.message.value_or("").toStdString();
    // The sync that follows a sign-in runs against the program too; it ends before the program does.
    testing_support::run(SyncService::waitIdle());
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_TRUE(AppSession::med().ok);
    // None of it went to the suite's own stand-in.
    EXPECT_EQ(server.logins(), 0);
}

TEST_F(ClinicServerProgramTest, ItsTwoUsersAreDoctorsOfTheirOwnNamesAndRights) {
    const QString address = startProgram();
    ASSERT_FALSE(address.isEmpty()) << said.toStdString();
    struct Case {
        const char* user;
        const char* doctor;
        bool admin;
        int rights;
    };
    const Case cases[] = {{"omar", "Dr. Omar Haddad", true, -1}, {"lina", "Dr. Lina Saad", false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_TRUE(said.contains(QByteArray("(") + c.doctor)) << said.toStdString();
        signInTo(address, c.user);
        const MedEssentials med =
            MedEssentials::fromJs(testing_support::run(ApiClient::postForm("Med/Essentials")));
        EXPECT_EQ(med.doctor.fullName, c.doctor);
        EXPECT_TRUE(med.doctor.isDoctor);
        EXPECT_EQ(med.admin, c.admin);
        EXPECT_EQ(med.rights, c.rights);
        // Both are the clinic's doctors, to book and send patients to.
        QStringList doctors;
        for (const auto& d : med.doctors) doctors << d.fullName;
        EXPECT_EQ(doctors, (QStringList{"Dr. Omar Haddad", "Dr. Lina Saad"}));
    }
}

TEST_F(ClinicServerProgramTest, WithAStateFileWhatTheDevicesSentOutlivesARestartAndWithoutItNot) {
    QTemporaryDir folder;
    const QString state = folder.filePath("clinic-server.json");
    QString address = startProgram({"--state", state});
    ASSERT_FALSE(address.isEmpty()) << said.toStdString();
    EXPECT_TRUE(said.contains("kept in")) << said.toStdString();
    signInTo(address, "omar");
    const long long first = savePatient("p1", "Huda Ali");
    stopProgram();
    EXPECT_EQ(QFile(state).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    address = startProgram({"--state", state});
    ASSERT_FALSE(address.isEmpty()) << said.toStdString();
    signInTo(address, "lina");
    EXPECT_EQ(patientNames(), QStringList{"Huda Ali"});
    // Its stamps go on from where they were, so that the devices' cursors stay behind them.
    EXPECT_GT(savePatient("p2", "Nour Aziz"), first);
    stopProgram();

    address = startProgram();
    ASSERT_FALSE(address.isEmpty()) << said.toStdString();
    signInTo(address, "omar");
    EXPECT_TRUE(patientNames().isEmpty());
}

TEST_F(ClinicServerProgramTest, APortThatIsTakenEndsTheProgramWithItsReason) {
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/clinic_server"));
    program.setArguments({QStringLiteral("--port"), QString::number(server.port())});
    program.start();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("cannot listen"));
}

}  // namespace
