/*
 * Answers the print channel in place of a host, keeping what it was asked so that tests can check
 * it. Calls arrive at invoke, which handles load, dialog and print itself and unpacks cdp into a
 * DevTools command with JSON parameters. Measuring is answered from the page size fields, and a
 * capture is drawn at the asked size, kept in captured and returned as a base64 PNG. A test can
 * thus encode the very picture the router received.
 */
#include "print_view_stand_in.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using StandInJson = nlohmann::ordered_json;

// CSS counts 96 pixels to the inch of 25.4 mm, so 80 mm is about 302.36 pixels.
constexpr double kCssPerMm = 96.0 / 25.4;

// Draws a header bar and rows of differing width, so that a shifted or cropped picture gives other
// bytes. The sizes follow the picture's; the lower bounds keep the bars visible and the step above
// zero, without which the loop would not end at heights under 12.
QImage standInReceipt(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, std::max(1, height / 10), Qt::black);
    for (int y = height / 5; y < height; y += std::max(2, height / 12))
        painter.fillRect(width / 10, y, width / 2 + (y % 7) * width / 40, std::max(1, height / 40),
                         Qt::black);
    // The painter refers to the local image, so it is ended before the image is returned.
    painter.end();
    return image;
}

// DevTools sends screenshots as base64 text, so the PNG is written to memory and encoded the same
// way.
QString standInPng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

}  // namespace

QCoro::Task<nuv::ChannelReply> PrintViewStandIn::invoke(QString method, QVariant arguments) {
    const QVariantMap args = arguments.toMap();
    // Refusal is tested before anything is recorded, so a refused print or dialog does not raise
    // its counter.
    if (refuse && *refuse == method) co_return nuv::ChannelReply::error(QStringLiteral("cdp_failed"));
    if (method == QLatin1String("load")) {
        lastHtml = args.value(QStringLiteral("html")).toString();
        co_return nuv::ChannelReply::ok({});
    }
    if (method == QLatin1String("dialog")) {
        ++dialogs;
        co_return nuv::ChannelReply::ok({});
    }
    if (method == QLatin1String("print")) {
        ++prints;
        lastPrint = args;
        co_return nuv::ChannelReply::ok(printReply);
    }
    // From here on the call is a DevTools command inside cdp; any other channel method is reported
    // as not implemented.
    if (method != QLatin1String("cdp")) co_return nuv::ChannelReply::notImplemented();

    const QString devtools = args.value(QStringLiteral("method")).toString();
    // The second test lets refuse name a single DevTools command while the rest of cdp goes on
    // working.
    if (refuse && *refuse == devtools) co_return nuv::ChannelReply::error(QStringLiteral("cdp_failed"));
    const StandInJson params =
        StandInJson::parse(args.value(QStringLiteral("params")).toString().toStdString());
    // A command without an answer below returns this empty object, which counts as success.
    StandInJson reply = StandInJson::object();
    // Worked out on each call, so a test may change the page size after the view was made.
    const double w = pageWidthMm * kCssPerMm, h = pageHeightMm * kCssPerMm;
    if (devtools == QLatin1String("Runtime.evaluate")) {
        // Every script of the view reads its answer from the page box: the settle, box and roll scripts.
        reply["result"] = {{"type", "object"}, {"value", {{"x", 0}, {"y", 0}, {"w", w}, {"h", h}}}};
    } else if (devtools == QLatin1String("Page.captureScreenshot")) {
        const StandInJson& clip = params["clip"];
        const double scale = clip.value("scale", 1.0);
        // The picture's size is the clip times its scale: 302.36 CSS pixels at 1.905 give 576.
        // Rounding matters, because a product a hair below 576 would otherwise lose a column.
        captured = standInReceipt(int(std::lround(clip.value("width", w) * scale)),
                                  int(std::lround(clip.value("height", h) * scale)));
        reply["data"] = standInPng(captured).toStdString();
    }
    co_return nuv::ChannelReply::ok(QString::fromStdString(reply.dump()));
}
