// A PDF keeps the page margins a document declares in its own page rule when the caller prefers the
// document's page settings; without a rule, or without that wish, the margins of the call hold.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

#include "print_view_fixture.h"

namespace {

struct MarginCase {
    const char* name;
    const char* pageRule;   // the document's @page rule
    bool preferCss;         // "preferCSSPageSize" of the call
    double callMarginInch;  // the call's margins on every side
    double leftInkMm;       // where the ink should start, from the left edge of the A4 sheet
    double topInkMm;
};

// The column of the first dark pixel from the left along row `across`, or the row of the first one from
// the top down column `across`.
int firstInk(const QImage& page, bool horizontal, int across) {
    const int limit = horizontal ? page.width() : page.height();
    for (int i = 0; i < limit; ++i) {
        const QRgb px = horizontal ? page.pixel(i, across) : page.pixel(across, i);
        if (qGray(px) < 128) return i;
    }
    return -1;
}

class PageMargins : public ::testing::TestWithParam<MarginCase> {};

TEST_P(PageMargins, InkStartsWhereTheMarginsSay) {
    const MarginCase& c = GetParam();
    const QString html = QStringLiteral(
                             "<!doctype html><html><head><style>%1 html,body{margin:0}"
                             "div{background:#000;height:100mm}</style></head>"
                             "<body><div></div></body></html>")
                             .arg(QString::fromLatin1(c.pageRule));
    const nuv::ChannelReply loaded =
        print_fixture::call(QStringLiteral("load"), {{QStringLiteral("html"), html}});
    ASSERT_EQ(loaded.kind, nuv::ChannelReply::Kind::Value) << loaded.message.toStdString();
    const nlohmann::json params{{"printBackground", true},
                                {"preferCSSPageSize", c.preferCss},
                                {"paperWidth", 8.27},
                                {"paperHeight", 11.69},
                                {"marginTop", c.callMarginInch},
                                {"marginBottom", c.callMarginInch},
                                {"marginLeft", c.callMarginInch},
                                {"marginRight", c.callMarginInch}};
    const nuv::ChannelReply r = print_fixture::call(
        QStringLiteral("cdp"), {{QStringLiteral("method"), QStringLiteral("Page.printToPDF")},
                                {QStringLiteral("params"), QString::fromStdString(params.dump())}});
    ASSERT_EQ(r.kind, nuv::ChannelReply::Kind::Value) << r.message.toStdString();
    const auto reply = nlohmann::json::parse(r.value.toString().toStdString());
    const QByteArray pdf =
        QByteArray::fromBase64(QByteArray::fromStdString(reply["data"].get<std::string>()));
    ASSERT_TRUE(pdf.startsWith("%PDF"));

    const QString toPng = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (toPng.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    const QString base =
        print_fixture::outPath(QStringLiteral("margins-%1").arg(QString::fromLatin1(c.name)));
    QFile out(base + QStringLiteral(".pdf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    QProcess p;
    p.start(toPng, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                    QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                    QStringLiteral("-l"), QStringLiteral("1"), base + QStringLiteral(".pdf"), base});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage page(base + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const double pxPerMm = page.width() / 210.0;
    EXPECT_NEAR(page.width() / pxPerMm, 210.0, 1.0);
    // The block is 100 mm high: the row 60 mm down crosses it whatever the top margin.
    EXPECT_NEAR(firstInk(page, true, static_cast<int>(60 * pxPerMm)) / pxPerMm, c.leftInkMm, 1.5) << c.name;
    const int top = firstInk(page, false, page.width() / 2);
    EXPECT_NEAR(top / pxPerMm, c.topInkMm, 1.5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    All, PageMargins,
    ::testing::Values(MarginCase{"rule-kept", "@page{size:A4;margin:12mm 11mm}", true, 0, 11, 12},
                      MarginCase{"rule-in-cm", "@page{size:A4;margin:2cm 1cm 0 3cm}", true, 0, 30, 20},
                      MarginCase{"no-rule-zero", "@page{size:A4}", true, 0, 0, 0},
                      MarginCase{"not-preferred", "@page{size:A4;margin:12mm 11mm}", false, 0, 0, 0},
                      MarginCase{"call-margins", "", false, 0.5, 12.7, 12.7}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

}  // namespace
