#include "core/text/num_text.h"

#include <charconv>
#include <string>

#include "core/text/text_chars.h"

QString NumText::normalize(const QString& text) {
    const QString t = text.trimmed();
    QString out;
    out.reserve(t.size());
    for (const QChar ch : t) {
        const char16_t c = ch.unicode();
        if (const int d = text_chars::digitValue(c); d >= 0)
            out += QChar(char16_t(u'0' + d));
        else if (c == u',' || c == u'.' || c == 0x066B)
            out += u'.';
        else if (c == u'-')
            out += u'-';
    }
    return out;
}

double NumText::parse(const QString& text) {
    const std::string s = normalize(text).toStdString();
    // After normalising only digits, "." and "-" remain, so from_chars reads a plain decimal
    // (an optional leading "-", digits with at most one "."); anything left over is refused.
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return 0;
    return value;
}

QString NumTextLite::digits(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        if (const int d = text_chars::digitValue(ch.unicode()); d >= 0) out += QChar(char16_t(u'0' + d));
    return out;
}
