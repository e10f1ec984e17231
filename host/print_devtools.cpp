/*
 * Carries out a fixed set of DevTools methods through the print view, with JSON text in and out.
 * call parses the parameters, picks the handler by the method's name and turns its result into
 * text; a refusal is thrown as DevToolsFailure with a JSON error in it. Except for the two calls
 * that set the view's size, the handlers run scripts in the page through valueOf, whose answer
 * holds "v" for a value or "e" for an error. Emulated media and view size outlast the call that
 * set them, while a screenshot scrolls the page back to its top.
 */
#include "print_devtools.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <algorithm>
#include <cmath>
#include <exception>

#include "later.h"
#include "print_view.h"

namespace {

using Json = nlohmann::json;

// Does not return, so the code after a check can rely on what was checked. The error text looks
// like {"code":-32000,"message":"no layout metrics"}.
[[noreturn]] void refuseCall(const std::string& message) {
    throw DevToolsFailure(Json{{"code", -32000}, {"message", message}}.dump());
}

// Integers and fractions both count as numbers here. A missing key, a string such as "100", null,
// or an `object` that is no JSON object gives the fallback.
double numberIn(const Json& object, const char* key, double fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// Expects a JSON object, which call has made sure of for the parameters. A 0 or 1 is not a boolean
// and gives the fallback.
bool flagIn(const Json& object, const char* key, bool fallback) {
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

QString quotedForScript(const std::string& text) {
    // The dump adds the quotes and escapes what needs it, so the text can stand in a script as one
    // string literal and cannot end it early.
    return QString::fromStdString(Json(text).dump());
}

// Print media, emulated on the style sheets: each media query that names "print" or "screen" has the
// type replaced by one that matches (or does not) on screen, and its text kept to be put back. Queries
// without a media type are left as they are.
const char* const mediaScript = R"JS(((want)=>{
const W=window;
if(W.__nuvMedia){for(const [m,t] of W.__nuvMedia){try{m.mediaText=t}catch(e){}}W.__nuvMedia=null}
if(want!=='print')return 1;
const saved=[];
const one=(q)=>{const m=/^\s*(only\s+)?(not\s+)?(print|screen)\b(.*)$/i.exec(q);if(!m)return q;
 const hit=(m[3].toLowerCase()==='print')!==!!m[2];return (hit?'all':'not all')+m[4]};
const flip=(ml)=>{if(!ml||!ml.mediaText)return;const t=ml.mediaText;
 const n=t.split(',').map(one).join(', ');if(n!==t){saved.push([ml,t]);ml.mediaText=n}};
const walk=(rules)=>{for(const r of rules){
 if(r instanceof CSSMediaRule){flip(r.media);walk(r.cssRules)}
 else if(r instanceof CSSImportRule){flip(r.media);if(r.styleSheet)try{walk(r.styleSheet.cssRules)}catch(e){}}
 else if(r.cssRules)walk(r.cssRules)}};
for(const s of document.styleSheets){flip(s.media);try{walk(s.cssRules)}catch(e){}}
W.__nuvMedia=saved;return 1})(%1))JS";

// The content is at least as large as the viewport: a page 500 high in a view 800 high reports
// 800. The fields with and without "css" in their names carry the same values.
const char* const layoutScript = R"JS((()=>{const d=document.documentElement;
const w=Math.max(d.scrollWidth,d.clientWidth),h=Math.max(d.scrollHeight,d.clientHeight);
const v={pageX:scrollX,pageY:scrollY,clientWidth:innerWidth,clientHeight:innerHeight};
return {cssContentSize:{x:0,y:0,width:w,height:h},contentSize:{x:0,y:0,width:w,height:h},
cssLayoutViewport:v,layoutViewport:v,
cssVisualViewport:{offsetX:0,offsetY:0,pageX:scrollX,pageY:scrollY,clientWidth:innerWidth,clientHeight:innerHeight,scale:1,zoom:1}}})())JS";

// The margins of the document's own page rules, in inches (top, right, bottom, left), or null when no
// page rule sets any. Each length is measured by the layout engine, so every CSS unit counts; a side a
// rule leaves out is 0.
const char* const pageMarginsScript = R"JS((()=>{let found=null;
const walk=(rules)=>{for(const r of rules){
 if(r instanceof CSSPageRule){const s=r.style;
  for(const [i,k] of [[0,'margin-top'],[1,'margin-right'],[2,'margin-bottom'],[3,'margin-left']]){
   const v=s.getPropertyValue(k);if(!v)continue;
   const d=document.createElement('div');d.style.cssText='position:absolute;visibility:hidden;height:0;width:'+v;
   (document.body||document.documentElement).appendChild(d);const px=d.getBoundingClientRect().width;d.remove();
   if(!(px>=0))continue;if(!found)found=[0,0,0,0];found[i]=px/96}}
 else if(r.cssRules)walk(r.cssRules)}};
for(const s of document.styleSheets){try{walk(s.cssRules)}catch(e){}}
return found})())JS";

// The largest side of a viewport or picture.
constexpr double largestSide = 16384.0;

}  // namespace

QCoro::Task<QByteArray> PrintDevTools::call(QString method, QByteArray params) {
    // With exceptions switched off, broken text parses to a discarded value. That is no object
    // either, so it is refused by the same check as valid JSON like [1].
    Json p = Json::parse(params.isEmpty() ? QByteArray("{}") : params, nullptr, false);
    if (!p.is_object()) refuseCall("parameters are not a JSON object");
    Json result;
    if (method == QStringLiteral("Runtime.evaluate")) {
        auto evaluating = evaluate(std::move(p));
        result = co_await evaluating;
    } else if (method == QStringLiteral("Emulation.setEmulatedMedia")) {
        auto emulating = emulateMedia(std::move(p));
        result = co_await emulating;
    } else if (method == QStringLiteral("Emulation.setDeviceMetricsOverride")) {
        auto sizing = overrideMetrics(std::move(p));
        result = co_await sizing;
    } else if (method == QStringLiteral("Emulation.clearDeviceMetricsOverride")) {
        auto clearing = clearMetrics();
        result = co_await clearing;
    } else if (method == QStringLiteral("Page.getLayoutMetrics")) {
        auto measuring = layoutMetrics();
        result = co_await measuring;
    } else if (method == QStringLiteral("Page.captureScreenshot")) {
        auto capturing = screenshot(std::move(p));
        result = co_await capturing;
    } else if (method == QStringLiteral("Page.printToPDF")) {
        auto printing = printToPdf(std::move(p));
        result = co_await printing;
    } else {
        // An unknown name has its own code, which lets the caller tell it from a served method
        // that refused or failed.
        throw DevToolsFailure(
            Json{{"code", -32601}, {"message", "'" + method.toStdString() + "' wasn't found"}}.dump());
    }
    co_return QByteArray::fromStdString(result.dump());
}

// An "e" answer is passed on and not thrown, because the callers differ: evaluate reports it as a
// result, emulateMedia refuses the call.
QCoro::Task<PrintDevTools::Json> PrintDevTools::valueOf(QString script) {
    auto evaluating = view_->evaluate(std::move(script));
    const QString text = co_await evaluating;
    Json answer = Json::parse(text.toStdString(), nullptr, false);
    if (!answer.is_object()) refuseCall("the evaluation gave no answer");
    co_return answer;
}

// An expression that throws in the page is still a call that worked: the reply then carries
// "exceptionDetails", and DevToolsFailure is kept for calls that could not be carried out.
QCoro::Task<PrintDevTools::Json> PrintDevTools::evaluate(Json params) {
    auto it = params.find("expression");
    if (it == params.end() || !it->is_string()) refuseCall("expression: string value expected");
    auto running = valueOf(QString::fromStdString(it->get<std::string>()));
    Json answer = co_await running;
    if (answer.contains("e")) {
        const std::string text =
            answer["e"].is_string() ? answer["e"].get<std::string>() : answer["e"].dump();
        co_return Json{{"result", {{"type", "object"}, {"subtype", "error"}, {"description", text}}},
                       {"exceptionDetails",
                        {{"exceptionId", 1},
                         {"text", "Uncaught"},
                         {"lineNumber", 0},
                         {"columnNumber", 0},
                         {"exception", {{"type", "object"}, {"subtype", "error"}, {"description", text}}}}}};
    }
    // An answer without "v" reads as null.
    Json value = answer.value("v", Json());
    // Names follow JavaScript's typeof, so null, arrays and objects are all "object", and null is
    // told apart by its subtype. The value 42 gives {"result":{"type":"number","value":42}}.
    const char* type = value.is_null()      ? "object"
                       : value.is_boolean() ? "boolean"
                       : value.is_number()  ? "number"
                       : value.is_string()  ? "string"
                                            : "object";
    Json result{{"type", type}, {"value", value}};
    if (value.is_null()) result["subtype"] = "null";
    co_return Json{{"result", result}};
}

QCoro::Task<PrintDevTools::Json> PrintDevTools::emulateMedia(Json params) {
    const std::string media = params.value("media", std::string());
    if (!media.empty() && media != "print" && media != "screen") refuseCall("media: print, screen or empty");
    // The script first puts back the queries saved by an earlier call, so asking for print twice
    // does not stack the changes; "screen" and the empty string stop there. For print, "screen"
    // becomes "not all", while "not screen" and "only print" become "all", with conditions after
    // the type kept.
    auto switching = valueOf(QString::fromLatin1(mediaScript).arg(quotedForScript(media)));
    Json answer = co_await switching;
    if (answer.contains("e")) refuseCall(answer["e"].dump());
    co_return Json::object();
}

QCoro::Task<PrintDevTools::Json> PrintDevTools::overrideMetrics(Json params) {
    // Zero keeps the current side, as DevTools does.
    const int width = static_cast<int>(numberIn(params, "width", 0));
    const int height = static_cast<int>(numberIn(params, "height", 0));
    const double scale = numberIn(params, "deviceScaleFactor", 0);
    if (width < 0 || height < 0 || width > largestSide || height > largestSide)
        refuseCall("metrics out of range");
    // The view draws at the screen's own scale; pictures are scaled by the screenshot instead.
    if (scale != 0 && scale != 1) refuseCall("deviceScaleFactor: only 1 is served");
    const QSize now = view_->cssSize();
    // Each side is settled alone: width 800 and height 0 on a view of 700 by 1000 asks for 800 by
    // 1000.
    const QSize css(width > 0 ? width : now.width(), height > 0 ? height : now.height());
    auto fitting = view_->fit(css);
    co_await fitting;
    co_return Json::object();
}

QCoro::Task<PrintDevTools::Json> PrintDevTools::clearMetrics() {
    // Goes back to the print view's standard page size, not to the size it had before the
    // override.
    auto fitting = view_->fit(QSize(PrintView::pageWidth, PrintView::pageHeight));
    co_await fitting;
    co_return Json::object();
}

QCoro::Task<PrintDevTools::Json> PrintDevTools::layoutMetrics() {
    auto measuring = valueOf(QString::fromLatin1(layoutScript));
    Json answer = co_await measuring;
    if (!answer.contains("v") || !answer["v"].is_object()) refuseCall("no layout metrics");
    co_return answer["v"];
}

// Takes the picture in bands as high as the viewport, joins them on a canvas in page pixels, then
// cuts out the clip and scales it. Without a clip it takes the viewport's size from the page's top
// left corner.
QCoro::Task<PrintDevTools::Json> PrintDevTools::screenshot(Json params) {
    const std::string format = params.value("format", std::string("png"));
    if (format != "png") refuseCall("format: only png is served");
    const QSize viewport = view_->cssSize();
    const Json clip = params.value("clip", Json::object());
    const double x = numberIn(clip, "x", 0), y = numberIn(clip, "y", 0);
    const double w = numberIn(clip, "width", viewport.width()),
                 h = numberIn(clip, "height", viewport.height());
    const double scale = numberIn(clip, "scale", 1);
    // The limit is on the finished picture: a clip 9000 high at scale 2 would be 18000, above
    // 16384, and is refused.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || scale <= 0 || w * scale > largestSide ||
        h * scale > largestSide)
        refuseCall("clip out of range");
    // Beyond the viewport: the page is scrolled band by band, each band taken from what the view shows.
    // The view keeps its size and zoom, so the page is neither laid out anew nor rasterised at another
    // scale (the compositor hands over such frames piecemeal); the picture is scaled at the end.
    const int fromX = static_cast<int>(std::floor(x)), fromY = static_cast<int>(std::floor(y));
    const int wide = static_cast<int>(std::ceil(x + w)) - fromX,
              tall = static_cast<int>(std::ceil(y + h)) - fromY;
    QImage canvas(wide, tall, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // A coroutine cannot await inside a catch block, yet the page must be scrolled back after a
    // failure too. The exception is therefore kept here and thrown again afterwards.
    std::exception_ptr failure;
    try {
        for (int top = fromY; top < fromY + tall; top += viewport.height()) {
            // Two animation frames give the page time to take up the new position before the
            // picture is taken. The position reached is sent back because the browser stops at the
            // end of the page.
            auto scrolling =
                valueOf(QStringLiteral("new Promise(r=>{scrollTo(%1,%2);requestAnimationFrame(()=>"
                                       "requestAnimationFrame(()=>r([scrollX,scrollY])))})")
                            .arg(fromX)
                            .arg(top));
            const Json at = co_await scrolling;
            if (!at.contains("v") || !at["v"].is_array() || at["v"].size() != 2)
                refuseCall("the page did not scroll");
            const int sx = static_cast<int>(std::lround(at["v"][0].get<double>()));
            const int sy = static_cast<int>(std::lround(at["v"][1].get<double>()));
            auto grabbing = view_->grabSettled();
            const QImage shot = co_await grabbing;
            const int band = std::min(viewport.height(), fromY + tall - top);
            // Makes up for a scroll that fell short. With a viewport 1000 high, a page 2400 high
            // and fromY 500, the second band starts at 1500, but the page stops at 1400, so the
            // band is read from row 100 of the shot.
            const QRect from(fromX - sx, top - sy, wide, band);
            QPainter paint(&canvas);
            paint.drawImage(QPoint(0, top - fromY), shot.copy(from));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    auto restoring = valueOf(QStringLiteral("(scrollTo(0,0),1)"));
    co_await restoring;
    if (failure) std::rethrow_exception(failure);
    // Removes what the outward rounding added at the top and left; the offsets are below 1.
    QImage part = canvas.copy(QRectF(x - fromX, y - fromY, w, h).toAlignedRect());
    const QSize wanted(static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale)));
    // A clip on whole pixels at scale 1 already has the wanted size and stays unsmoothed. The clip
    // with y 500.5 is 1801 rows here and is brought to 1800.
    if (part.size() != wanted) part = part.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (part.isNull() || !part.save(&out, "PNG")) refuseCall("the picture could not be made");
    co_return Json{{"data", png.toBase64().toStdString()}};
}

QCoro::Task<PrintDevTools::Json> PrintDevTools::printToPdf(Json params) {
    // Sizes in inches as DevTools takes them; the document's own page rule wins over the paper size, as
    // with "preferCSSPageSize".
    const double paperW = numberIn(params, "paperWidth", 8.5), paperH = numberIn(params, "paperHeight", 11);
    QMarginsF margins(numberIn(params, "marginLeft", 0.4), numberIn(params, "marginTop", 0.4),
                      numberIn(params, "marginRight", 0.4), numberIn(params, "marginBottom", 0.4));
    // The web engine prints with the margins it is given and ignores the page rule's own, so a document
    // that declares them would come out edge to edge: read them and print with them instead.
    if (flagIn(params, "preferCSSPageSize", false)) {
        // The script measures in CSS pixels, 96 to the inch, so a margin of 48px comes back as
        // 0.5. When several rules set the same side, the last one read counts.
        auto reading = valueOf(QString::fromLatin1(pageMarginsScript));
        const Json answer = co_await reading;
        const auto v = answer.find("v");
        // Null means that no page rule sets a margin, and the parameters' margins stay. Otherwise
        // all four are replaced: a rule with just a top margin of 1in gives 1 at the top and 0
        // elsewhere.
        if (v != answer.end() && v->is_array() && v->size() == 4) {
            const Json& m = *v;
            // The script's order is top, right, bottom, left, while QMarginsF takes left, top,
            // right, bottom, hence the shuffled indices.
            if (m[0].is_number() && m[1].is_number() && m[2].is_number() && m[3].is_number())
                margins =
                    QMarginsF(m[3].get<double>(), m[0].get<double>(), m[1].get<double>(), m[2].get<double>());
        }
    }
    // Checked after the page rules are read, so margins from either source pass the same test.
    if (paperW <= 0 || paperH <= 0 || margins.left() < 0 || margins.top() < 0 || margins.right() < 0 ||
        margins.bottom() < 0)
        refuseCall("page size out of range");
    const QPageLayout layout(
        QPageSize(QSizeF(paperW, paperH), QPageSize::Inch),
        flagIn(params, "landscape", false) ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
        QPageLayout::Inch);
    // The web engine takes this from the page's settings and not from the layout, so it must be
    // set before printing starts.
    view_->page()->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds,
                                            flagIn(params, "printBackground", false));
    Later<QByteArray> pdf;
    view_->page()->printToPdf(pdf.deliver(), layout);
    auto printing = pdf.value();
    std::optional<QByteArray> bytes = co_await printing;
    // Switched on again before the result is checked, so a failed job does not leave later prints
    // from this view without backgrounds.
    view_->page()->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    // No result at all means the view went away before the callback ran; an empty array is the web
    // engine's own sign that printing failed.
    if (!bytes) throw PrintViewLost();
    if (bytes->isEmpty()) refuseCall("printing to PDF failed");
    co_return Json{{"data", bytes->toBase64().toStdString()}};
}
