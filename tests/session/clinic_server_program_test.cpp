// The stand-in run as a program of its own, as a developer starts it: it says where it listens, and
// the application signs in to that address and loads the clinic from it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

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
    // Starts the program on a free port; its printed address, or empty when it printed none.
    QString startProgram() {
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/clinic_server"));
        program.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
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

TEST_F(ClinicServerProgramTest, APortThatIsTakenEndsTheProgramWithItsReason) {
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/clinic_server"));
    program.setArguments({QStringLiteral("--port"), QString::number(server.port())});
    program.start();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("cannot listen"));
}

}  // namespace
