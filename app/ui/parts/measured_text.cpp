/*
 * Settles line fit and height in steps of rising cost: a line break rules out one line, then the
 * bounds from the word widths decide, and only a width between them has the whole text measured.
 */
#include "ui/parts/measured_text.h"

#include <QtMath>

#include "nuv_ui/controls/text_block.h"

MeasuredText MeasuredText::of(const QString& text, WordWidths& words) {
    const bool paragraph =
        !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar::LineSeparator);
    return MeasuredText{words.of(text), paragraph};
}

bool MeasuredText::oneLine(const QString& text, const TextStyle& style, double w) const {
    // One paragraph fits when its natural width rounded up, plus one, is within the width.
    if (!paragraph) return false;
    // An upper bound of 99.2 rounds up to 100, plus one is 101, so any width from 101 up fits
    // without measuring.
    if (qCeil(bounds.high) + 1 <= w) return true;
    if (qCeil(bounds.low) + 1 > w) return false;
    // Negative means not measured yet. The result is kept without its text or style, so later
    // calls must pass the same ones.
    if (natural < 0) natural = text_block::naturalWidth(text, style);
    return qCeil(natural) + 1 <= w;
}

int MeasuredText::height(const QString& text, const TextStyle& style, double line, double w) const {
    if (text.isEmpty()) return 0;
    return oneLine(text, style, w) ? qCeil(line)
                                   : qCeil(text_block::measure(text, style, w, 0, true).height());
}
