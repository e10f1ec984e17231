#include "nuv_ui/controls/word_widths.h"

#include <algorithm>

namespace {

// Characters of dates, hours and amounts: every visit has its own date, so these are measured one
// by one rather than as words.
bool wwFigure(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'.' || c == u'/';
}

}  // namespace

WordWidths::WordWidths(const TextStyle& style)
    : metrics_(style.font()),
      space_(metrics_.horizontalAdvance(QLatin1Char(' '))),
      // Kerning moves a pair by a small part of the font's size: a twentieth of its height is more
      // than the fonts of the kit move a space or a figure by.
      join_(metrics_.height() / 20) {}

std::pair<double, int> WordWidths::word(QStringView w) {
    if (w.isEmpty()) return {0, 0};
    if (std::all_of(w.begin(), w.end(), wwFigure)) {
        double sum = 0;
        for (QChar c : w) {
            auto kept = figures_.constFind(c.unicode());
            if (kept == figures_.cend()) kept = figures_.insert(c.unicode(), metrics_.horizontalAdvance(c));
            sum += *kept;
        }
        return {sum, static_cast<int>(w.size()) - 1};
    }
    const QString key = w.toString();
    auto kept = words_.constFind(key);
    if (kept == words_.cend()) kept = words_.insert(key, metrics_.horizontalAdvance(key));
    return {*kept, 0};
}

WordWidths::Bounds WordWidths::of(const QString& text) {
    double sum = 0;
    int joins = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char(' '), start);
        const auto [width, open] = word(QStringView(text).mid(start, end < 0 ? -1 : end - start));
        sum += width;
        joins += open;
        if (end < 0) break;
        sum += space_;
        joins += 2;  // the space with the word before it and with the word after it
        start = end + 1;
    }
    const double slack = joins * join_;
    return {std::max(0.0, sum - slack), sum + slack};
}
