// QR codes for prescriptions, invoices and patient cards.
#include <qrencode.h>

#include <QBuffer>
#include <QImage>
#include <memory>

#include "print/designs/med_print.h"

std::optional<QByteArray> MedPrint::qrPng(const QString& text, int module) {
    if (text.isEmpty()) return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 asks for the smallest version that holds the text; the mode is the encoder's choice.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    // The encoder returns null on failure, for instance when the text is too long for a QR code,
    // and leaves the reason in errno.
    if (!code) throw std::runtime_error("QR encoding failed: " + std::string(std::strerror(errno)));
    const int n = code->width;
    // Four quiet modules on each side add 8: the smallest code has 21 modules, so at 6 pixels the
    // picture is 6 * 29 = 174 pixels wide.
    const int side = module * (n + 8);
    QImage image(side, side, QImage::Format_Grayscale8);
    // White everywhere first; the loops paint the dark modules and so leave the quiet zone
    // untouched.
    image.fill(255);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // The lowest bit of a module's byte tells dark from light; the other bits describe its
            // role and must be masked off.
            if (!(code->data[r * n + c] & 1)) continue;
            for (int y = module * (r + 4); y < module * (r + 5); ++y) {
                uchar* line = image.scanLine(y);
                std::fill(line + module * (c + 4), line + module * (c + 5), uchar(0));
            }
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("QR picture could not be encoded as PNG");
    return png;
}

QString MedPrint::qrDataUrl(const QString& text) {
    const std::optional<QByteArray> png = qrPng(text);
    if (!png) return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png->toBase64());
}
