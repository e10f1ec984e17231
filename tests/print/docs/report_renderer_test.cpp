// The design renderer: paging of detail rows, paper and rotation, bound values, and the guards that
// keep a design's fields inside their attributes.
#include <QRegularExpression>

#include "core/log/crash.h"
#include "core/text/format.h"
#include "print/designs/report_layout.h"
#include "print/designs/report_renderer.h"
#include "print/docs/doc_fixture.h"
#include "print/format/net_format.h"

namespace print_docs_test {
namespace {

// The layout is serialised to text here, so a test that passes an object still goes through the
// renderer's own JSON reading. On A4 the two 10 mm margins leave 297 - 10 - 10 = 277 mm of height
// for the bands, and the page counts expected below follow from that number.
PrintDesign designOf(const OJson& layout, const char* paper = "A4", int orientation = 0) {
    PrintDesign d;
    d.paperSize = QString::fromLatin1(paper);
    d.orientation = orientation;
    d.marginTop = 10;
    d.marginBottom = 10;
    d.layoutJson = QString::fromStdString(layout.dump());
    return d;
}

// Report header 30 mm, page header 20 mm, page footer 10 mm, detail 10 mm and the given report footer.
OJson bandedLayout(double reportFooter, bool wrap = false) {
    // The first page gives up 30 + 20 + 10 mm to its headers and page footer, which leaves 277 -
    // 60 = 217 mm or 21 detail rows of 10 mm. Later pages have no report header, so they keep 277
    // - 30 = 247 mm or 24 rows. Changing a height here shifts the counts in the paging tests.
    OJson bands = {{"reportHeader", {{"height", 30}}},
                   {"pageHeader", {{"height", 20}}},
                   {"detail", {{"height", 10}}},
                   {"pageFooter", {{"height", 10}}}};
    // A height of 0 leaves the band out of the layout altogether, while the totals field that
    // names it stays in the element list below.
    if (reportFooter > 0) bands["reportFooter"] = {{"height", reportFooter}};
    return OJson{
        {"detailWrap", wrap},
        {"bands", bands},
        {"elements",
         OJson::array(
             {{{"band", "reportHeader"}, {"type", "label"}, {"text", "Title"}, {"w", 100}, {"h", 8}},
              {{"band", "pageHeader"}, {"type", "field"}, {"binding", "page.Text"}, {"w", 60}, {"h", 6}},
              {{"band", "detail"}, {"type", "field"}, {"binding", "line.Text"}, {"w", 120}, {"h", 6}},
              {{"band", "reportFooter"}, {"type", "field"}, {"binding", "totals.Total"}, {"w", 40}, {"h", 6}},
              {{"band", "pageFooter"},
               {"type", "field"},
               {"binding", "page.Number"},
               {"w", 20},
               {"h", 6}}})}};
}

// The numbering starts at 1 and the text begins with "row ", which is the mark that the row counts
// look for. Another wording would make those counts zero.
PrintRows numberedRows(int n) {
    PrintRows rows;
    for (int i = 1; i <= n; ++i)
        rows.append({{QStringLiteral("line.Text"), QStringLiteral("row ") + QString::number(i)}});
    return rows;
}

// The number of detail bands on each page of the output.
QList<int> rowsPerPage(const QString& html) {
    // The piece before the first page holds the document head and is dropped by mid(1). The marker
    // leaves the class attribute open, so a page that carries further class names is found too. A
    // row's text follows directly on its tag, so ">row " matches once for each detail band.
    QList<int> out;
    for (const QString& page : html.split(QStringLiteral("<div class=\"page")).mid(1))
        out.append(static_cast<int>(page.count(QStringLiteral(">row "))));
    return out;
}

class Renderer : public DocTest {
  protected:
    // One total is bound in each call, and the job title contains angle brackets so that the
    // escaping of the title can be checked. The notices pointer may stay null when a test has no
    // interest in them.
    QString render(const PrintDesign& d, const PrintRows& rows = {}, bool arabic = false,
                   QStringList* notices = nullptr) {
        return ReportRenderer::render(d, {{QStringLiteral("totals.Total"), QStringLiteral("1234.5")}}, rows,
                                      arabic, QStringLiteral("Job <1>"), notices);
    }
};

TEST_F(Renderer, FiftyRowsFallIntoPagesOfTwentyOneTwentyFourAndFive) {
    const QString html = render(designOf(bandedLayout(40)), numberedRows(50));
    // After 21 and 24 rows, 5 are left. They take 50 of the third page's 247 mm, and the 40 mm
    // report footer fits into the remaining 197 mm, so no fourth page is started.
    EXPECT_EQ(rowsPerPage(html), (QList<int>{21, 24, 5}));
    // The page text names the total, which is known only once the rows have been divided among the
    // pages.
    EXPECT_EQ(html.count(QStringLiteral("Page 3 of 3")), 1);
    expectGolden(QStringLiteral("renderer-paging-21-24-5"), html);
}

TEST_F(Renderer, AReportFooterWithoutRoomGetsAPageOfItsOwn) {
    const QString html = render(designOf(bandedLayout(200)), numberedRows(50));
    // The third page has 197 mm free after its 5 rows, 3 mm less than the footer needs. The footer
    // is not split but moves to a new page, which has no rows and therefore counts as 0.
    EXPECT_EQ(rowsPerPage(html), (QList<int>{21, 24, 5, 0}));
    const QString last = html.split(QStringLiteral("<div class=\"page")).last();
    EXPECT_TRUE(last.contains(QStringLiteral("Page 4 of 4")));
    EXPECT_TRUE(last.contains(QStringLiteral("1,234.50"))) << "the report footer is on the last page";
    EXPECT_FALSE(last.contains(QStringLiteral(">Title<"))) << "the report header is on the first page only";
}

TEST_F(Renderer, NoRowsMakeOnePageWithHeadersAndFooters) {
    const QString html = render(designOf(bandedLayout(40)));
    // A list with a single 0 means one page without rows. An empty list would mean that no page
    // was written at all.
    EXPECT_EQ(rowsPerPage(html), (QList<int>{0}));
    EXPECT_TRUE(html.contains(QStringLiteral("Page 1 of 1")));
    expectGolden(QStringLiteral("renderer-no-rows"), html);
}

TEST_F(Renderer, WithoutADetailHeightAllRowsShareOnePage) {
    OJson layout = bandedLayout(0);
    // With a height of 0 the rows cannot be divided by the space on a page. At the usual 10 mm the
    // same 80 rows would take four pages: 21, 24, 24 and 11.
    layout["bands"]["detail"]["height"] = 0;
    const QString html = render(designOf(layout), numberedRows(80));
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"page")), 1);
    EXPECT_EQ(html.count(QStringLiteral("row ")), 80);
}

TEST_F(Renderer, AWrappedRowTallerThanTheFirstPageWaitsAndStandsAloneLater) {
    PrintRows rows = numberedRows(2);
    rows[0][QStringLiteral("line.Text")] =
        QString(QStringLiteral("x\n")).repeated(80);  // far taller than a page
    const QString html = render(designOf(bandedLayout(0, true)), rows);
    const QStringList pages = html.split(QStringLiteral("<div class=\"page")).mid(1);
    // The tall row does not fit the first page and is not split, so that page carries no row. It
    // then stands on the second page although it is too tall for that one as well, and the short
    // row after it has to start a third. Without this rule a row taller than a page could never be
    // placed.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("x\nx")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("x\nx")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("row 2")));
    // The 6 mm is the field's own height, kept as a minimum when wrapping is on.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("min-height:6mm")))
        << "wrapped rows grow with their content";
}

TEST_F(Renderer, PaperSizesAndOrientation) {
    struct Case {
        const char* paper;
        int orientation;
        const char* page;
        const char* rule;
    };
    // Names are matched without regard to case. Orientation 1 swaps the sides of a sheet, so
    // 100x150 becomes 150 by 100 mm, but it leaves a roll such as 80mm as it is. A roll has a
    // width and only a minimum height. An unknown name such as B5 gets the A4 box, while the page
    // rule leaves the size to the printer with auto.
    const Case cases[] = {
        {"A4", 0, "width:210mm;height:297mm;", "size:A4;"},
        {"a5", 1, "width:210mm;height:148mm;", "size:A5 landscape;"},
        {"A3", 0, "width:297mm;height:420mm;", "size:A3;"},
        {"Letter", 0, "width:215.9mm;height:279.4mm;", "size:letter;"},
        {"100x150", 1, "width:150mm;height:100mm;", "size:150mm 100mm;"},
        {"100.5X150", 0, "width:100.5mm;height:150mm;", "size:100.5mm 150mm;"},
        {"80mm", 1, "width:80mm;min-height:40mm;", "size:auto;"},
        {"58MM", 0, "width:58mm;min-height:40mm;", "size:auto;"},
        {"B5", 0, "width:210mm;height:297mm;", "size:auto;"},
    };
    for (const Case& c : cases) {
        const QString html = render(designOf(bandedLayout(0), c.paper, c.orientation));
        EXPECT_TRUE(html.contains(QStringLiteral(".page{") + QString::fromLatin1(c.page))) << c.paper;
        EXPECT_TRUE(html.contains(QStringLiteral("@page{") + QString::fromLatin1(c.rule))) << c.paper;
    }
    PrintDesign absent = designOf(bandedLayout(0));
    // A design without any paper size is treated as A4, rule included, unlike an unknown name,
    // whose rule is auto.
    absent.paperSize.reset();
    EXPECT_TRUE(render(absent).contains(QStringLiteral("@page{size:A4;")));
}

TEST_F(Renderer, ARollPrintsEveryRowOnOnePage) {
    // Neither the 60 rows nor the 300 mm footer, taller than an A4 sheet, starts a second page,
    // because a roll has no page height to run out of.
    EXPECT_EQ(rowsPerPage(render(designOf(bandedLayout(300), "80MM"), numberedRows(60))), (QList<int>{60}));
}

TEST_F(Renderer, RotationTurnsTheBoxAboutItsCentre) {
    struct Case {
        int rotate;
        const char* box;
    };
    // The box of 30 by 10 mm at 10, 5 has its centre at 25, 10. A quarter turn swaps the sides to
    // 10 by 30, and keeping the centre gives left 25 - 5 = 20 and top 10 - 15 = -5. A half turn
    // keeps the box as it was.
    for (const Case c : {Case{90, "left:20mm;top:-5mm;width:10mm;height:30mm;"},
                         Case{270, "left:20mm;top:-5mm;width:10mm;height:30mm;"},
                         Case{180, "left:10mm;top:5mm;width:30mm;height:10mm;"},
                         Case{45, "left:10mm;top:5mm;width:30mm;height:10mm;"}}) {
        const OJson layout = {{"bands", {{"pageHeader", {{"height", 20}}}}},
                              {"elements", OJson::array({{{"band", "pageHeader"},
                                                          {"type", "label"},
                                                          {"text", "R"},
                                                          {"x", 10},
                                                          {"y", 5},
                                                          {"w", 30},
                                                          {"h", 10},
                                                          {"rotate", c.rotate}}})}};
        const QString html = render(designOf(layout));
        EXPECT_TRUE(html.contains(QString::fromLatin1(c.box))) << c.rotate;
        // An angle of 45 is ignored: the box stays in place and no transform is written.
        EXPECT_EQ(html.contains(QStringLiteral("transform:rotate(")), c.rotate != 45) << c.rotate;
    }
}

TEST_F(Renderer, BoundValuesAreFormatted) {
    // The layout names no format for the total, yet it is shown with grouping and two decimals, so
    // the renderer supplies a format of its own here. Calling fmt without a format leaves the text
    // as it is, as the "12" below shows.
    EXPECT_TRUE(render(designOf(bandedLayout(40))).contains(QStringLiteral(">1,234.50</div>")));
    EXPECT_EQ(ReportRenderer::fmt(QStringLiteral("1234.5"), QStringLiteral("#,##0.00")),
              QStringLiteral("1,234.50"));
    EXPECT_EQ(ReportRenderer::fmt(QStringLiteral("2024-05-06"), QStringLiteral("dd/MM/yyyy")),
              QStringLiteral("06/05/2024"));
    // Text that is neither a number nor a date passes through a number format unchanged, and a
    // missing value becomes empty text.
    EXPECT_EQ(ReportRenderer::fmt(QStringLiteral("words"), QStringLiteral("0.00")), QStringLiteral("words"));
    EXPECT_EQ(ReportRenderer::fmt(std::nullopt, QStringLiteral("0.00")), QString());
    EXPECT_EQ(ReportRenderer::fmt(QStringLiteral("12"), std::nullopt), QStringLiteral("12"));
    const OJson layout = {
        {"bands", {{"detail", {{"height", 8}}}}},
        {"elements",
         OJson::array({{{"band", "detail"}, {"binding", "totals.TotalText"}, {"w", 40}},
                       {{"band", "detail"}, {"binding", "missing"}, {"prefix", "No. "}, {"w", 40}}})}};
    // The rows argument holds one row without values, so the detail band is drawn once and its
    // fields find their values among the document's own.
    const QString html = ReportRenderer::render(
        designOf(layout), {{QStringLiteral("totals.TotalText"), QStringLiteral("1234.5")}}, {{}}, false, {});
    EXPECT_TRUE(html.contains(QStringLiteral(">1234.5</div>"))) << "amounts in words are shown unchanged";
    EXPECT_TRUE(html.contains(QStringLiteral(">No. </div>"))) << "a prefix shows even without a value";
}

TEST_F(Renderer, TheLayoutsLanguageWinsOverTheCallers) {
    OJson layout = bandedLayout(0);
    // The spaces and capitals are part of the check: the language is trimmed and compared without
    // case, and it overrides the false passed by the caller.
    layout["lang"] = " AR ";
    const QString html = render(designOf(layout), {}, false);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("صفحة 1 من 1")));
    EXPECT_TRUE(html.contains(QStringLiteral("text-align:right;")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Job &lt;1&gt;</title>")));
}

TEST_F(Renderer, DesignFieldsCannotLeaveTheStyleAttribute) {
    // The first element gives values outside the accepted forms, and the second gives accepted
    // ones for the same fields. Together they show that a field is either written in a known form
    // or replaced, without losing the rest of the element.
    const OJson layout = {
        {"bands", {{"pageHeader", {{"height", 20}}}}},
        {"elements", OJson::array({{{"band", "pageHeader"},
                                    {"type", "label"},
                                    {"text", "x"},
                                    {"w", 10},
                                    {"h", 5},
                                    {"align", "left\" onmouseover=\"alert(1)"},
                                    {"back", "red;background-image:url(http://e/x)"},
                                    {"border", true},
                                    {"borderColor", "#000\"><script>alert(1)</script>"},
                                    {"font",
                                     {{"family", "Arial'; } body { display:none"},
                                      {"color", "expression(alert(1))"},
                                      {"size", 12}}}},
                                   {{"band", "pageHeader"},
                                    {"type", "label"},
                                    {"text", "y"},
                                    {"w", 10},
                                    {"h", 5},
                                    {"align", "CENTER"},
                                    {"back", "#e2f2ef"},
                                    {"border", true},
                                    {"borderColor", "rgb(10, 20, 30)"},
                                    {"font", {{"family", "Noto Sans Arabic"}, {"color", "navy"}}}}})}};
    const QString html = render(designOf(layout));
    EXPECT_FALSE(html.contains(QStringLiteral("onmouseover")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("http://e/x")));
    EXPECT_FALSE(html.contains(QStringLiteral("display:none")));
    EXPECT_FALSE(html.contains(QStringLiteral("expression(")));
    // Alignment falls back to left and the border colour to #000, while the background, the text
    // colour and the font family are left out. The valid size of 12 in the same font object is
    // still written.
    EXPECT_TRUE(
        html.contains(QStringLiteral("text-align:left;border:1px solid #000;font-size:12pt;\">x</div>")));
    // CENTER is written in lower case. The quotes around the family name appear as &#39; because
    // the style stands inside an attribute.
    EXPECT_TRUE(
        html.contains(QStringLiteral("text-align:center;background:#e2f2ef;border:1px solid rgb(10, 20, 30);"
                                     "color:navy;font-family:&#39;Noto Sans Arabic&#39;;\">y</div>")));
}

TEST_F(Renderer, OnlyPicturesCarriedInTheDocumentAreShown) {
    struct Case {
        const char* src;
        bool shown;
    };
    const Case cases[] = {{"data:image/png;base64,iVBORw0KGgo=", true},
                          {"data:image/jpeg;base64,/9j/", true},
                          {"data:image/webp;base64,UklG", true},
                          {"data:image/gif;base64,R0lG", true},
                          {"data:image/svg+xml;base64,PHN2Zz4=", false},
                          {"https://example.com/a.png", false},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false}};
    for (const Case& c : cases) {
        const OJson layout = {
            {"bgImg", c.src},
            {"bgPrint", true},
            {"bands", {{"pageHeader", {{"height", 20}}}}},
            {"elements",
             OJson::array(
                 {{{"band", "pageHeader"}, {"type", "image"}, {"src", c.src}, {"w", 10}, {"h", 5}},
                  {{"band", "pageHeader"}, {"type", "image"}, {"binding", "rx.Qr"}, {"w", 10}, {"h", 5}}})}};
        // The same source reaches the page by three ways: as the background, as a fixed image and
        // through the binding rx.Qr. An accepted picture is therefore counted 3 times, and a
        // refused one must be missing from all three.
        const QString html = ReportRenderer::render(
            designOf(layout), {{QStringLiteral("rx.Qr"), QString::fromLatin1(c.src)}}, {}, false, {});
        // The expected source is encoded before the search, so the count does not depend on which
        // characters the encoder rewrites.
        const QString src =
            QStringLiteral("src=\"") + format::htmlEncode(QString::fromLatin1(c.src)) + QStringLiteral("\"");
        EXPECT_EQ(html.count(src), c.shown ? 3 : 0) << c.src;
        EXPECT_EQ(html.contains(QStringLiteral("class=\"bgprint\"")), c.shown) << c.src;
    }
}

TEST_F(Renderer, AnUnreadableLayoutIsAFailureNotABlankPage) {
    // Each text breaks one rule: invalid JSON, a root that is no object, an element that is no
    // object, a height given as text, a fractional rotation, a flag given as text, and bands given
    // as an array.
    for (const char* text :
         {"{not json", "[1,2]", R"({"elements":[1]})", R"({"bands":{"detail":{"height":"tall"}}})",
          R"({"elements":[{"rotate":90.5}]})", R"({"detailWrap":"yes"})", R"({"bands":[]})"}) {
        PrintDesign d = designOf(OJson::object());
        d.layoutJson = QString::fromLatin1(text);
        EXPECT_THROW(render(d), ReportLayoutError) << text;
    }
    // A missing, blank or null layout is a design not yet drawn and must not throw, unlike the
    // unreadable texts above.
    for (const std::optional<QString>& empty :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("  ")),
          std::optional<QString>(QStringLiteral("null"))}) {
        PrintDesign d = designOf(OJson::object());
        d.layoutJson = empty;
        EXPECT_EQ(render(d).count(QStringLiteral("<div class=\"page")), 1)
            << "no layout: the empty layout, one page";
    }
}

TEST_F(Renderer, ADesignThatCannotBeRenderedFallsBackToTheBuiltInDocumentAndIsLogged) {
    const QString builtIn = QStringLiteral("<html>built-in</html>");
    // The two designs fail at different stages: this one while its layout is read, the next only
    // when its value is formatted. Both have to end in the built-in document.
    PrintDesign broken = designOf(OJson::object());
    broken.layoutJson = QStringLiteral(R"({"elements":[{"x":"left"}]})");
    const OJson badFormat = {
        {"bands", {{"pageHeader", {{"height", 20}}}}},
        {"elements", OJson::array({{{"band", "pageHeader"}, {"binding", "totals.Total"}, {"format", "Q"}}})}};
    for (const PrintDesign& d : {broken, designOf(badFormat)}) {
        EXPECT_EQ(ReportRenderer::renderOrBuiltIn(d, {{QStringLiteral("totals.Total"), QStringLiteral("5")}},
                                                  {}, false, {}, builtIn),
                  builtIn);
    }
    // The log is written in the background, so its tail is read only after the pending writes are
    // done.
    Crash::waitForWrites();
    const QString tail = testing_support::run(Crash::tail()).join('\n');
    EXPECT_TRUE(tail.contains(QStringLiteral("ReportRenderer.render: print design layout: unreadable \"x\"")))
        << tail.toStdString();
    EXPECT_TRUE(tail.contains(QStringLiteral("Input string was not in a correct format")))
        << tail.toStdString();
    // A design that works must give the same text as a direct rendering, which shows that the
    // fallback is used only on failure.
    const PrintDesign good = designOf(bandedLayout(0));
    EXPECT_EQ(ReportRenderer::renderOrBuiltIn(good, {}, {}, false, {}, builtIn),
              ReportRenderer::render(good, {}, {}, false, {}));
}

TEST_F(Renderer, AnUnsupportedFormatEndsTheRendering) {
    const OJson layout = {
        {"bands", {{"pageHeader", {{"height", 20}}}}},
        {"elements", OJson::array({{{"band", "pageHeader"}, {"binding", "totals.Total"}, {"format", "Q"}}})}};
    // The bound total is a number, so the format is really applied. The plain render call lets the
    // exception out; only renderOrBuiltIn turns it into a fallback.
    EXPECT_THROW(render(designOf(layout)), NetFormatException);
}

TEST_F(Renderer, RowsPastTheLastPageAndFormulasAreLoggedAndNoticed) {
    OJson layout = bandedLayout(0);
    layout["bands"]["detail"]["height"] = 250;  // one row per later page, none on the first
    layout["elements"].push_back({{"band", "detail"}, {"type", "formula"}, {"text", "=SUM(x)"}});
    QStringList notices;
    // A 250 mm row is taller than the 217 mm of the first page and the 247 mm of the later ones,
    // so the first page stays without rows. With a limit of 500 pages, 499 rows are placed and 510
    // - 499 = 11 are cut, the number in the first notice.
    const QString html = render(designOf(layout), numberedRows(510), false, &notices);
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"page")), ReportRenderer::maxPages);
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0], L::nf(QStringLiteral("prn.rowsCut"), 11, {11, 500}));
    // The formula is counted once as an element, not once for each row it would have been drawn
    // in.
    EXPECT_EQ(notices[1], L::f(QStringLiteral("prn.formulaSkip"), {1}));
    Crash::waitForWrites();
    const QStringList tail = testing_support::run(Crash::tail());
    EXPECT_TRUE(tail.join('\n').contains(QStringLiteral("ReportRenderer.render")));
}

}  // namespace
}  // namespace print_docs_test
