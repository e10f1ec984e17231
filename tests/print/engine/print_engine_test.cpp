// The print engine against the host's real view: sheets, PDFs, previews, roll captures and the queue.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include "host/print_view_fixture.h"
#include "print/engine/print_engine.h"
#include "print/engine/print_errors.h"
#include "print/engine/print_font.h"
#include "print/spool/cups_test_queue.h"
#include "print/spool/spool_error.h"
#include "print_channel.h"
#include "support/async.h"

using testing_support::run;

namespace {

// The paired Latin and Arabic choice, so both scripts print in a face of the assets.
PrintFontChoice engineTestFont() {
    // Each script lists its regular, semi-bold and bold faces in that order. The PDF test later
    // looks for these two families by name, so another choice here has to be followed there.
    return {{"noto-serif/NotoSerif-Regular.ttf", "noto-serif/NotoSerif-SemiBold.ttf",
             "noto-serif/NotoSerif-Bold.ttf"},
            {"noto-naskh-arabic/NotoNaskhArabic-Regular.ttf",
             "noto-naskh-arabic/NotoNaskhArabic-SemiBold.ttf", "noto-naskh-arabic/NotoNaskhArabic-Bold.ttf"},
            true,
            true};
}

// The page box has a fixed size in millimetres, which is what the measuring tests rely on. The
// font is applied when the text is built, so the current font must be set before this is called.
QString a5Document(const QString& patient) {
    return PrintFont::apply(
        QStringLiteral("<!DOCTYPE html><html lang=ar dir=rtl><head><meta charset=utf-8><style>"
                       "@page{size:148mm 210mm;margin:0}body{margin:0}"
                       ".page{width:148mm;height:210mm;box-sizing:border-box;padding:12mm;background:#fff}"
                       "h1{font-size:22pt;margin:0 0 6mm}p{font-size:13pt}"
                       "</style></head><body><div class=page><h1>وصفة طبية</h1>"
                       "<p>المريض: %1</p><p dir=ltr>Prescription — Amoxicillin 500 mg, three times a day</p>"
                       "<p>أموكسيسيلين ٥٠٠ ملغ، ثلاث مرات يوميًا</p></div></body></html>")
            .arg(patient));
}

QString a4Document(const QString& patient) {
    // No font is applied here, since this document serves only to differ from the A5 one in paper
    // size and patient.
    return QStringLiteral(
               "<html><head><meta charset=utf-8><style>@page{size:210mm 297mm;margin:0}body{margin:0}"
               ".page{width:210mm;height:297mm}</style></head><body><div class=page>%1</div></body></html>")
        .arg(patient);
}

// There is no page rule: only the 58 mm width is given and the height follows from the content, as
// on a roll.
QString receiptDocument() {
    return PrintFont::apply(QStringLiteral(
        "<html><head><meta charset=utf-8><style>body{margin:0;background:#fff}"
        ".page{width:58mm;padding:2mm;box-sizing:border-box;font-size:11pt}"
        "</style></head><body><div class=page><b>NUV Clinic</b><br>إيصال رقم ١٢<br>Total 150.00"
        "<hr></div></body></html>"));
}

class PrintEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The font comes first because the test bodies build their documents from the current
        // choice. The engine is new for each test, but the view behind the channel is shared, so
        // whatever a job leaves in it would be seen by the next test.
        PrintFont::setCurrent(engineTestFont());
        engine = std::make_unique<PrintEngine>(&print_fixture::channel());
    }
    void TearDown() override { PrintFont::setCurrent({}); }
    std::unique_ptr<PrintEngine> engine;
};

// The result is empty when the tool is not installed, and the callers test for that before they
// use it.
QString pdfTool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Only standard output is returned. A tool that does not start gives empty text, which then fails
// the caller's checks on the content.
QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintEngineTest, AnA5DocumentMeasures148By210) {
    const Sheet sheet = run(engine->measure(a5Document(QStringLiteral("سارة"))));
    EXPECT_EQ(sheet.text(), "148.0x210.0mm");
}

TEST_F(PrintEngineTest, ADocumentWithoutPagesIsMeasuredFromItsPdf) {
    // This document has a page rule but no element of class page, so there is no box to measure
    // and the size has to come from a printed PDF.
    const Sheet sheet = run(engine->measure(QStringLiteral(
        "<html><head><style>@page{size:80mm 120mm;margin:0}</style></head><body>x</body></html>")));
    EXPECT_NEAR(sheet.widthMm, 80.0, 0.1);
    EXPECT_NEAR(sheet.heightMm, 120.0, 0.1);
}

TEST_F(PrintEngineTest, TheA5PdfHasItsMediaBoxAndShowsBothScriptsInTheChosenFont) {
    const QByteArray pdf = run(engine->pdf(a5Document(QStringLiteral("سارة Haddad"))));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 ")) << "no media box at the origin";
    // A width of 148 mm is about 419.5 points, so a whole number of points cannot meet it exactly.
    // The tolerance of 0.36 mm allows for one point.
    const Sheet sheet = PrintEngine::sheetFromPdf(pdf);
    // The PDF writer rounds the page to whole points (a point is 0.35 mm).
    EXPECT_NEAR(sheet.widthMm, 148.0, 0.36);
    EXPECT_NEAR(sheet.heightMm, 210.0, 0.36);
    const QString file = print_fixture::outPath(QStringLiteral("engine-a5.pdf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    const QString toPng = pdfTool("pdftoppm"), fonts = pdfTool("pdffonts");
    // Skipping ends the test here. The header and the page size have been checked by then, so only
    // the drawn text and the fonts go unchecked without the tools.
    if (toPng.isEmpty() || fonts.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    runTool(toPng,
            {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), file, print_fixture::outPath(QStringLiteral("engine-a5"))});
    const QImage page(print_fixture::outPath(QStringLiteral("engine-a5.png")));
    ASSERT_FALSE(page.isNull());
    // At 80 dots per inch, 148 mm come to 148 / 25.4 * 80, about 466 pixels.
    EXPECT_NEAR(page.width(), 148.0 / 25.4 * 80, 2);
    // Ink on the page: the text is drawn, not only the ground.
    int dark = 0;
    // Every second pixel in both directions is enough to tell text from an empty page and saves
    // three quarters of the reads.
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
    // Text drawn in a substitute font would still leave ink on the page, so the font list is what
    // shows that both chosen families were used.
    const QString embedded = runTool(fonts, {file});
    EXPECT_TRUE(embedded.contains(QStringLiteral("NotoSerif"))) << embedded.toStdString();
    EXPECT_TRUE(embedded.contains(QStringLiteral("NotoNaskhArabic"))) << embedded.toStdString();
}

TEST_F(PrintEngineTest, APreviewIsThePageWidthPlus48AtTheAskedScale) {
    const PreviewShot wide = run(engine->preview(a5Document(QStringLiteral("سارة")), 2000, 2));
    // At 96 CSS pixels per inch the page is about 559.4 wide, and with 48 added the shot rounds to
    // 607. The limit of 2000 does not come into play, and scale 2 doubles the picture to 1214
    // pixels.
    const double pageCss = 148.0 * 96 / 25.4;
    EXPECT_EQ(wide.cssWidth, std::lround(pageCss + 48));
    const QImage picture = QImage::fromData(wide.png, "PNG");
    ASSERT_FALSE(picture.isNull());
    picture.save(print_fixture::outPath(QStringLiteral("engine-preview.png")));
    EXPECT_EQ(picture.width(), std::lround(wide.cssWidth * 2));
    // No 48 is added to the height: 210 mm are about 793.7 CSS pixels, rounded to 794 and doubled
    // to 1588.
    EXPECT_NEAR(picture.height(), std::lround(210.0 * 96 / 25.4) * 2, 2);
    // A narrow screen: the page is shrunk to fit, and the view is back to its own size afterwards.
    const PreviewShot narrow = run(engine->preview(a5Document(QStringLiteral("سارة")), 400, 1));
    EXPECT_EQ(narrow.cssWidth, 400);
    EXPECT_EQ(QImage::fromData(narrow.png, "PNG").width(), 400);
    // The view is shared, so a size left over from the narrow shot would change the layout of
    // later jobs.
    EXPECT_EQ(print_fixture::evalJson(QStringLiteral("[innerWidth,innerHeight]")), "[1280,1800]");
}

TEST_F(PrintEngineTest, A58mmReceiptIs384DotsWideWithTheFooterUnderIt) {
    // The two shots differ only in the footer text, so the added height can be put down to the
    // footer.
    const ThermalShot plain = run(engine->captureThermal(receiptDocument(), 384, QString()));
    const ThermalShot footed =
        run(engine->captureThermal(receiptDocument(), 384, QStringLiteral("شكراً Thank you")));
    EXPECT_EQ(plain.width, 384);
    EXPECT_EQ(footed.width, 384);
    // Four bytes for each pixel and no padding between lines, which is the layout the image below
    // is told to read.
    EXPECT_EQ(footed.rgba.size(), qsizetype(384) * footed.height * 4);
    EXPECT_GT(footed.height, plain.height + 20);
    // The image uses the bytes of the shot without copying them, so the shot has to outlive it.
    QImage look(reinterpret_cast<const uchar*>(footed.rgba.constData()), footed.width, footed.height,
                footed.width * 4, QImage::Format_RGBA8888);
    look.save(print_fixture::outPath(QStringLiteral("engine-receipt.png")));
    int dark = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) dark += qGray(look.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    // The footer and its font style are gone again.
    EXPECT_EQ(print_fixture::evalJson(QStringLiteral(
                  "!!(document.getElementById('__tdft')||document.getElementById('__tdftfont'))")),
              "false");
}

TEST_F(PrintEngineTest, AnEmptyRollPageFailsAndEndsTheEmulation) {
    // Standards mode: an empty body has no height (in quirks mode it fills the view).
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><style>@media print{i{color:red}}</style></head><body></body></html>");
    try {
        run(engine->captureThermal(html, 384, QStringLiteral("footer")));
        FAIL() << "an empty page was captured";
    } catch (const PrintStateError& e) {
        EXPECT_STREQ(e.what(), "Bad state: empty page");
    }
    // The print rule reads "print" once more after the failure, so the clean-up also runs when the
    // capture ends in an exception. The inner quotes are there because the value comes back as
    // JSON.
    EXPECT_EQ(print_fixture::evalJson(QStringLiteral("document.styleSheets[0].cssRules[0].media.mediaText")),
              "\"print\"");
}

TEST_F(PrintEngineTest, AFailingJobDoesNotStopTheNext) {
    // Both jobs are asked for before either result is awaited, so the second is already waiting
    // when the first one fails.
    auto failing = engine->captureThermal(QStringLiteral("<!DOCTYPE html><body></body>"), 384, {});
    auto next = engine->measure(a5Document(QStringLiteral("x")));
    EXPECT_THROW(run(std::move(failing)), PrintStateError);
    EXPECT_EQ(run(std::move(next)).text(), "148.0x210.0mm");
}

TEST_F(PrintEngineTest, TwoScreensPrintingAtOnceEachGetTheirOwnDocument) {
    // Asked for together, before either has run: each job loads its own document in its turn.
    auto first = engine->pdf(a5Document(QStringLiteral("PATIENT-A")));
    auto roll = engine->captureThermal(receiptDocument(), 384, {});
    auto second = engine->pdf(a4Document(QStringLiteral("PATIENT-B")));
    auto sheetOfFirst = engine->measure(a5Document(QStringLiteral("PATIENT-A")));
    // The results are taken in the order of the requests. The two patients also differ in paper
    // size, so mixed-up documents show in the widths even without the text tool.
    const QByteArray a = run(std::move(first));
    const ThermalShot shot = run(std::move(roll));
    const QByteArray b = run(std::move(second));
    EXPECT_EQ(run(std::move(sheetOfFirst)).text(), "148.0x210.0mm");
    EXPECT_EQ(shot.width, 384);
    EXPECT_NEAR(PrintEngine::sheetFromPdf(a).widthMm, 148.0, 0.36);
    EXPECT_NEAR(PrintEngine::sheetFromPdf(b).widthMm, 210.0, 0.36);
    const QString toText = pdfTool("pdftotext");
    // A plain return, not a skip: the checks on the sizes have already run, and only the
    // comparison of the texts needs the tool.
    if (toText.isEmpty()) return;
    // Each PDF must contain its own patient and must not contain the other, which also catches a
    // document that holds both.
    for (const auto& [pdf, own, other] :
         {std::tuple{a, "PATIENT-A", "PATIENT-B"}, std::tuple{b, "PATIENT-B", "PATIENT-A"}}) {
        const QString file = print_fixture::outPath(QStringLiteral("engine-%1.pdf").arg(QLatin1String(own)));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pdf);
        out.close();
        const QString text = runTool(toText, {file, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QLatin1String(own))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(other))) << text.toStdString();
    }
}

TEST_F(PrintEngineTest, TheDialogOfARollDocumentGetsItsPageSizeFirst) {
    const QString html = QStringLiteral(
        "<html><head><style>body{margin:0}.page{width:58mm;height:40mm}</style></head>"
        "<body><div class=page>r</div></body></html>");
    run(engine->showDialog(html));
    // The width is that of the page element, while the height is larger than its 40 mm. The rule
    // is put into the document as a style element, which can be read while the dialog is still
    // open.
    EXPECT_EQ(print_fixture::evalJson(QStringLiteral("document.getElementById('__tdpage').textContent")),
              "\"@page{size:58.00mm 82.36mm;margin:0}\"");
    QPrintDialog* dialog = print_fixture::channel().dialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog belongs to the shared channel and has to be gone before the next test. Closing it
    // takes effect through the event loop, hence the wait.
    dialog->reject();
    EXPECT_TRUE(testing_support::waitUntil([] { return !print_fixture::channel().dialog(); }));
}

TEST_F(PrintEngineTest, SilentPrintOnAMissingPrinterReportsUnavailable) {
    const std::optional<QString> failure =
        run(engine->printSilent(a5Document(QStringLiteral("x")), QStringLiteral("No Such Printer 9")));
    // A silent print reports failure as a returned text, and no value means success. It does not
    // throw, unlike the roll print to a missing printer further down.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, "unavailable");
}

TEST(PrintEngineNoChannel, EveryJobFailsWithNoWebview) {
    // An engine without a channel can be built. The lack shows only when a job runs, and it comes
    // as an error with a code.
    PrintEngine engine(nullptr);
    try {
        run(engine.pdf(QStringLiteral("<p>x</p>")));
        FAIL();
    } catch (const PrintChannelError& e) {
        EXPECT_EQ(e.code(), "no_webview");
    }
    // The failed job left the queue free for the next.
    EXPECT_THROW(run(engine.measure(QStringLiteral("<p>x</p>"))), PrintChannelError);
}

}  // namespace

namespace {

// A raw CUPS queue of the tests' own scheduler whose device is a loopback socket, so the roll bytes are
// seen as the printer gets them.
class PrintEngineCupsQueue : public PrintEngineTest {
  protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        // The assertion ends the setup if the queue cannot be created, and the test body is then
        // not run, so the tests can use the printer pointer without checking it.
        ASSERT_NO_THROW(cups = std::make_unique<CupsTestQueue>());
        printer = &cups->printer();
        queue = cups->name();
    }
    std::unique_ptr<CupsTestQueue> cups;
    // Points into the object held by cups and is valid only as long as that lives.
    LoopbackPrinter* printer = nullptr;
    QString queue;
};

TEST_F(PrintEngineCupsQueue, AReceiptReachesTheRollPrinterAsRasterOf384Dots) {
    run(engine->printThermal(receiptDocument(), queue, 384, 1, true, 3, 0, QStringLiteral("Thank you")));
    const std::optional<QByteArray> bytes = printer->nextJob(std::chrono::seconds(30));
    ASSERT_TRUE(bytes.has_value());
    // ESC @ resets the printer, so it has to come before the picture.
    EXPECT_TRUE(bytes->startsWith("\x1b@"));
    // GS v 0, normal density, 48 bytes a line (384 dots).
    const QByteArray raster("\x1dv0\x00\x30\x00", 6);
    EXPECT_TRUE(bytes->contains(raster));
    // The job closes with the GS V cut command. Its last byte is zero, so the length is given here
    // as well.
    EXPECT_TRUE(bytes->endsWith(QByteArray("\x1dV\x42\x00", 4)));
}

TEST_F(PrintEngineCupsQueue, ASheetPrintsSilentlyOnTheNamedPrinterInItsOwnSize) {
    const std::optional<QString> failure =
        run(engine->printSilent(a5Document(QStringLiteral("سارة")), queue));
    // Success means only that the print system took the job. The bytes that arrive at the socket
    // show what was really sent.
    EXPECT_FALSE(failure.has_value()) << failure.value_or(QString()).toStdString();
    const std::optional<QByteArray> bytes = printer->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(bytes.has_value());
    // The print system hands the raw queue the document as PDF, on the A5 sheet that was measured.
    ASSERT_TRUE(bytes->startsWith("%PDF")) << bytes->left(40).toStdString();
    const Sheet sheet = PrintEngine::sheetFromPdf(*bytes);
    EXPECT_NEAR(sheet.widthMm, 148.0, 1.0);
    EXPECT_NEAR(sheet.heightMm, 210.0, 1.0);
}

TEST_F(PrintEngineCupsQueue, ThePrintMethodReadsOnlyRealNumbersForThePageSize) {
    // The channel is called directly, without the engine, because the engine does not let a test
    // choose the types of the arguments. A document is loaded first so that the print call has
    // something to print.
    print_fixture::call(QStringLiteral("load"), {{QStringLiteral("html"), QStringLiteral("<p>x</p>")}});
    const nuv::ChannelReply r =
        print_fixture::call(QStringLiteral("print"), {{QStringLiteral("printer"), queue},
                                                      {QStringLiteral("widthIn"), 8},
                                                      {QStringLiteral("heightIn"), 11},
                                                      {QStringLiteral("landscape"), QStringLiteral("yes")}});
    // The failure comes back as an ordinary value, not as a channel error, so the kind is checked
    // before the text is read.
    ASSERT_EQ(r.kind, nuv::ChannelReply::Kind::Value) << r.message.toStdString();
    // Integers count as missing: a page of 0 by 0 inches cannot print.
    EXPECT_EQ(r.value.toString(), "other");
    // The refused page must not have opened a connection to the device.
    EXPECT_FALSE(printer->anyConnection());
}

TEST_F(PrintEngineTest, ARollPrintToAMissingPrinterFailsAfterTheCaptureAndTheQueueGoesOn) {
    auto printing =
        engine->printThermal(receiptDocument(), QStringLiteral("No Such Roll 3"), 384, 1, false, 0, 0);
    // The measuring job is queued behind the print, so its correct result at the end shows that
    // the failed job gave up its place.
    auto next = engine->measure(a5Document(QStringLiteral("x")));
    try {
        run(std::move(printing));
        FAIL() << "printed to a missing printer";
    } catch (const SpoolError& e) {
        // The receipt is captured first, so the error comes from the spooler and carries its kind.
        EXPECT_EQ(e.kind(), "missing");
    }
    EXPECT_EQ(run(std::move(next)).text(), "148.0x210.0mm");
}

}  // namespace
