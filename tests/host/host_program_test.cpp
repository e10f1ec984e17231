#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "host_window.h"
#include "print_channel.h"
#include "print_view_fixture.h"
#include "single_instance.h"
#include "support/async.h"
#include "web_gpu.h"
#include "web_sandbox.h"

using testing_support::waitUntil;

namespace {

TEST(HostWindow, TitleSizeAndPlaceAndHiddenUntilTheFirstFrame) {
    HostWindow w;
    EXPECT_EQ(w.windowTitle(), "NUV Clinic");
    EXPECT_EQ(w.geometry(), QRect(10, 10, 1280, 720));
    EXPECT_FALSE(w.isVisible());
    ASSERT_NE(w.context().channels, nullptr);
    EXPECT_NE(w.context().channels->find(nuv::printChannelName()), nullptr);
    w.context().setRoot(new QWidget());
    EXPECT_FALSE(w.isVisible());
    w.context().firstFrame();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.revealed());
}

// Counts the paints of a widget.
class Paints : public QObject {
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

TEST(HostWindow, TheFirstFrameIsReportedAfterItWasPainted) {
    HostWindow w;
    auto* root = new QWidget();
    Paints paints;
    root->installEventFilter(&paints);
    w.context().setRoot(root);
    int reports = 0;
    int paintedAtReport = -1;
    QObject::connect(&w, &HostWindow::firstFramePainted, [&] {
        ++reports;
        paintedAtReport = paints.count;
    });
    w.context().firstFrame();
    EXPECT_EQ(reports, 0);  // shown, not yet painted
    ASSERT_TRUE(waitUntil([&] { return reports > 0; }));
    EXPECT_GE(paintedAtReport, 1);
    // A second hand-over of the first frame reports nothing more.
    w.context().firstFrame();
    root->update();
    QTest::qWait(50);
    EXPECT_EQ(reports, 1);
}

// Closing the window is the program's quit: the application closes down first, and only once.
TEST(HostWindow, CloseLetsTheApplicationCloseDownFirst) {
    HostWindow w;
    w.context().setRoot(new QWidget());
    w.context().firstFrame();
    int closeDowns = 0;
    w.context().closeDown = [&](std::function<void()>) { ++closeDowns; };
    w.close();
    EXPECT_EQ(closeDowns, 1);
    EXPECT_TRUE(w.isVisible());  // stays until the application said it is done
    w.close();
    w.quit();
    EXPECT_EQ(closeDowns, 1);
}

TEST(SingleInstance, OnlyOneHolderPerSession) {
    SingleInstance first("NUVClinicRunningTest");
    ASSERT_TRUE(first.acquire());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    // The second holder runs in another process in real use; the lock is per process, so
    // the hand-over socket is what a second start talks to.
    SingleInstance second("NUVClinicRunningTest");
    EXPECT_FALSE(second.acquire());
    // signalRunning waits for the answer, which this thread's event loop gives: run it from a timer.
    QTimer::singleShot(0, [&] { second.signalRunning(100); });
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
}

// Runs the real program: a second start hands over to the first and ends with 0.
// The program's environment with a home of its own, reporting its first frame.
QProcessEnvironment hostProgramEnv(const QTemporaryDir& home, const char* platform) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("NUV_REPORT_FIRST_FRAME", "1");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("LOCALAPPDATA", home.filePath("local"));
    // The instance socket and the global lock live in the temporary folder: one of its own keeps
    // other tests' programs, started at the same time, from answering for this one.
    env.insert("TMPDIR", home.filePath("tmp"));
    QDir().mkpath(home.filePath("tmp"));
    QDir().mkpath(home.filePath("run"));
    QFile::setPermissions(home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

TEST(HostProgram, SecondStartBringsTheFirstToTheFrontAndExitsWithZero) {
    const QString program = qEnvironmentVariable("NUV_PROGRAM");
    ASSERT_FALSE(program.isEmpty());
    QTemporaryDir home;
    const QProcessEnvironment env = hostProgramEnv(home, "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    QByteArray firstErr;
    QObject::connect(&first, &QProcess::readyReadStandardError,
                     [&] { firstErr += first.readAllStandardError(); });
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return firstErr.contains("first-frame-ms"); }, 30000))
        << firstErr.toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("first-frame-ms"));
    EXPECT_TRUE(waitUntil([&] { return firstErr.contains("activated"); }, 10000)) << firstErr.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
}

// On a real display the web engine would load the system's GL driver with the application object;
// the program reaches its first frame without any of it, and the print suite above runs in the same
// setting.
TEST(HostProgram, OnAnXDisplayTheFirstFrameComesWithoutAGlDriver) {
    const QString program = qEnvironmentVariable("NUV_PROGRAM");
    ASSERT_FALSE(program.isEmpty());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(hostProgramEnv(home, "xcb"));
    QByteArray err;
    QObject::connect(&p, &QProcess::readyReadStandardError, [&] { err += p.readAllStandardError(); });
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return err.contains("first-frame-ms"); }, 30000)) << err.toStdString();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(p.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.isEmpty());
    for (const char* driver : {"libGLX_mesa", "/dri/", "libLLVM", "libEGL_mesa"})
        EXPECT_FALSE(mapped.contains(driver)) << driver;
    p.terminate();
    p.waitForFinished(10000);
}

// The end signals of a session quit the program as its window's close does: it ends with 0 and its
// database is closed (the engine folds its write-ahead log back and removes it only on a clean close).
TEST(HostProgram, EndSignalsQuitCleanlyWithTheDatabaseClosed) {
    const QString program = qEnvironmentVariable("NUV_PROGRAM");
    ASSERT_FALSE(program.isEmpty());
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        QTemporaryDir home;
        QProcessEnvironment env = hostProgramEnv(home, "offscreen");
        env.insert("NUV_REPORT_PAGES", "1");
        // The demo opens its database without a server: the program comes up signed in and writing.
        const QString prefsDir = home.filePath("config/Tarvex Works");
        QDir().mkpath(prefsDir);
        QFile prefs(prefsDir + "/NUV Clinic.ini");
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write("[General]\ntm-demo=true\n");
        prefs.close();
        const QString db = home.filePath("local/Tarvex Works/Clinic/clinic-demo.db");

        QProcess p;
        p.setProcessEnvironment(env);
        QByteArray err;
        QObject::connect(&p, &QProcess::readyReadStandardError, [&] { err += p.readAllStandardError(); });
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return err.contains("page MainPage"); }, 60000)) << err.toStdString();
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(db + "-wal"); }, 20000));

        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), number), 0);
        ASSERT_TRUE(waitUntil([&] { return p.state() == QProcess::NotRunning; }, 30000)) << err.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(db));
        EXPECT_FALSE(QFile::exists(db + "-wal"));
        EXPECT_FALSE(QFile::exists(db + "-shm"));
    }
}

TEST(WebGpu, TheEngineIsToldToLeaveTheGpuAloneOnce) {
    const struct {
        QByteArray flags, expected;
    } cases[] = {
        {"", "--disable-gpu"},
        {"  ", "--disable-gpu"},
        {"--no-sandbox", "--no-sandbox --disable-gpu"},
        {"--disable-gpu --x", "--disable-gpu --x"},
        {"--x --disable-gpu", "--x --disable-gpu"},
        {"--disable-gpu-compositing", "--disable-gpu-compositing --disable-gpu"},
    };
    for (const auto& c : cases) EXPECT_EQ(web_gpu::withGpuOff(c.flags), c.expected) << c.flags.constData();
}

// The engine reads its sandbox switch once per process, and this suite's process started it with the
// switch set: the host's own answer to root runs in a process of its own, this program started again
// on the test below without the switch.
TEST(HostSandbox, AsRootTheHostTurnsTheSandboxOffSaysSoAndThePrintViewWorks) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root meets the engine's refusal of its sandbox";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.insert(QStringLiteral("NUV_SANDBOX_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=HostSandboxChild.*"),
                                                          QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 120000));
    const QByteArray said = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains("Running as root without")) << said.toStdString();
    EXPECT_TRUE(said.contains("the web engine's sandbox is turned off")) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
}

TEST(HostSandboxChild, DISABLED_RunAsRootWithoutTheSwitchByTheTestAbove) {
    if (!qEnvironmentVariableIsSet("NUV_SANDBOX_CHILD")) GTEST_SKIP() << "run by HostSandbox";
    const QString said = web_sandbox::offForRoot(::geteuid());
    std::fprintf(stderr, "%s\n", qPrintable(said));
    EXPECT_FALSE(said.isEmpty());
    // Once chosen, the choice is not made (nor logged) again.
    EXPECT_TRUE(web_sandbox::offForRoot(::geteuid()).isEmpty());
    PrintChannel channel(nullptr, print_fixture::fontsDir());
    const nuv::ChannelReply loaded = testing_support::run(channel.invoke(
        QStringLiteral("load"), QVariantMap{{QStringLiteral("html"), QStringLiteral("<p id=x>drawn</p>")}}));
    ASSERT_EQ(loaded.kind, nuv::ChannelReply::Kind::Value) << loaded.message.toStdString();
    const nuv::ChannelReply read = testing_support::run(channel.invoke(
        QStringLiteral("cdp"),
        QVariantMap{
            {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
            {QStringLiteral("params"),
             QString::fromLatin1(
                 R"({"expression":"document.getElementById('x').textContent","returnByValue":true})")}}));
    ASSERT_EQ(read.kind, nuv::ChannelReply::Kind::Value) << read.message.toStdString();
    EXPECT_TRUE(read.value.toString().contains(QStringLiteral("drawn")))
        << read.value.toString().toStdString();
}

TEST(HostSandbox, AnotherUserOrAChoiceAlreadyMadeLeavesTheSandboxAlone) {
    const QByteArray chosen = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_TRUE(web_sandbox::offForRoot(1000).isEmpty());
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "0");
    EXPECT_TRUE(web_sandbox::offForRoot(0).isEmpty());
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("0"));
    if (chosen.isNull())
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", chosen);
}

}  // namespace
