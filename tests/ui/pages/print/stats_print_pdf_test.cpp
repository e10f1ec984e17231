// The statistics' print on the real print engine: the server's page, made inert, is previewed on the
// print screen and can be printed from there; the screen returns to the statistics when it closes.
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <cstdio>

#include "support/clinic_print.h"
#include "support/pictures.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/print/stats_print_fixture.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

// Feeds a fixed statistics reply through the statistics page to the print screen and examines what
// is drawn there. Each round sets language and direction, sets the reply before opening the page,
// waits for that page's own request, taps print and waits for the preview, then pops both screens
// so the next round starts afresh. The first test checks the content and the buttons, the second
// the time from tap to first paint. Both return the language to English at the end.
class StatsPrint : public StatsOnThePrintView {
  protected:
    // Base members are constructed before this one and destroyed after it, so server exists for as
    // long as print does.
    testing_support::ClinicPrint print{server};
};

TEST_F(StatsPrint, TheServersPageIsPreviewedOnThePrintScreenAndReadyToPrint) {
    for (const char* lang : {"en", "ar"}) {
        run(L::setLang(QString::fromLatin1(lang)));
        window.setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
        // The reply carries a click handler and a script that would empty the page if it ran, so a
        // heading that is still drawn shows the script had no effect.
        stats.setReply(OJson{{"ok", true},
                             {"csv", "a,b"},
                             {"html",
                              "<html><head><title>S</title></head><body style=\"background:#fff\">"
                              "<h1 style=\"color:#c00000\">Visits 7</h1><p onclick=\"x()\">From {from}</p>"
                              "<script>document.body.innerHTML=''</script></body></html>"}});
        // The server's count carries on from round to round, so it is taken before the page opens.
        // Waiting for more than this number proves the page has sent its own request; not being
        // busy could also be true before it starts.
        const int before = server.count(QStringLiteral("Med/Stats"));
        auto* page = open(new StatsPage);
        ASSERT_TRUE(waitUntil(
            [&] { return server.count(QStringLiteral("Med/Stats")) > before && !page->busy(); }, 8000));
        ASSERT_TRUE(page->html());
        tapKey(QStringLiteral("statsPrint"));
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<PrintPage*>(nav->top()) != nullptr; }));
        auto* screen = qobject_cast<PrintPage*>(nav->top());
        ASSERT_TRUE(waitUntil(
            [&] { return screen->error().has_value() || (screen->ready() && !screen->busy()); }, 30000))
            << "the preview never came";
        ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
        EXPECT_FALSE(screen->html().contains(QStringLiteral("<script")));
        EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("printNow"))->isEnabled());
        EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("printShare"))->isEnabled());
        EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("printDesign"))->isVisible());
        // The heading's red stands in the picture: the page was drawn, the stripped script did not empty it.
        const QImage shown = screen->findChild<QLabel*>(QStringLiteral("printPicture"))->pixmap().toImage();
        ASSERT_FALSE(shown.isNull());
        // The heading's colour c00000 is 192, 0, 0 and passes the limits below, while the white
        // background fails on green and blue. Only the top third is scanned, since the heading
        // comes first, and the search stops at the first match because blended letter edges may
        // miss the limits.
        bool red = false;
        for (int y = 0; y < shown.height() / 3 && !red; ++y)
            for (int x = 0; x < shown.width() && !red; ++x) {
                const QColor c(shown.pixel(x, y));
                red = c.red() > 150 && c.green() < 60 && c.blue() < 60;
            }
        EXPECT_TRUE(red) << lang;
        QCoreApplication::processEvents();
        EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("pages"),
                                    QStringLiteral("print-stats"), QString::fromLatin1(lang))
                         .isEmpty());
        nav->pop();
        ASSERT_TRUE(waitUntil([&] { return nav->top() == page; }));
        nav->pop();
        QCoreApplication::processEvents();
    }
    run(L::setLang(QStringLiteral("en")));
}

// Notes the time of the first paint of the preview's picture that shows a picture.
class StatsPrintFirstPaint : public QObject {
  public:
    // The clock is kept by reference and must outlive this object; the test declares it first for
    // that reason. The label is held weakly, as the print screen may be destroyed earlier.
    StatsPrintFirstPaint(QLabel* label, const QElapsedTimer& clock) : label_(label), clock_(clock) {
        label->installEventFilter(this);
    }
    // Stays -1 until a picture is painted, because 0 is a valid time for a paint within the first
    // millisecond.
    qint64 at = -1;
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Paints of the still empty label are passed over, and at < 0 keeps the first time from
        // being overwritten by later paints.
        if (watched == label_ && e->type() == QEvent::Paint && at < 0 && label_ && !label_->pixmap().isNull())
            at = clock_.elapsed();
        // False lets the event go on to the label, which still has to paint itself.
        return false;
    }

  private:
    QPointer<QLabel> label_;
    const QElapsedTimer& clock_;
};

// From the tap to the painted preview nothing but the event loop runs: no input, no resize, no grab.
// The first round may start the web engine; once it runs, a one-page document is painted within a
// second of the tap.
TEST_F(StatsPrint, ThePreviewPaintsSoonAfterTheTapWithoutAnyInput) {
    // False only in the first round, so of the three rounds the last two are held to the
    // one-second limit.
    bool engineStarted = false;
    for (const char* lang : {"en", "ar", "en"}) {
        run(L::setLang(QString::fromLatin1(lang)));
        window.setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
        stats.setReply(
            OJson{{"ok", true},
                  {"csv", "a,b"},
                  {"html",
                   "<html><body style=\"background:#fff\"><h1 style=\"color:#c00000\">Visits 12</h1>"
                   "<p>One page</p></body></html>"}});
        const int before = server.count(QStringLiteral("Med/Stats"));
        auto* page = open(new StatsPage);
        ASSERT_TRUE(waitUntil(
            [&] { return server.count(QStringLiteral("Med/Stats")) > before && !page->busy(); }, 8000));
        QElapsedTimer clock;
        // Started after the statistics have loaded, so the server request is not part of the
        // measured time.
        clock.start();
        tapKey(QStringLiteral("statsPrint"));
        // No wait here: the print screen must be on top as soon as the tap returns, so that the
        // paint watcher is in place before the event loop can deliver the first paint.
        auto* screen = qobject_cast<PrintPage*>(nav->top());
        ASSERT_NE(screen, nullptr);
        auto* label = screen->findChild<QLabel*>(QStringLiteral("printPicture"));
        ASSERT_NE(label, nullptr);
        StatsPrintFirstPaint painted(label, clock);
        // An error ends the wait as well, and the check below then shows its text.
        ASSERT_TRUE(waitUntil([&] { return painted.at >= 0 || screen->error().has_value(); }, 30000))
            << "the preview was never painted";
        ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
        // Written in each round that gets this far, including the first, whose time is not
        // limited.
        std::fprintf(stderr, "tap-to-preview-ms %s %lld\n", lang, static_cast<long long>(painted.at));
        if (engineStarted) EXPECT_LT(painted.at, 1000) << lang;
        engineStarted = true;
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/pages-png");
        // Saving an image does not create folders, so the folder has to exist first. The grab
        // comes after the timing because it renders the window itself and could cause the very
        // paint being measured.
        QDir().mkpath(dir);
        EXPECT_TRUE(window.grab().toImage().save(dir + QStringLiteral("/print-stats-painted-") +
                                                 QLatin1String(lang) + QStringLiteral(".png")));
        nav->pop();
        // The statistics page must be back on top before the next pop, or that pop could hit the
        // wrong screen.
        ASSERT_TRUE(waitUntil([&] { return nav->top() == page; }));
        nav->pop();
        QCoreApplication::processEvents();
    }
    run(L::setLang(QStringLiteral("en")));
}

}  // namespace
