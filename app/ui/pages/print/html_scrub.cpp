#include "ui/pages/print/html_scrub.h"

#include <QRegularExpression>

namespace html_scrub {

QString inert(const QString& html) {
    static const QRegularExpression scripts(QStringLiteral(R"(<script\b[^>]*>[\s\S]*?(</script\s*>|$))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // An event attribute inside a tag, quoted or not.
    static const QRegularExpression events(
        QStringLiteral(R"((<[a-z!][^>]*?)[\s/]+on[a-z]+\s*=\s*("[^"]*"|'[^']*'|[^\s>]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // A script address in any attribute value, also with blanks or control characters inside the word.
    static const QRegularExpression addresses(
        QStringLiteral(
            R"(=(\s*["']?)[\s\x00-\x1f]*(j[\s\x00-\x1f]*a[\s\x00-\x1f]*v[\s\x00-\x1f]*a[\s\x00-\x1f]*|vb)s[\s\x00-\x1f]*c[\s\x00-\x1f]*r[\s\x00-\x1f]*i[\s\x00-\x1f]*p[\s\x00-\x1f]*t[\s\x00-\x1f]*:)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.remove(scripts);
    for (QString before; before != out;) {
        before = out;
        out.replace(events, QStringLiteral("\\1"));
    }
    out.replace(addresses, QStringLiteral("=\\1about:blank#"));
    return out;
}

}  // namespace html_scrub
