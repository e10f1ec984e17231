// The real program on a virtual X display of its own, with a fresh home: the welcome page, a click on
// the demo choice, the demo's main page; then the demo again at each start in every language.
// The program reports its pages on stderr and pictures its window; the pictures stay in the build
// folder.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include "support/async.h"
#include "support/pictures.h"
#include "ui/pages/page_shots.h"

namespace {

// A user's click on the virtual display through XTest, loaded at run time (the program's toolkit
// brings both libraries). The display stays opaque here, so no X header is needed.
struct _XDisplay;

class XClicks {
  public:
    XClicks() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        open_ = reinterpret_cast<_XDisplay* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(_XDisplay*)>(dlsym(x11_, "XCloseDisplay"));
        sync_ = reinterpret_cast<int (*)(_XDisplay*, int)>(dlsym(x11_, "XSync"));
        motion_ = reinterpret_cast<int (*)(_XDisplay*, int, int, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<int (*)(_XDisplay*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeButtonEvent"));
    }
    ~XClicks() {
        disconnect();
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }
    bool loaded() const { return open_ && close_ && sync_ && motion_ && button_; }
    bool connect(const QString& name) {
        display_ = open_(name.toLatin1().constData());
        return display_ != nullptr;
    }
    void disconnect() {
        if (display_) close_(display_);
        display_ = nullptr;
    }
    void click(int x, int y) {
        motion_(display_, -1, x, y, 0);
        button_(display_, 1, 1, 0);
        button_(display_, 1, 0, 30);
        sync_(display_, 0);
    }

  private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    _XDisplay* display_ = nullptr;
    _XDisplay* (*open_)(const char*) = nullptr;
    int (*close_)(_XDisplay*) = nullptr;
    int (*sync_)(_XDisplay*, int) = nullptr;
    int (*motion_)(_XDisplay*, int, int, int, unsigned long) = nullptr;
    int (*button_)(_XDisplay*, unsigned, int, unsigned long) = nullptr;
};

constexpr int programScreenWidth = 1280;
constexpr int programScreenHeight = 860;

class ProgramOnADisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        program = qEnvironmentVariable("NUV_PROGRAM");
        ASSERT_FALSE(program.isEmpty()) << "NUV_PROGRAM names the program";
        ASSERT_TRUE(clicks.loaded()) << "Xlib and XTest";
        QDir().mkpath(home.filePath("shots"));
        for (int n = 150; n < 200 && display.isEmpty(); ++n)
            if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                display = QStringLiteral(":%1").arg(n);
        ASSERT_FALSE(display.isEmpty());
        xvfb.start("Xvfb", {display, "-screen", "0",
                            QStringLiteral("%1x%2x24").arg(programScreenWidth).arg(programScreenHeight),
                            "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb.waitForStarted(10000)) << "Xvfb";
        ASSERT_TRUE(testing_support::waitUntil([this] { return clicks.connect(display); }, 10000));
    }
    void TearDown() override {
        stopProgram();
        clicks.disconnect();
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    void startProgram() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("LOCALAPPDATA", home.filePath("local"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        // Its own temporary folder: the instance socket of a program another test starts is elsewhere.
        env.insert("TMPDIR", home.filePath("tmp"));
        QDir().mkpath(home.filePath("tmp"));
        env.insert("NUV_REPORT_PAGES", "1");
        env.insert("NUV_REPORT_CONTROLS", "wel.demo");
        env.insert("NUV_SHOT_DIR", home.filePath("shots"));
        QDir().mkpath(home.filePath("run"));
        QFile::setPermissions(home.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        err.clear();
        nuv.setProcessEnvironment(env);
        nuv.start(program, {});
        ASSERT_TRUE(nuv.waitForStarted(10000));
    }
    void stopProgram() {
        if (nuv.state() == QProcess::NotRunning) return;
        nuv.terminate();
        if (!nuv.waitForFinished(10000)) nuv.kill();
        nuv.waitForFinished(5000);
    }
    bool waitFor(const QByteArray& line, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && nuv.state() != QProcess::NotRunning) {
            nuv.waitForReadyRead(20);
            err += nuv.readAllStandardError();
            if (err.contains(line)) return true;
        }
        err += nuv.readAllStandardError();
        return err.contains(line);
    }
    // The picture the program took of its window once the page had settled, kept under the name.
    QImage shoot(const char* page, const QString& name) {
        EXPECT_TRUE(waitFor(QByteArray("shot ") + page, 20000)) << err.toStdString();
        const QImage shot(home.filePath(QStringLiteral("shots/") + page + QStringLiteral(".png")));
        EXPECT_FALSE(shot.isNull());
        EXPECT_FALSE(
            pictures::save(shot, QStringLiteral("pages"), QStringLiteral("program-") + name).isEmpty())
            << name.toStdString();
        return shot;
    }
    static int colours(const QImage& shot) {
        QSet<QRgb> seen;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7) seen.insert(shot.pixel(x, y));
        return seen.size();
    }
    // A preference as the program keeps it, for its next start.
    void setPref(const char* key, const QVariant& value) {
        QSettings prefs(home.filePath("config/Tarvex Works/NUV Clinic.ini"), QSettings::IniFormat);
        prefs.setValue(key, value);
        prefs.sync();
    }

    QString program;
    QString display;
    XClicks clicks;
    QProcess xvfb;
    QProcess nuv;
    QByteArray err;
    QTemporaryDir home;
};

}  // namespace

TEST_F(ProgramOnADisplay, FromTheWelcomePageIntoTheDemoAndBackToItInEveryLanguage) {
    startProgram();
    ASSERT_TRUE(waitFor("page WelcomePage")) << err.toStdString();
    ASSERT_TRUE(waitFor("control wel.demo")) << err.toStdString();
    const QList<QByteArray> place = err.mid(err.indexOf("control wel.demo")).split('\n').first().split(' ');
    ASSERT_EQ(place.size(), 6) << err.toStdString();
    const int x = place[2].toInt() + place[4].toInt() / 2, y = place[3].toInt() + place[5].toInt() / 2;
    EXPECT_GT(colours(shoot("WelcomePage", "welcome-ar")), 8) << "the welcome page is drawn";

    clicks.click(x, y);
    ASSERT_TRUE(waitFor("page MainPage")) << err.toStdString();
    EXPECT_GT(colours(shoot("MainPage", "main-quick-ar")), 8);
    stopProgram();

    // The demo stays on: every later start opens its main page at once, in the language chosen.
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        setPref("AppLang", lang);
        startProgram();
        ASSERT_TRUE(waitFor("page MainPage")) << err.toStdString();
        EXPECT_FALSE(err.contains("page WelcomePage"));
        EXPECT_GT(colours(shoot("MainPage", QStringLiteral("main-quick-") + lang)), 8);
        stopProgram();
    }
}

TEST_F(ProgramOnADisplay, TheDemoOnFromAnEarlierRunOpensTheFullMainPageInEveryLanguage) {
    // Entered by the start routing rather than by the welcome page: no working mode is stored, so
    // the full home shows.
    setPref("tm-demo", true);
    for (const char* lang : {"ar", "en", "fr"}) {
        SCOPED_TRACE(lang);
        setPref("AppLang", lang);
        startProgram();
        ASSERT_TRUE(waitFor("page MainPage")) << err.toStdString();
        EXPECT_FALSE(err.contains("page WelcomePage"));
        EXPECT_GT(colours(shoot("MainPage", QStringLiteral("main-full-") + lang)), 8);
        stopProgram();
    }
}
