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

bool NumText::isNumberOrBlank(const QString& text) {
    const QString t = text.trimmed();
    int digits = 0, separators = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (text_chars::digitValue(c) >= 0)
            ++digits;
        else if (c == u',' || c == u'.' || c == 0x066B)
            ++separators;
        else if ((c == u'-' || c == u'+') && i == 0)
            continue;
        else if (c != 0x066C)
            return false;
    }
    // A lone sign or separator holds no value at all, as a blank does.
    return digits == 0 || separators <= 1;
}

QString NumTextLite::digits(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        if (const int d = text_chars::digitValue(ch.unicode()); d >= 0) out += QChar(char16_t(u'0' + d));
    return out;
}
