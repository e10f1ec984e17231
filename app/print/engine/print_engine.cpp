/*
 * Turns an HTML document into a measured size, a preview picture, PDF bytes, a system print or a
 * raw receipt job by driving one web view through view_. The public calls hand queue_ a job that
 * loads the document and then works on the live page; printThermal gets there through
 * captureThermal. The helpers ending in "Now" do not queue: they count on running inside such a
 * job and, apart from loadNow, on a page already loaded and settled. Those that change the view's
 * media or metrics try to undo it even after a failure, because the next job uses the same view.
 */
#include "print/engine/print_engine.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <exception>

#include "print/engine/engine_scripts.h"
#include "print/engine/print_errors.h"
#include "print/engine/print_font.h"
#include "print/engine/thermal_raster.h"
#include "print/spool/esc_pos_job.h"
#include "print/spool/win_spool.h"

namespace {

using Json = ViewCalls::Json;

// CSS defines an inch as 96 px, so a millimetre is about 3.78 px.
constexpr double cssPerMm = 96.0 / 25.4;

// A reply that is no object, a missing member and a non-number all read as 0, so callers must
// treat 0 as "unknown" where it matters, as captureNow does with its size test.
double jsonNumber(const Json& object, const char* key) {
    if (!object.is_object()) return 0;
    auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

QByteArray base64Data(const Json& reply) {
    auto it = reply.find("data");
    if (it == reply.end() || !it->is_string()) throw PrintStateError(QStringLiteral("no data in the reply"));
    return QByteArray::fromBase64(QByteArray::fromStdString(it->get<std::string>()));
}

const Json printMedia{{"media", "print"}};
const Json screenMedia{{"media", ""}};

}  // namespace

PrintEngine::PrintEngine(nuv::MethodChannel* channel) : view_(channel) {}

// The print rule is marked important so that it beats the inline zoom set by the fit script;
// without it a page shrunk for the screen would also be measured and printed shrunk. HTML without
// a closing head tag is returned unchanged and gets neither rule.
QString PrintEngine::prepare(const QString& html) {
    // The view runs no script of a document, so a document's own print() or close() does nothing there,
    // and the fit-to-view script is the engine's, installed at each load (engine_scripts::settle).
    static const QString style = QStringLiteral(
        "<style>@media print{body{zoom:1!important}}img.el[src=\"\"]{visibility:hidden}</style>");
    const qsizetype at = html.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive);
    if (at < 0) return html;
    QString out = html;
    out.insert(at, style);
    return out;
}

Sheet PrintEngine::sheetFromPdf(const QByteArray& pdf) {
    // Matches a box that starts at 0 0, and the first one found decides. The number pattern also
    // accepts text such as "1.2.3", which is why both conversions are checked below.
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF do not disturb the
    // search.
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    bool wide = false, high = false;
    const double w = m.hasMatch() ? m.captured(1).toDouble(&wide) : 0;
    const double h = m.hasMatch() ? m.captured(2).toDouble(&high) : 0;
    if (!wide || !high) throw PrintStateError(QStringLiteral("no MediaBox"));
    // PDF units are 1/72 inch: 595 by 842 gives about 209.9 by 297 mm, an A4 sheet.
    return {w * 25.4 / 72.0, h * 25.4 / 72.0};
}

// Takes the text by value, since a coroutine's reference parameter could dangle once it suspends.
// The call returns after settle has finished, so later steps see the final fonts and images.
QCoro::Task<> PrintEngine::loadNow(QString html) {
    QVariantMap args;
    args.insert(QStringLiteral("html"), prepare(html));
    auto loading = view_.call(QStringLiteral("load"), args);
    co_await loading;
    auto settling = view_.eval(engine_scripts::settle());
    co_await settling;
}

// Measures under print media, so the document's print styles and the zoom rule from prepare apply.
// The first ".page" box gives the size; without one, the PDF's page size does.
QCoro::Task<Sheet> PrintEngine::measureNow() {
    auto emulating = view_.cdp(QStringLiteral("Emulation.setEmulatedMedia"), printMedia);
    co_await emulating;
    // C++ forbids co_await inside a catch block, so the error is kept here and rethrown after the
    // media has been set back.
    std::exception_ptr failure;
    Json box;
    try {
        auto boxing = view_.eval(engine_scripts::pageBox());
        box = co_await boxing;
    } catch (...) {
        failure = std::current_exception();
    }
    auto ending = view_.cdp(QStringLiteral("Emulation.setEmulatedMedia"), screenMedia);
    co_await ending;
    if (failure) std::rethrow_exception(failure);
    // For an 80 mm page the box is about 302.4 px wide, and dividing by 3.78 gives 80 again.
    if (box.is_object()) co_return Sheet{jsonNumber(box, "w") / cssPerMm, jsonNumber(box, "h") / cssPerMm};
    // The script gives null when there is no ".page". Printing to PDF then lets the document's own
    // @page rule set the size that is read back.
    auto printing = pdfNow();
    const QByteArray pdf = co_await printing;
    co_return sheetFromPdf(pdf);
}

// The CSS page size is preferred and the margins are 0, so the document's own @page rule and
// padding decide the layout.
QCoro::Task<QByteArray> PrintEngine::pdfNow() {
    auto printing = view_.cdp(QStringLiteral("Page.printToPDF"), Json{{"printBackground", true},
                                                                      {"preferCSSPageSize", true},
                                                                      {"displayHeaderFooter", false},
                                                                      {"marginTop", 0},
                                                                      {"marginBottom", 0},
                                                                      {"marginLeft", 0},
                                                                      {"marginRight", 0}});
    const Json reply = co_await printing;
    co_return base64Data(reply);
}

QCoro::Task<PreviewShot> PrintEngine::previewNow(double availableWidth, double scale) {
    auto measuring = measureNow();
    const Sheet sheet = co_await measuring;
    // An 80 mm page asks for 302.4 + 48, rounded to 350 px, unless less is available. That exceeds
    // the 24 px the fit script adds, so the page stays unshrunk; a narrower view makes it shrink.
    const long width = std::lround(std::min(availableWidth, sheet.widthMm * cssPerMm + 48));
    const long height = std::lround(sheet.heightMm * cssPerMm);
    auto sizing =
        view_.cdp(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                  Json{{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    co_await sizing;
    std::exception_ptr failure;
    PreviewShot shot;
    try {
        // The fit must run again for the new width before the content is measured, or the sizes
        // below would belong to the old layout.
        auto fitting = view_.eval(engine_scripts::refit());
        co_await fitting;
        auto metrics = view_.cdp(QStringLiteral("Page.getLayoutMetrics"));
        const Json layout = co_await metrics;
        const Json size = layout.value("cssContentSize", Json::object());
        const double w = jsonNumber(size, "width"), h = jsonNumber(size, "height");
        auto bottoming = view_.eval(engine_scripts::contentBottom());
        const Json bottom = co_await bottoming;
        // When the script gives no number, the full content height is used.
        const double b = bottom.is_number() ? bottom.get<double>() : h;
        // Cuts the empty space below the content but keeps 16 px of it, without passing the full
        // height: content ending at 500 of 900 gives 516, and at 890 gives 900.
        const double captureHeight = b + 16 < h ? b + 16 : h;
        auto capturing = view_.cdp(
            QStringLiteral("Page.captureScreenshot"),
            Json{{"format", "png"},
                 {"captureBeyondViewport", true},
                 {"fromSurface", true},
                 {"clip", {{"x", 0}, {"y", 0}, {"width", w}, {"height", captureHeight}, {"scale", scale}}}});
        const Json picture = co_await capturing;
        // The width is kept in CSS pixels, before `scale`, so it differs from the picture's pixel
        // width when the scale is not 1.
        shot = {base64Data(picture), w};
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success and failure alike, so the preview's size does not stay on for the next
    // job.
    auto clearing = view_.cdp(QStringLiteral("Emulation.clearDeviceMetricsOverride"));
    co_await clearing;
    if (failure) std::rethrow_exception(failure);
    co_return shot;
}

QCoro::Task<ThermalShot> PrintEngine::captureNow(int dots, QString footer) {
    auto emulating = view_.cdp(QStringLiteral("Emulation.setEmulatedMedia"), printMedia);
    co_await emulating;
    std::exception_ptr failure;
    ThermalShot shot;
    try {
        const PrintFontChoice& font = PrintFont::current();
        auto boxing = view_.eval(engine_scripts::rollBox(
            footer, PrintFont::faces(font),
            PrintFont::stack(font, QStringLiteral("\"Segoe UI\",Tahoma,Arial,sans-serif"))));
        const Json box = co_await boxing;
        const double x = jsonNumber(box, "x"), y = jsonNumber(box, "y");
        const double w = jsonNumber(box, "w"), h = jsonNumber(box, "h");
        // Stops before the division by `w` below. Members missing from the reply read as 0 and end
        // here too.
        if (w < 10 || h < 10) throw PrintStateError(QStringLiteral("empty page"));
        // The scale makes the picture as wide as the print head: 576 dots over a 302.4 px page is
        // about 1.905.
        auto capturing = view_.cdp(
            QStringLiteral("Page.captureScreenshot"),
            Json{{"format", "png"},
                 {"captureBeyondViewport", true},
                 {"fromSurface", true},
                 {"clip", {{"x", x}, {"y", y}, {"width", w}, {"height", h}, {"scale", double(dots) / w}}}});
        const Json picture = co_await capturing;
        shot = thermal_raster::fromPng(base64Data(picture), dots);
    } catch (...) {
        failure = std::current_exception();
    }
    // Clean-up failures are not the caller's: the capture's own outcome stands.
    try {
        auto cleaning = view_.eval(engine_scripts::rollCleanUp());
        co_await cleaning;
    } catch (...) {
    }
    // Has its own try block, so a failed footer removal does not keep the view in print media.
    try {
        auto ending = view_.cdp(QStringLiteral("Emulation.setEmulatedMedia"), screenMedia);
        co_await ending;
    } catch (...) {
    }
    if (failure) std::rethrow_exception(failure);
    co_return shot;
}

QCoro::Task<> PrintEngine::load(QString html) {
    auto job = queue_.run([this, html]() -> QCoro::Task<> {
        auto loading = loadNow(html);
        co_await loading;
    });
    co_await job;
}

// Loading and the work on the page form one job, so `then` works on the document just loaded, and
// a failed load skips it. The job captures `this`, so the engine must outlive it.
template <class T>
QCoro::Task<T> PrintEngine::loadedThen(QString html, std::function<QCoro::Task<T>()> then) {
    auto job = queue_.run<T>([this, html, then]() -> QCoro::Task<T> {
        auto loading = loadNow(html);
        co_await loading;
        auto making = then();
        co_return co_await making;
    });
    co_return co_await job;
}

QCoro::Task<Sheet> PrintEngine::measure(QString html) {
    return loadedThen<Sheet>(std::move(html), [this] { return measureNow(); });
}

QCoro::Task<PreviewShot> PrintEngine::preview(QString html, double availableWidth, double scale) {
    return loadedThen<PreviewShot>(
        std::move(html), [this, availableWidth, scale] { return previewNow(availableWidth, scale); });
}

QCoro::Task<QByteArray> PrintEngine::pdf(QString html) {
    return loadedThen<QByteArray>(std::move(html), [this] { return pdfNow(); });
}

QCoro::Task<> PrintEngine::showDialog(QString html) {
    auto job = queue_.run([this, html]() -> QCoro::Task<> {
        auto loading = loadNow(html);
        co_await loading;
        auto measuring = measureNow();
        const Sheet sheet = co_await measuring;
        // Rolls get a page rule made from the measured size; other sheets keep the document's own.
        if (sheet.isRoll()) {
            // Leaves 2 mm spare below the content and keeps the page at least 1.42 times as tall
            // as it is wide. At 80 mm wide, a 100 mm receipt gets 113.6 mm and a 200 mm one gets
            // 202 mm.
            const double page = std::max(sheet.heightMm + 2, 1.42 * sheet.widthMm);
            const QString rule = QStringLiteral("@page{size:") + QString::number(sheet.widthMm, 'f', 2) +
                                 QStringLiteral("mm ") + QString::number(page, 'f', 2) +
                                 QStringLiteral("mm;margin:0}");
            // Must come before the dialog opens, which prints the page as it then stands.
            auto ruling = view_.eval(engine_scripts::pageRule(rule));
            co_await ruling;
        }
        auto opening = view_.call(QStringLiteral("dialog"));
        co_await opening;
    });
    co_await job;
}

// An empty optional means the print was accepted; any value is the reason it was not. Failures
// while loading or measuring are thrown instead.
QCoro::Task<std::optional<QString>> PrintEngine::printSilent(QString html, QString printer) {
    auto job =
        queue_.run<std::optional<QString>>([this, html, printer]() -> QCoro::Task<std::optional<QString>> {
            auto loading = loadNow(html);
            co_await loading;
            auto measuring = measureNow();
            const Sheet sheet = co_await measuring;
            QVariantMap args;
            args.insert(QStringLiteral("printer"), printer);
            // The shorter side is sent as the width and the flag carries the orientation: 297 by
            // 210 mm becomes 8.27 by 11.69 inches with landscape true.
            args.insert(QStringLiteral("widthIn"), std::min(sheet.widthMm, sheet.heightMm) / 25.4);
            args.insert(QStringLiteral("heightIn"), std::max(sheet.widthMm, sheet.heightMm) / 25.4);
            args.insert(QStringLiteral("landscape"), sheet.widthMm > sheet.heightMm);
            QVariant reply;
            std::optional<QString> refused;
            try {
                auto printing = view_.call(QStringLiteral("print"), args);
                reply = co_await printing;
            } catch (const PrintChannelError& e) {
                // The code stands in for an error without a message, so that the caller has
                // something to show.
                refused = e.message().isEmpty() ? e.code() : e.message();
            }
            if (refused) co_return refused;
            const QString text = reply.toString();
            // Any reply but "ok" counts as a refusal, even an empty one, so callers must test the
            // optional and not its text.
            if (text == QStringLiteral("ok")) co_return std::nullopt;
            co_return text;
        });
    co_return co_await job;
}

QCoro::Task<ThermalShot> PrintEngine::captureThermal(QString html, int dots, QString footer) {
    return loadedThen<ThermalShot>(std::move(html),
                                   [this, dots, footer] { return captureNow(dots, footer); });
}

// Only the capture runs as a queued job; building and sending the bytes happen after it has ended
// and no longer need the view. If the capture throws, nothing is sent to the printer.
QCoro::Task<> PrintEngine::printThermal(QString html, QString printer, int dots, int copies, bool cut,
                                        int feedLines, int rasterMode, QString footer) {
    auto capturing = captureThermal(std::move(html), dots, std::move(footer));
    const ThermalShot shot = co_await capturing;
    const QByteArray job =
        EscPosJob::build(shot.rgba, shot.width, shot.height, copies, cut, feedLines, rasterMode);
    auto sending = WinSpool::sendRaw(printer, job);
    co_await sending;
}
