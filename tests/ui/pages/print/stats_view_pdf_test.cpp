// The statistics screen's own view of the server's page on the real print engine: the picture arrives,
// shows the page without its scripts, at the screen's width and at full size, in English and Arabic.
#include <QDir>
#include <QLabel>
#include <QScrollArea>

#include "support/pictures.h"
#include "ui/pages/print/html_view.h"
#include "ui/pages/print/stats_print_fixture.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

bool statsViewRed(const QColor& c) {
    return c.red() > 150 && c.green() < 60 && c.blue() < 60;
}

// The rows of the picture that hold red pixels: the heading's glyphs, from its top row to its bottom one.
std::pair<int, int> statsViewRedRows(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (statsViewRed(QColor(img.pixel(x, y)))) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

// A page longer than the screen, in the language of the screen as the server writes it: a red heading
// of 40 pixels and a table whose last column is a blue bar at the page's far side.
std::string statsViewPage(bool arabic) {
    std::string rows;
    for (int i = 1; i <= 40; ++i)
        rows += std::string("<tr><td>") + (arabic ? "سطر " : "Row ") + std::to_string(i) +
                "</td><td style=\"text-align:end\">" + std::to_string(i * 3) +
                "</td><td style=\"width:30px;background:#0000ff\"></td></tr>";
    return std::string("<html ") + (arabic ? "lang=\"ar\" dir=\"rtl\"" : "lang=\"en\"") +
           "><head><title>S</title></head><body style=\"background:#fff;margin:0\">"
           "<h1 style=\"color:#c00000;font-size:40px;margin:8px 0\">" +
           (arabic ? "الزيارات 7" : "Visits 7") +
           "</h1><p onclick=\"x()\">From {from}</p><table style=\"width:100%;border-collapse:collapse\">" +
           rows + "</table><script>document.body.innerHTML=''</script></body></html>";
}

using StatsView = StatsOnThePrintView;

TEST_F(StatsView, TheServersPageArrivesAsAFullSizePictureAtTheScreensWidthInBothLanguages) {
    for (const char* lang : {"en", "ar"}) {
        run(L::setLang(QString::fromLatin1(lang)));
        window.setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
        stats.setReply(OJson{{"ok", true},
                             {"csv", "a,b"},
                             {"html", statsViewPage(QLatin1String(lang) == QLatin1String("ar"))}});
        const int before = server.count(QStringLiteral("Med/Stats"));
        auto* page = open(new StatsPage);
        ASSERT_TRUE(waitUntil(
            [&] { return server.count(QStringLiteral("Med/Stats")) > before && !page->busy(); }, 8000));
        ASSERT_FALSE(page->data());
        auto* view = find<HtmlView>(QStringLiteral("statsHtml"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitUntil([&] { return view->hasPreview() || view->error().has_value(); }, 30000))
            << "the picture never came";
        ASSERT_FALSE(view->error()) << view->error()->toStdString();
        EXPECT_FALSE(view->html().contains(QStringLiteral("<script")));
        // The engine holds the page as the server wrote it, less its script: the script did not empty it.
        EXPECT_EQ(print_fixture::evalJson(QStringLiteral("document.querySelector('script')===null")),
                  QByteArray("true"));
        EXPECT_EQ(
            print_fixture::evalJson(QStringLiteral("document.body.innerText.includes('From 2023-04-01')")),
            QByteArray("true"));
        QCoreApplication::processEvents();

        auto* label = view->findChild<QLabel*>(QStringLiteral("printPicture"));
        ASSERT_NE(label, nullptr);
        const QPixmap pixmap = label->pixmap();
        ASSERT_FALSE(pixmap.isNull());
        // The picture is as wide as the screen less 16 and drawn at its own size: the 40-pixel heading
        // stands at least 24 rows high (its capitals), the text at the size the server chose.
        const int drawn = qRound(pixmap.deviceIndependentSize().width());
        EXPECT_EQ(drawn, view->width() - 16) << lang;
        const QImage shown = pixmap.toImage();
        const auto [top, bottom] = statsViewRedRows(shown);
        ASSERT_GE(top, 0) << "no heading in the picture";
        EXPECT_GE(bottom - top + 1, qRound(24 * pixmap.devicePixelRatio())) << lang;
        // Nothing of the picture is cut off at the side, also with the scroll bar of a long page showing.
        auto* area = view->findChild<QScrollArea*>(QStringLiteral("printPreview"));
        ASSERT_NE(area, nullptr);
        const QPoint origin = label->mapTo(area->viewport(), QPoint(0, 0));
        const int pictureLeft = origin.x() + (label->width() - drawn) / 2;
        EXPECT_GE(pictureLeft, 0) << lang;
        EXPECT_LE(pictureLeft + drawn, area->viewport()->width()) << lang;

        EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("pages"),
                                    QStringLiteral("stats-view"), QString::fromLatin1(lang))
                         .isEmpty());
        nav->pop();
        QCoreApplication::processEvents();
    }
    run(L::setLang(QStringLiteral("en")));
}

TEST_F(StatsView, ANarrowerScreenGetsThePageLaidOutAgainAtItsWidthRatherThanShrunk) {
    stats.setReply(OJson{{"ok", true}, {"csv", "a,b"}, {"html", statsViewPage(false)}});
    auto* page = open(new StatsPage);
    ASSERT_TRUE(
        waitUntil([&] { return server.count(QStringLiteral("Med/Stats")) >= 1 && !page->busy(); }, 8000));
    auto* view = find<HtmlView>(QStringLiteral("statsHtml"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->hasPreview() || view->error().has_value(); }, 30000));
    ASSERT_FALSE(view->error()) << view->error()->toStdString();
    const int loads = view->loads();
    auto* label = view->findChild<QLabel*>(QStringLiteral("printPicture"));
    ASSERT_NE(label, nullptr);
    const int wide = qRound(label->pixmap().deviceIndependentSize().width());

    window.resize(420, 900);
    ASSERT_TRUE(waitUntil([&] { return view->loads() > loads; }, 30000))
        << "no new picture for the new width";
    // The old picture, squeezed to the new width, stands until the new one comes: the heading at its own
    // size tells them apart.
    const auto headingRows = [&] {
        const auto [top, bottom] = statsViewRedRows(label->pixmap().toImage());
        return top < 0 ? 0 : bottom - top + 1;
    };
    EXPECT_TRUE(
        waitUntil([&] { return headingRows() >= qRound(24 * label->pixmap().devicePixelRatio()); }, 30000))
        << headingRows();
    EXPECT_FALSE(view->error());
    EXPECT_EQ(qRound(label->pixmap().deviceIndependentSize().width()), view->width() - 16);
    EXPECT_LT(view->width() - 16, wide);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("pages"),
                                QStringLiteral("stats-view-narrow"), QStringLiteral("en"))
                     .isEmpty());
}

}  // namespace
