#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "main.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/theme/app_fonts.h"
#include "support/async.h"
#include "ui/nav/nav.h"
#include "ui/pages/page_shots.h"
#include "ui/pages/start_failed/start_failed_page.h"
#include "ui/pages/start_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/start/error_notice.h"

#include <QCoroSignal>

using testing_support::run;
using testing_support::waitUntil;

namespace {

// Stands in for the host: keeps the root the application hands over.
class FakeHost {
  public:
    FakeHost() {
        context.setRoot = [this](QWidget* r) {
            if (root) root->deleteLater();
            root = r;
            r->resize(900, 600);
            r->show();
        };
        context.firstFrame = [this] { ++frames; };
        app::setHost(&context);
    }
    ~FakeHost() {
        delete root.data();
        app::setHost(nullptr);
    }
    nuv::HostContext context;
    QPointer<QWidget> root;
    int frames = 0;
};

int countEntries(const QString& tag) {
    Crash::waitForWrites();
    QFile f(Crash::filePath());
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return QString::fromUtf8(f.readAll()).count("] " + tag + ": ");
}

class StartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        Prefs::forget();
        QFile::remove(Prefs::filePath());
        QDir(Prefs::filePath()).removeRecursively();
        QFile::remove(Crash::filePath());
    }
    void TearDown() override {
        QDir(Prefs::filePath()).removeRecursively();
        Prefs::forget();
    }
    // Made before SetUp and gone after TearDown: the next suite finds the language this one found.
    page_shots::LanguageKept languageKept_;
};

TEST_F(StartUp, UnreadablePreferencesShowTheFailureScreenAndRetryRecovers) {
    QDir().mkpath(Prefs::filePath());  // a folder where the settings file should be: it cannot be read
    FakeHost host;
    run(app::start());
    ASSERT_TRUE(host.root);
    auto* page = host.root->findChild<StartFailedPage*>("start-failed");
    ASSERT_NE(page, nullptr);
    auto* retry = page->findChild<QPushButton*>("start-retry");
    auto* repair = page->findChild<QPushButton*>("start-repair");
    ASSERT_NE(retry, nullptr);
    ASSERT_NE(repair, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(retry->text(), L::t("err.retry"));
    EXPECT_EQ(countEntries("Start"), 1);
    EXPECT_TRUE(waitUntil([&] { return host.frames == 1; }));

    QDir(Prefs::filePath()).removeRecursively();  // the cause is gone
    retry->click();
    // The start page appears and, on a device with nothing saved, soon gives way to the welcome page.
    ASSERT_TRUE(waitUntil([&] {
        return host.root && (host.root->findChild<StartPage*>("start-page") ||
                             host.root->findChild<WelcomePage*>("welcome-page"));
    }));
    EXPECT_NE(qobject_cast<ClinicApp*>(host.root.data()), nullptr);
    EXPECT_EQ(countEntries("Start"), 1);
}

class Gate : public QObject {
    Q_OBJECT
  signals:
    void open();
};

TEST_F(StartUp, BothButtonsAreDisabledWhileARetryRuns) {
    Gate gate;
    int retries = 0;
    StartFailedPage page(std::make_exception_ptr(std::runtime_error("disk full")), [&]() -> QCoro::Task<> {
        ++retries;
        auto opening = qCoro(&gate, &Gate::open);
        co_await opening;
    });
    auto* retry = page.findChild<QPushButton*>("start-retry");
    auto* repair = page.findChild<QPushButton*>("start-repair");
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_TRUE(repair->isEnabled());
    retry->click();
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(page.busy());
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_FALSE(repair->isEnabled());
    emit gate.open();
    EXPECT_TRUE(waitUntil([&] { return !page.busy(); }));
    EXPECT_TRUE(retry->isEnabled());
    repair->click();
    // The repair opens for the failure the page shows, its description behind the details.
    QPointer<QWidget> dialog;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "repair-dialog" && w->isVisible()) dialog = w;
        return bool(dialog);
    }));
    EXPECT_NE(dialog->findChild<QWidget*>("repair-cant"), nullptr);
    auto* details = dialog->findChild<QLabel*>("repair-details-text");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->text(), "disk full");
    delete dialog.data();
}

class CountsRebuilds : public QLabel {
  public:
    int rebuilds = 0;
    bool event(QEvent* e) override {
        if (e->type() == RebuildEvent::kind()) ++rebuilds;
        return QLabel::event(e);
    }
};

TEST_F(StartUp, LanguageAndFontChangesKeepTheOpenScreens) {
    FakeHost host;
    run(app::start());
    auto* root = qobject_cast<ClinicApp*>(host.root.data());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    auto* extra = new CountsRebuilds();
    root->navigator()->push(extra);
    ASSERT_EQ(root->navigator()->depth(), 2);
    auto* start = root->findChild<StartPage*>("start-page");
    ASSERT_NE(start, nullptr);
    auto* status = start->findChild<KitText*>("start-status");
    ASSERT_NE(status, nullptr);

    run(L::setLang("en"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(root->navigator()->depth(), 2);
    // The status line is read anew in the new language (empty until the routing says something).
    EXPECT_EQ(status->text(), start->status().isEmpty() ? QString() : L::tIn("en", start->status()));

    run(AppFonts::choose(AppFonts::byId(QString("cairo"))));
    EXPECT_EQ(extra->rebuilds, 1);
    EXPECT_EQ(root->navigator()->depth(), 2);
    EXPECT_EQ(QApplication::font().families().front(), "Cairo");
    run(AppFonts::choose(AppFonts::byId(QString("cairo"))));  // the same choice again: no rebuild
    EXPECT_EQ(extra->rebuilds, 1);
    run(AppFonts::choose(AppFonts::byId(std::nullopt)));
    // The opener of the extra page gets its answer, so nothing waits past the test.
    EXPECT_TRUE(root->navigator()->pop());
    QCoreApplication::processEvents();
}

}  // namespace

#include "start_up_test.moc"
