#include "ui/pages/stats/stats_html.h"

#include <QRegularExpression>

namespace stats_html {

namespace {

const QRegularExpression& statsActiveBlocks() {
    // Elements with content are dropped with it; an unclosed one takes the rest of the page.
    static const QRegularExpression re(
        QStringLiteral(R"(<\s*(script|iframe|object|embed|noscript|template)\b.*?(<\s*/\s*\1\s*>|$))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression& statsActiveTags() {
    static const QRegularExpression re(
        QStringLiteral(
            R"(<\s*/?\s*(script|iframe|object|embed|base|frame|frameset|applet|link|meta)\b[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& statsEventAttributes() {
    // on…= with a quoted or bare value, after blanks or a slash inside a tag.
    static const QRegularExpression re(
        QStringLiteral(R"((?:\s+|(?<=/))on[a-z]+\s*=\s*("[^"]*"|'[^']*'|[^\s>]*))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& statsScriptAddresses() {
    // Entities and blanks inside the scheme ("jav&#x09;ascript:") are how filters are slipped past.
    static const QRegularExpression re(
        QStringLiteral(
            R"(\b(href|src|action|formaction|xlink:href|background|poster|data)\s*=\s*(["']?)\s*)"
            R"((j\s*a\s*v\s*a\s*s\s*c\s*r\s*i\s*p\s*t|v\s*b\s*s\s*c\s*r\s*i\s*p\s*t|data\s*:\s*text/html|&#)[^"'\s>]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

QString inert(const QString& html) {
    QString out = html;
    out.remove(statsActiveBlocks());
    out.remove(statsActiveTags());
    out.remove(statsEventAttributes());
    out.replace(statsScriptAddresses(), QStringLiteral("\\1=\\2#"));
    return out;
}

}  // namespace stats_html
