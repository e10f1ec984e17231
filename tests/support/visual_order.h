#pragma once
// How a text reads on screen: its characters from left to right as a line laid out by Qt's text
// engine shows them, for tests that check a figure keeps the order it was entered in.
#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace visual_order {

// Whether the character shows nothing (the direction marks and isolates): it has no place to read.
inline bool invisible(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// The characters of text[from, from + length) in the order they stand from left to right when the
// whole text is laid out on one line in a paragraph of `dir`. Each character is placed where the
// engine draws its glyphs (a character drawn with no glyph stands at -1).
inline QString leftToRight(const QString& text, Qt::LayoutDirection dir, const QFont& font, qsizetype from,
                           qsizetype length) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(dir);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    std::vector<std::pair<double, QChar>> placed;
    for (qsizetype i = from; i < from + length && i < text.size(); ++i) {
        if (invisible(text[i])) continue;
        // The glyphs drawn for this one character, where they stand.
        const QList<QGlyphRun> runs = layout.glyphRuns(int(i), 1);
        double x = -1;
        for (const QGlyphRun& run : runs)
            for (const QPointF& at : run.positions()) x = x < 0 ? at.x() : std::min(x, at.x());
        placed.emplace_back(x, text[i]);
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out;
    for (const auto& p : placed) out += p.second;
    return out;
}

// The whole text, as `leftToRight` reads it.
inline QString leftToRight(const QString& text, Qt::LayoutDirection dir, const QFont& font = {}) {
    return leftToRight(text, dir, font, 0, text.size());
}

// The figure's characters as they read from left to right where the figure first stands in `text`
// (the text may carry marks around it); "<not in the text>" when it is not there.
inline QString figureAsShown(const QString& text, const QString& figure, Qt::LayoutDirection dir,
                             const QFont& font = {}) {
    const qsizetype at = text.indexOf(figure);
    if (at < 0) return QStringLiteral("<not in the text>");
    return leftToRight(text, dir, font, at, figure.size());
}

// The figure without its marks, as it was entered.
inline QString entered(const QString& figure) {
    QString out;
    for (QChar c : figure)
        if (!invisible(c)) out += c;
    return out;
}

}  // namespace visual_order
