/*
 * Turns form fields into the bytes of a request body: encode() walks the pairs and has component()
 * escape each name and value, so the separators it adds stay unambiguous.
 */
#include "net/form_encoder.h"

namespace form_encoder {

QByteArray component(const QString& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    // Three bytes per input byte is the worst case, so the buffer never grows.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // A plain char may be negative above 127 and would index outside the hex table.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
            u == '.' || u == '_' || u == '~') {
            out.append(c);
        } else if (u == ' ') {
            out.append('+');
        } else {
            // The letter é is the bytes C3 A9 and becomes "%C3%A9".
            out.append('%');
            out.append(hex[u >> 4]);
            out.append(hex[u & 0xF]);
        }
    }
    return out;
}

QByteArray encode(const FormFields& fields) {
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty()) out.append('&');
        out.append(component(key));
        out.append('=');
        out.append(component(value));
    }
    return out;
}

}  // namespace form_encoder
