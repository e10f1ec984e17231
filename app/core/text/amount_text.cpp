#include "core/text/amount_text.h"

#include <charconv>
#include <string>

#include "core/text/text_chars.h"

std::optional<double> AmountText::read(const QString& text) {
    const QString t = text.trimmed();
    std::string s;
    s.reserve(size_t(t.size()));
    int separators = 0;
    qsizetype commaAt = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (const int d = text_chars::digitValue(c); d >= 0) {
            s += char('0' + d);
        } else if (c == u',' || c == u'.' || c == 0x066B) {
            if (++separators > 1) return std::nullopt;
            if (c == u',') commaAt = qsizetype(s.size());
            s += '.';
        } else if (c == u'-' && i == 0) {
            s += '-';
        } else {
            return std::nullopt;
        }
    }
    // "1,500" is a thousand and a half to some and fifteen hundred to others: neither is assumed.
    if (commaAt >= 0 && qsizetype(s.size()) - commaAt - 1 == 3) return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}
