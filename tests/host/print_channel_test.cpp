// The print channel against the real web view: loading, the DevTools calls, what the view may fetch and
// run, silent printing and the dialog.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include <signal.h>

#include <QScreen>
#include <QTest>
#include "core/l10n/qt_texts.h"
#include "host_window.h"
#include "print_channel.h"
#include "print_dialog_place.h"
#include "print_doc_server.h"
#include "print_origin.h"
#include "print_view.h"
#include "print_view_fixture.h"
#include "support/async.h"

using nuv::ChannelReply;
using print_fixture::call;
using print_fixture::evalJson;

namespace {

QVariantMap htmlArgs(const QString& html) {
    return {{QStringLiteral("html"), html}};
}

// The parameters travel as JSON text, not as a map; left out, they reach the channel as an empty
// string.
QVariantMap cdpArgs(const QString& method, const QString& params = {}) {
    return {{QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
}

// A fatal assertion inside this helper ends only the helper, not the test that called it. The
// reply's code and message are printed because the kind alone would not tell why a load failed.
void loadOk(const QString& html) {
    const ChannelReply r = call(QStringLiteral("load"), htmlArgs(html));
    ASSERT_EQ(r.kind, ChannelReply::Kind::Value) << r.code.toStdString() << ": " << r.message.toStdString();
    EXPECT_TRUE(r.value.isNull());
}

TEST(PrintChannel, LoadWithoutHtmlLoadsAnEmptyDocumentAndAnswersNull) {
    const ChannelReply r = call(QStringLiteral("load"), {});
    ASSERT_EQ(r.kind, ChannelReply::Kind::Value) << r.message.toStdString();
    EXPECT_TRUE(r.value.isNull());
    // QByteArray compares a null array equal to an empty one, so this holds whichever of the two
    // the server keeps.
    EXPECT_EQ(print_fixture::channel().view()->server()->document(), QByteArray());
    // Arguments that are not a map count as an empty one.
    const ChannelReply notMap =
        testing_support::run(print_fixture::channel().invoke(QStringLiteral("load"), 5));
    EXPECT_EQ(notMap.kind, ChannelReply::Kind::Value);
}

TEST(PrintChannel, ASecondLoadWhileOneWaitsIsBusyAndTheFirstIsStillAnswered) {
    PrintChannel& channel = print_fixture::channel();
    // The first task is held without being waited for, so its load is still pending when the
    // second call arrives. Running the first to its end before the second call would leave nothing
    // to be busy with.
    auto first = channel.invoke(QStringLiteral("load"), htmlArgs(QStringLiteral("<p id=x>first</p>")));
    const ChannelReply second = testing_support::run(
        channel.invoke(QStringLiteral("load"), htmlArgs(QStringLiteral("<p>second</p>"))));
    EXPECT_EQ(second.kind, ChannelReply::Kind::Error);
    EXPECT_EQ(second.code, "busy");
    EXPECT_EQ(second.message, "a document is already loading");
    const ChannelReply answered = testing_support::run(std::move(first));
    EXPECT_EQ(answered.kind, ChannelReply::Kind::Value);
    // The text shows that the refused document did not replace the first one. evalJson gives JSON,
    // hence the quotes inside the expected string.
    EXPECT_EQ(evalJson(QStringLiteral("document.getElementById('x').textContent")), "\"first\"");
}

TEST(PrintChannel, ARendererThatEndsFailsItsJobAndTheNextJobGetsAFreshView) {
    loadOk(QStringLiteral("<p id=x>before</p>"));
    PrintChannel& channel = print_fixture::channel();
    // A QPointer turns null when its object is destroyed, which is how the test later tells a new
    // view from the old one reloaded.
    QPointer<PrintView> before(channel.view());
    const qint64 pid = before->page()->renderProcessPid();
    // Needed before the kill below: a process id of 0 would send the signal to the test's own
    // process group.
    ASSERT_GT(pid, 0);
    // A job waiting on the renderer when it ends: a promise that never settles.
    auto waiting = channel.invoke(
        QStringLiteral("cdp"),
        cdpArgs(QStringLiteral("Runtime.evaluate"),
                QStringLiteral(R"JS({"expression":"new Promise(()=>{})","awaitPromise":true})JS")));
    // The kill is put on a timer because the next line blocks in the event loop until the job is
    // answered. The 300 ms give the evaluation time to reach the renderer first, and SIGKILL
    // cannot be caught there.
    QTimer::singleShot(300, [pid] { ::kill(static_cast<pid_t>(pid), SIGKILL); });
    const ChannelReply failed = testing_support::run(std::move(waiting));
    ASSERT_EQ(failed.kind, ChannelReply::Kind::Error);
    EXPECT_EQ(failed.code, "cdp_failed");
    EXPECT_TRUE(failed.message.contains(QStringLiteral("renderer ended"))) << failed.message.toStdString();
    // The program goes on, and the next job runs in a new view.
    loadOk(QStringLiteral("<p id=x>after</p>"));
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(evalJson(QStringLiteral("document.getElementById('x').textContent")), "\"after\"");
}

TEST(PrintChannel, MethodNamesAreExactAndOthersAreNotImplemented) {
    // Two names differ from real ones only in case, one has a trailing space, and one is empty:
    // names are compared whole, without trimming or folding.
    for (const char* name : {"Load", "CDP", "printer", "", "dialog "}) {
        const ChannelReply r = call(QString::fromLatin1(name));
        EXPECT_EQ(r.kind, ChannelReply::Kind::NotImplemented) << name;
    }
}

TEST(PrintChannel, DocumentScriptsNeverRunButTheEnginesDo) {
    // Three ways a document could run code: a script element, an event handler and a javascript:
    // link. The image source is valid as a URL but is no picture, so its error handler would fire
    // if handlers were allowed.
    loadOk(
        QStringLiteral("<html><head><title>kept</title><script>document.title='ran'</script></head>"
                       "<body><img src='data:,x' onerror=\"document.title='handler ran'\">"
                       "<a id=a href=\"javascript:document.title='link ran'\">x</a></body></html>"));
    // The click comes from the engine's side and does run, but the link it follows must not. Had
    // one of the three scripts run, the title would no longer be "kept".
    EXPECT_EQ(evalJson(QStringLiteral("document.getElementById('a').click(); document.title")), "\"kept\"");
    EXPECT_EQ(print_fixture::channel().view()->page()->title(), "kept");
}

TEST(PrintChannel, EvaluateAwaitsPromisesAndReportsExceptions) {
    loadOk(QStringLiteral("<p>x</p>"));
    // The promise settles only at the next animation frame, so the object can come back only if
    // the call waits for it.
    EXPECT_EQ(evalJson(QStringLiteral("new Promise(r=>requestAnimationFrame(()=>r({a:[1,2]})))")),
              "{\"a\":[1,2]}");
    // Several statements are allowed, and the value of the last one is the result: 20 + 1 gives
    // 21.
    EXPECT_EQ(evalJson(QStringLiteral("let n=20; n+1")), "21");
    // These parameters do not ask for awaitPromise, yet the rejection must be reported. It comes
    // back as an ordinary value, since the DevTools call itself worked; a caller has to look for
    // exceptionDetails in the reply to notice that the script failed.
    const ChannelReply thrown =
        call(QStringLiteral("cdp"),
             cdpArgs(QStringLiteral("Runtime.evaluate"),
                     QStringLiteral(R"JS({"expression":"Promise.reject(new Error('boom'))"})JS")));
    ASSERT_EQ(thrown.kind, ChannelReply::Kind::Value);
    const auto reply = nlohmann::json::parse(thrown.value.toString().toStdString());
    ASSERT_TRUE(reply.contains("exceptionDetails"));
    EXPECT_NE(reply["exceptionDetails"].dump().find("boom"), std::string::npos);
}

TEST(PrintChannel, DevToolsMethodsNotServedAnswerCdpFailedWithTheErrorJson) {
    const ChannelReply r = call(QStringLiteral("cdp"), cdpArgs(QStringLiteral("Network.getAllCookies")));
    ASSERT_EQ(r.kind, ChannelReply::Kind::Error);
    EXPECT_EQ(r.code, "cdp_failed");
    // The message is the word "failed" followed by the error as JSON, and it names the refused
    // method.
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("failed {"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("Network.getAllCookies")));
    // The parameters are valid JSON but an array, where a DevTools call takes an object.
    const ChannelReply bad =
        call(QStringLiteral("cdp"), cdpArgs(QStringLiteral("Page.printToPDF"), QStringLiteral("[1]")));
    EXPECT_EQ(bad.code, "cdp_failed");
}

TEST(PrintChannel, EmptyParamsAreSentAsAnEmptyObject) {
    loadOk(QStringLiteral("<div style='width:300px;height:2500px'></div>"));
    const ChannelReply r = call(QStringLiteral("cdp"), cdpArgs(QStringLiteral("Page.getLayoutMetrics")));
    ASSERT_EQ(r.kind, ChannelReply::Kind::Value) << r.message.toStdString();
    const auto metrics = nlohmann::json::parse(r.value.toString().toStdString());
    // The content height covers the whole document, not just the visible part; it may exceed 2500
    // because the body has margins of its own.
    EXPECT_GE(metrics["cssContentSize"]["height"].get<double>(), 2500);
    // The client width leaves out scroll bars, so a document this much taller than the view must
    // still get the full page width to lay out in.
    EXPECT_EQ(metrics["cssLayoutViewport"]["clientWidth"].get<int>(), PrintView::pageWidth);
}

TEST(PrintChannel, PrintMediaIsEmulatedOnTheStyleSheetsAndEndedAgain) {
    // Each rule shows in the box's size which media applies: print widens it to 20, screen gives
    // it a height of 5, and "not print" a least height of 1.
    loadOk(
        QStringLiteral("<style>#p{width:10px}@media print{#p{width:20px}}@media screen{#p{height:5px}}"
                       "@media not print{#p{min-height:1px}}</style><div id=p></div>"));
    const QString box = QStringLiteral(
        "(()=>{const r=document.getElementById('p').getBoundingClientRect();"
        "return [r.width,r.height]})()");
    EXPECT_EQ(evalJson(box), "[10,5]");
    ASSERT_EQ(call(QStringLiteral("cdp"), cdpArgs(QStringLiteral("Emulation.setEmulatedMedia"),
                                                  QStringLiteral(R"({"media":"print"})")))
                  .kind,
              ChannelReply::Kind::Value);
    // Under print the later width rule wins with 20, and neither the screen height nor the least
    // height applies, so the empty box falls to 0.
    EXPECT_EQ(evalJson(box), "[20,0]");
    // An empty media name ends the emulation.
    ASSERT_EQ(call(QStringLiteral("cdp"),
                   cdpArgs(QStringLiteral("Emulation.setEmulatedMedia"), QStringLiteral(R"({"media":""})")))
                  .kind,
              ChannelReply::Kind::Value);
    EXPECT_EQ(evalJson(box), "[10,5]");
    // Rule 1 is the "@media print" block, after the plain #p rule at 0. Its condition must read as
    // the document wrote it, so that a further emulation starts from the same sheet.
    EXPECT_EQ(evalJson(QStringLiteral("document.styleSheets[0].cssRules[1].media.mediaText")), "\"print\"");
}

TEST(PrintChannel, DeviceMetricsResizeTheViewportAndClearingRestoresIt) {
    loadOk(QStringLiteral("<p>x</p>"));
    ASSERT_EQ(
        call(QStringLiteral("cdp"),
             cdpArgs(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                     QStringLiteral(R"({"width":607,"height":794,"deviceScaleFactor":1,"mobile":false})")))
            .kind,
        ChannelReply::Kind::Value);
    // Read from inside the page, so this is the size the document is laid out in and not just a
    // number the call accepted.
    EXPECT_EQ(evalJson(QStringLiteral("[innerWidth,innerHeight]")), "[607,794]");
    ASSERT_EQ(
        call(QStringLiteral("cdp"), cdpArgs(QStringLiteral("Emulation.clearDeviceMetricsOverride"))).kind,
        ChannelReply::Kind::Value);
    EXPECT_EQ(evalJson(QStringLiteral("[innerWidth,innerHeight]")), "[1280,1800]");
}

TEST(PrintChannel, ScreenshotsReachBeyondTheViewportAtTheAskedScale) {
    loadOk(
        QStringLiteral("<body style='margin:0'><div style='height:2000px;background:#fff'></div>"
                       "<div style='width:100px;height:50px;background:rgb(255,0,0)'></div></body>"));
    // The clip runs from 1990 to 2050 in page units, across the top edge of the red box at 2000
    // and wholly below the 1800-pixel view.
    const ChannelReply r =
        call(QStringLiteral("cdp"),
             cdpArgs(QStringLiteral("Page.captureScreenshot"),
                     QStringLiteral(R"({"format":"png","captureBeyondViewport":true,"fromSurface":true,)"
                                    R"("clip":{"x":0,"y":1990,"width":120,"height":60,"scale":2}})")));
    ASSERT_EQ(r.kind, ChannelReply::Kind::Value) << r.message.toStdString();
    const auto reply = nlohmann::json::parse(r.value.toString().toStdString());
    const QImage shot =
        QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(reply["data"])), "PNG");
    // The clip of 120 by 60 at scale 2 gives 240 by 120 pixels.
    ASSERT_EQ(shot.size(), QSize(240, 120));
    shot.save(print_fixture::outPath(QStringLiteral("channel-screenshot.png")));
    // Pixels halve back to page units from the clip's corner: (100,10) is x 50, y 1995, above the
    // box; (100,60) is x 50, y 2020, inside it; (230,60) is x 115, right of its 100-pixel width.
    // All three lie well away from the edges, where scaling could blend colours.
    EXPECT_EQ(QColor(shot.pixel(100, 10)), QColor(Qt::white));  // above the box
    EXPECT_EQ(QColor(shot.pixel(100, 60)), QColor(255, 0, 0));  // inside it, past the 1800-pixel view
    EXPECT_EQ(QColor(shot.pixel(230, 60)), QColor(Qt::white));  // right of it
    // Capturing past the view must not leave a changed viewport or pixel ratio behind for the next
    // job.
    EXPECT_EQ(evalJson(QStringLiteral("[innerWidth,innerHeight,devicePixelRatio]")), "[1280,1800,1]");
}

// A PNG of noise: it does not compress, so the document is as large as the picture.
QString noiseDataUrl(int side) {
    // The random value also fills the top byte, which this format expects to be 0xff; the mask in
    // the loop sets it.
    QImage noise(side, side, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) noise.setPixel(x, y, rng->generate() | 0xff000000u);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    noise.save(&out, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

TEST(PrintChannel, ADocumentOverTwoMegabytesWithDataUrlImagesLoadsWhole) {
    // At 3 bytes a pixel, 700 by 700 is 1,470,000 bytes, and base64 makes that about 1,960,000
    // characters. One picture would stay just under 2 MiB (2,097,152); the two together pass it
    // clearly.
    const QString image = noiseDataUrl(700);
    QString html = QStringLiteral("<html><head><meta charset=utf-8></head><body>");
    for (int i = 0; i < 2; ++i) html += QStringLiteral("<img class=big src='") + image + QStringLiteral("'>");
    html += QStringLiteral("<p id=end>نهاية</p></body></html>");
    // Guards the test itself: with a smaller document the load below would succeed without
    // touching the size in question.
    ASSERT_GT(html.toUtf8().size(), 2 * 1024 * 1024);
    loadOk(html);
    // A picture that cannot be decoded is caught and turned into 0, so that the wait always ends;
    // its natural width then gives it away. The last paragraph shows that the tail of the document
    // arrived, and its Arabic text that the UTF-8 was kept.
    const QByteArray state = evalJson(
        QStringLiteral("(async()=>{await Promise.all([...document.images].map(i=>i.decode().catch(()=>0)));"
                       "return "
                       "[...document.images].map(i=>i.naturalWidth).concat([document.getElementById('end')."
                       "textContent])})()"));
    EXPECT_EQ(state, "[700,700,\"نهاية\"]");
}

// Counts what reaches a loopback server the document names.
class LoopbackCounter {
  public:
    // The port is bound before the thread starts, so url() gives a working address as soon as the
    // object exists. The pattern matches every path, so a GET is counted whatever it asks for.
    LoopbackCounter() {
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("body{color:red}", "text/css");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackCounter() {
        // stop() makes the listening call return, and only then can the join end. A thread still
        // joinable when destroyed would terminate the program.
        server_.stop();
        thread_.join();
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    // Atomic because the server's threads raise it while the test's thread reads it.
    std::atomic<int> hits{0};

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(PrintChannel, TheViewFetchesNothingButItsOwnOrigin) {
    LoopbackCounter outside;
    // The server is there: a plain client reaches it.
    {
        httplib::Client probe("127.0.0.1", QUrl(outside.url("/")).port());
        ASSERT_TRUE(probe.Get("/probe"));
        // This one hit is the baseline. Without it, a count that never moves could just as well
        // mean a server that cannot be reached.
        ASSERT_EQ(outside.hits.load(), 1);
    }
    // The body uses the font family and holds some text because a browser fetches a font face only
    // when text needs it.
    loadOk(QStringLiteral("<html><head><link rel=stylesheet href='%1'>"
                          "<style>@font-face{font-family:F;src:url('%2')}@import url('%3');"
                          "body{background:url('%4');font-family:F}</style></head>"
                          "<body><img src='%5'><iframe src='%6'></iframe><p>x</p></body></html>")
               .arg(outside.url("/a.css"), outside.url("/f.ttf"), outside.url("/b.css"),
                    outside.url("/bg.png"), outside.url("/i.png"), outside.url("/frame")));
    // The engine's own world may not reach out either.
    evalJson(QStringLiteral("fetch('%1').then(()=>'fetched',()=>'refused')").arg(outside.url("/fetch")));
    // Waits for the font requests to settle before counting, so that a late one is not missed.
    evalJson(QStringLiteral("document.fonts.ready.then(()=>1)"));
    // Still the probe's own hit and nothing more.
    EXPECT_EQ(outside.hits.load(), 1);
}

TEST(PrintChannel, FontsComeFromTheAssetsAndNamesOutsideTheRuleAre404) {
    struct FontCase {
        const char* path;
        const char* status;  // of the document's font face once the fonts settled
    };
    const FontCase cases[] = {
        {"/fonts/noto-sans/NotoSans-Regular.ttf", "loaded"},
        {"/fonts/noto-sans/NotoSans-Bold.TTF", "error"},  // served by name, but no such file
        {"/fonts/noto-serif/NotoSerif-Regular.ttf?v=2", "loaded"},
        {"/fonts/NotoSans-Regular.ttf", "error"},
        {"/fonts/noto-sans/..%2Fnoto-sans/NotoSans-Regular.ttf", "error"},
        {"/fonts/noto-sans/Missing.ttf", "error"},
        {"/doc?x=1", "error"},
        {"/DOC", "error"},
        {"/other", "error"},
    };
    QString faces, uses;
    // Each path gets a family of its own, F0, F1 and so on, with a span that uses it: a face no
    // text needs would stay unloaded and say nothing about the server.
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The path goes in last because one of them contains "%2F", whose "%2" a further arg()
        // would take for a place marker.
        faces += QStringLiteral("@font-face{font-family:F%1;src:url('%2')}")
                     .arg(i)
                     .arg(QLatin1String(cases[i].path));
        uses += QStringLiteral("<span style='font-family:F%1'>x</span>").arg(i);
    }
    // Both texts go in with a single arg() call, which replaces the markers in one pass. Chained
    // calls would put the second text into the "%2F" that the first one brings along.
    loadOk(QStringLiteral("<html><head><style>%1</style></head><body>%2</body></html>").arg(faces, uses));
    // Waits until the fonts have settled, then maps family to status, so the check does not depend
    // on the order of the faces.
    const QByteArray states =
        evalJson(QStringLiteral("document.fonts.ready.then(()=>Object.fromEntries([...document.fonts].map(f=>"
                                "[f.family,f.status])))"));
    const auto parsed = nlohmann::json::parse(states.toStdString());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(parsed.value("F" + std::to_string(i), std::string("absent")), cases[i].status)
            << cases[i].path;
}

TEST(PrintChannel, PrintOnAPrinterThatIsNotThereAnswersUnavailable) {
    loadOk(QStringLiteral("<p>x</p>"));
    const ChannelReply r =
        call(QStringLiteral("print"), {{QStringLiteral("printer"), QStringLiteral("No Such Printer 7")},
                                       {QStringLiteral("widthIn"), 5.83},
                                       {QStringLiteral("heightIn"), 8.27},
                                       {QStringLiteral("landscape"), false}});
    // A missing printer is an outcome and not a channel error: the reply is a value and the text
    // in it tells the caller.
    ASSERT_EQ(r.kind, ChannelReply::Kind::Value) << r.message.toStdString();
    EXPECT_EQ(r.value.toString(), "unavailable");
}

TEST(PrintChannel, TheDialogIsAnsweredAtOnceAndPrintsACopyOfTheDocumentAsItWas) {
    loadOk(QStringLiteral("<p id=who>patient A</p>"));
    const ChannelReply r = call(QStringLiteral("dialog"));
    ASSERT_EQ(r.kind, ChannelReply::Kind::Value) << r.message.toStdString();
    // The answer does not wait for the user; the dialog is still open when it comes, and the wait
    // below sees it appear.
    EXPECT_TRUE(r.value.isNull());
    QPointer<QPrintDialog> dialog = print_fixture::channel().dialog();
    ASSERT_TRUE(dialog);
    // The pointer is tested on each turn because the dialog may be destroyed while the event loop
    // runs.
    EXPECT_TRUE(testing_support::waitUntil([&] { return dialog && dialog->isVisible(); }));
    // Another document loaded meanwhile leaves the dialog's copy alone.
    loadOk(QStringLiteral("<p id=who>patient B</p>"));
    // The dialog has a view and a document server of its own, which is why loading patient B in
    // the main view cannot change what is about to be printed.
    ASSERT_NE(print_fixture::channel().dialogView(), nullptr);
    const QByteArray copy = print_fixture::channel().dialogView()->server()->document();
    EXPECT_TRUE(copy.contains("patient A")) << copy.toStdString();
    EXPECT_FALSE(copy.contains("patient B"));
    EXPECT_EQ(evalJson(QStringLiteral("document.getElementById('who').textContent")), "\"patient B\"");
    dialog->reject();
    // Closing is finished by the event loop, so the channel's dialog is waited for and not read at
    // once.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !print_fixture::channel().dialog(); }));
}

// Printing to a file from the dialog: the view's own PDF, as Share PDF makes it, with its text in it
// rather than pictures of the pages.
TEST(PrintChannel, PrintingToAFileFromTheDialogWritesTheViewsOwnPdfWithItsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chosen.pdf"));
    loadOk(
        QStringLiteral("<html><head><style>@page{size:A5;margin:10mm}</style></head>"
                       "<body><h1>Prescription</h1><p id=who>patient A</p></body></html>"));
    ASSERT_EQ(call(QStringLiteral("dialog")).kind, ChannelReply::Kind::Value);
    QPointer<QPrintDialog> dialog = print_fixture::channel().dialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testing_support::waitUntil([&] { return dialog && dialog->isVisible(); }));
    // Format and file name must be set before accepted() is emitted, since that signal is what
    // starts the printing.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(path);
    emit dialog->accepted();  // as the dialog does once the user chose the file and pressed Print
    // Waits for the dialog to go as well as for the file, because a file can exist before all of
    // it is written.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return QFile::exists(path) && !print_fixture::channel().dialog(); }, 30000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/Font")) << "the text is kept as text";
    EXPECT_FALSE(pdf.contains("/Subtype /Image") || pdf.contains("/Subtype/Image")) << "no pictures of pages";
    // A second sign that no page was stored as a picture: one heading and one line of text stay
    // far below 200 KB.
    EXPECT_LT(pdf.size(), 200 * 1024);
}

}  // namespace

namespace {

// Loads a small page in the window's channel and opens its print dialog: the channel, and the dialog
// once shown.
void openDialog(HostWindow& window, PrintChannel*& channel, QPointer<QPrintDialog>& dialog) {
    // Works on the window's own channel, not the one the other tests share. The results go out
    // through references because a function using ASSERT macros must return void; callers wrap it
    // in ASSERT_NO_FATAL_FAILURE, or they would go on with a null channel.
    channel = dynamic_cast<PrintChannel*>(window.context().channels->find(nuv::printChannelName()));
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(
        testing_support::run(channel->invoke(QStringLiteral("load"), htmlArgs(QStringLiteral("<p>x</p>"))))
            .kind,
        ChannelReply::Kind::Value);
    ASSERT_EQ(testing_support::run(channel->invoke(QStringLiteral("dialog"), {})).kind,
              ChannelReply::Kind::Value);
    dialog = channel->dialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testing_support::waitUntil([&] { return dialog && dialog->isVisible(); }));
}

TEST(PrintChannelDialog, TheDialogIsPlacedOverTheMainWindowInsideTheWorkArea) {
    HostWindow window;
    window.show();
    PrintChannel* channel = nullptr;
    QPointer<QPrintDialog> dialog;
    ASSERT_NO_FATAL_FAILURE(openDialog(window, channel, dialog));
    // Wherever the system first put it, the placement moves it once.
    dialog->move(5, 5);
    // The place comes from the same function the host offers for it, so this test shows that the
    // place is applied, not how it is worked out. Frame sizes are used, so the title bar counts.
    const QPoint expected = printDialogPlace(window.frameGeometry(), dialog->frameGeometry().size(),
                                             window.screen()->availableGeometry());
    EXPECT_TRUE(testing_support::waitUntil([&] {
        return dialog && dialog->frameGeometry().topLeft() == expected;
    })) << "at "
        << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << ", expected " << expected.x()
        << "," << expected.y();
    // If the expected place were (5, 5), the wait above would have passed without the dialog being
    // moved.
    ASSERT_NE(expected, QPoint(5, 5));
    // Placed once: where the user moves it afterwards stays.
    dialog->move(7, 7);
    // Leaves time for a second placement to show itself, should one still be pending.
    QTest::qWait(350);
    EXPECT_EQ(dialog->frameGeometry().topLeft(), QPoint(7, 7));
    dialog->reject();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !channel->dialog(); }));
}

// The visible labels of `dialog` whose places overlap another visible label's, by text.
QStringList overlappingLabels(QWidget* dialog) {
    QList<QLabel*> shown;
    // Visibility is asked relative to the dialog, so labels on hidden pages are left out, and so
    // are empty ones, which draw no text.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisibleTo(dialog) && !label->text().isEmpty()) shown << label;
    QStringList out;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            // Labels can sit in different parents, so both are mapped to the dialog's coordinates
            // before being compared. Labels that merely touch do not count: one covering columns 0
            // to 49 does not meet one starting at 50.
            const QRect a(shown[i]->mapTo(dialog, QPoint(0, 0)), shown[i]->size());
            const QRect b(shown[j]->mapTo(dialog, QPoint(0, 0)), shown[j]->size());
            if (a.intersects(b)) out << shown[i]->text() + QStringLiteral(" / ") + shown[j]->text();
        }
    return out;
}

TEST(PrintChannelDialog, TheDialogSpeaksTheScreensLanguageAndHasRoomForItsLabels) {
    for (const char* lang : {"en", "ar", "fr"}) {
        // The language and direction are set before the window exists, so the dialog is built with
        // them.
        ASSERT_TRUE(QtTexts::use(QString::fromLatin1(lang))) << lang;
        QGuiApplication::setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                       : Qt::LeftToRight);
        HostWindow window;
        window.show();
        PrintChannel* channel = nullptr;
        QPointer<QPrintDialog> dialog;
        ASSERT_NO_FATAL_FAILURE(openDialog(window, channel, dialog));
        // It takes its size once shown, with its placement.
        testing_support::waitUntil([&] { return dialog && dialog->width() >= dialog->sizeHint().width(); },
                                   3000);
        ASSERT_TRUE(dialog);
        // The expected title comes from the same translations the dialog uses, so a missing one
        // would match as plain "Print" on both sides. The check for the other languages rules that
        // out.
        const QString title = QCoreApplication::translate("QPrintDialog", "Print");
        EXPECT_EQ(dialog->windowTitle(), title) << lang;
        if (QLatin1String(lang) != QLatin1String("en")) EXPECT_NE(title, QStringLiteral("Print")) << lang;
        EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width()) << lang;
        EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height()) << lang;
        EXPECT_GE(dialog->width(), dialog->sizeHint().width()) << lang;
        EXPECT_GE(dialog->height(), dialog->sizeHint().height()) << lang;
        EXPECT_EQ(overlappingLabels(dialog), QStringList()) << lang;
        EXPECT_TRUE(dialog->grab().toImage().save(print_fixture::outPath(
            QStringLiteral("print-dialog-") + QLatin1String(lang) + QStringLiteral(".png"))));
        // The dialog is closed and gone before the window that owns its channel is destroyed at
        // the end of the turn.
        dialog->reject();
        EXPECT_TRUE(testing_support::waitUntil([&] { return !channel->dialog(); }));
    }
    // Both settings hold for the whole application, so they are put back for the tests that run
    // afterwards.
    QtTexts::use(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
