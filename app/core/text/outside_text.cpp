#include "core/text/outside_text.h"

#include <string_view>

namespace outside_text {

QString cut(const QString& text) {
    if (text.size() <= maxChars) return text;
    qsizetype end = maxChars;
    if (text[end - 1].isHighSurrogate()) --end;
    return text.left(end);
}

namespace {

// The first `bytes` bytes of UTF-8 text, backed off to the first byte of the character the cut
// falls in.
std::string_view utf8Head(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string_view(text).substr(0, end);
}

}  // namespace

std::string cut(const std::string& text) {
    return std::string(utf8Head(text, static_cast<size_t>(maxChars)));
}

QString cutUtf8(const std::string& text) {
    // A UTF-16 unit takes at most three bytes of UTF-8.
    const std::string_view head = utf8Head(text, static_cast<size_t>(maxChars) * 3);
    return cut(QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size())));
}

}  // namespace outside_text
