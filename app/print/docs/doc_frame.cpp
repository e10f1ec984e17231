/*
 * Supplies the HTML shell and the encoders that the documents build on. A document calls
 * frameOpen, appends its body and ends with frameClose; text goes through enc, ltr or lbl on the
 * way in, once only, since a second pass would escape the escapes.
 */
#include "print/docs/doc_frame.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "print/docs/letterhead_head.h"

namespace documents {

QString dirAttr() {
    return L::lang() == QLatin1String("ar") ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QString frameOpen(const QString& lang, const QString& dir, const QString& css, bool withLetterhead,
                  const QString& headExtra) {
    QString out = QStringLiteral("<!doctype html><html lang=\"") + lang + QStringLiteral("\" dir=\"") + dir +
                  QStringLiteral("\"><head><meta charset=\"utf-8\">") + headExtra +
                  QStringLiteral("<style>") + css;
    // Added after the document's own rules, so the letterhead wins where both style the same thing
    // with equal weight.
    if (withLetterhead) out += letterheadStyle();
    out += QStringLiteral("</style></head><body>");
    return out;
}

QString frameClose() {
    return QStringLiteral("</body></html>\n");
}

QString enc(const QString& text) {
    return format::htmlEncode(text);
}

QString ltr(const QString& text) {
    return QStringLiteral("<span dir=\"ltr\">") + enc(text) + QStringLiteral("</span>");
}

QString ltrIn(const QString& key, const QString& value) {
    // A control character holds the value's place while the text is encoded, so the span can be
    // put in afterwards unescaped. For "No {0} ok" it is found at 3: the text before it, the span,
    // then the text from 4 on. A text without the placeholder is returned without the value.
    const QString marker(QChar(0x0001));
    const QString text = enc(L::f(key, {marker}));
    const qsizetype at = text.indexOf(marker);
    if (at < 0) return text;
    return text.left(at) + ltr(value) + text.mid(at + 1);
}

QString lbl(const QString& key) {
    return enc(L::t(key));
}

bool isPngDataUrl(const QString& url) {
    static const QLatin1String prefix("data:image/png;base64,");
    // The bare prefix is refused too, as it carries no picture data.
    if (!url.startsWith(prefix) || url.size() == prefix.size()) return false;
    // Only Base64 after the prefix: a picture is always carried inside the document, never fetched.
    for (qsizetype i = prefix.size(); i < url.size(); ++i) {
        const QChar c = url.at(i);
        const bool base64 = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                            (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' || c == u'=';
        if (!base64) return false;
    }
    return true;
}

}  // namespace documents
