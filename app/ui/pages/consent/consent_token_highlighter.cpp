/*
 * Gives bracketed runs of 1 to 40 characters their own format when ConsentFill::fieldOf()
 * recognises the text inside them.
 */
#include "ui/pages/consent/consent_token_highlighter.h"

#include <QRegularExpression>

#include "data/records/consent_fill.h"
#include "nuv_ui/theme/c.h"

ConsentTokenHighlighter::ConsentTokenHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void ConsentTokenHighlighter::highlightBlock(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("\\[([^\\[\\]\\n]{1,40})\\]"));
    QTextCharFormat known;
    known.setFontWeight(QFont::DemiBold);
    known.setForeground(C::accentDeep());
    known.setBackground(C::accentSoft());
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        // The lookup gets the inner text, the format covers the whole match: in "a [x] b" the
        // lookup gets "x" and three characters from position 2 are styled.
        const QRegularExpressionMatch m = it.next();
        if (ConsentFill::fieldOf(m.captured(1)))
            setFormat(int(m.capturedStart()), int(m.capturedLength()), known);
    }
}
