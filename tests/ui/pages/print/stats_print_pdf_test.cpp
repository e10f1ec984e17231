// The statistics' print on the real print engine: the server's page, made inert, is previewed on the
// print screen and can be printed from there; the screen returns to the statistics when it closes.
#include <QDir>
#include <QLabel>

#include "support/clinic_print.h"
#include "support/pictures.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/print/stats_print_fixture.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

class StatsPrint : public StatsOnThePrintView {
  protected:
    testing_support::ClinicPrint print{server};
};

TEST_F(StatsPrint, TheServersPageIsPreviewedOnThePrintScreenAndReadyToPrint) {
    for (const char* lang : {"en", "ar"}) {
        run(L::setLang(QString::fromLatin1(lang)));
        window.setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
        stats.setReply(OJson{{"ok", true},
                             {"csv", "a,b"},
                             {"html",
                              "<html><head><title>S</title></head><body style=\"background:#fff\">"
                              "<h1 style=\"color:#c00000\">Visits 7</h1><p onclick=\"x()\">From {from}</p>"
                              "<script>document.body.innerHTML=''</script></body></html>"}});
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

}  // namespace
