/*
 * Replaces text that matches a fixed list of patterns, and then the known host names, with the
 * blot mark. The host list is shared by the whole process: it starts with the cloud host and grows
 * through addHost, which stores names trimmed, in lower case and once each.
 */
#include "core/log/safe_text.h"

#include <QList>
#include <QRegularExpression>

#include "core/env/cloud_server.h"

namespace {

struct Rule {
    QRegularExpression re;
    QString replacement;  // "\\1" and "\\2" stand for the groups
};

const QList<Rule>& rules() {
    using RE = QRegularExpression;
    static const QList<Rule> list = [] {
        const auto ci = RE::CaseInsensitiveOption;
        const QString b = SafeText::blot();
        // The order matters: a URL goes first as a whole, or the address rule would blot only its
        // host and leave the path. Rules with a key keep it, so "user id=abc;" becomes the key,
        // the blot and the semicolon. The look-around tests keep the dotted rule from matching
        // part of a longer number such as 1.2.3.4.5.
        return QList<Rule>{
            {RE(QStringLiteral(R"(\b[a-zA-Z][a-zA-Z0-9+.\-]*://[^\s'"<>)\]]+)")), b},
            {RE(QStringLiteral(R"(\b(address|port|uri|host)\s*=\s*[^\s,;)]+)"), ci),
             QStringLiteral("\\1 = ") + b},
            {RE(QStringLiteral(R"(host lookup:\s*'[^']*'?)"), ci),
             QStringLiteral("host lookup: '") + b + u'\''},
            {RE(QStringLiteral(
                    R"(\b(server|data source|addr|network address|user id|uid|user|username|password|pwd|initial catalog|database|db)\s*=\s*[^;'"\r\n]*)"),
                ci),
             QStringLiteral("\\1=") + b},
            {RE(QStringLiteral(R"(\b(user|login|database|server|instance)\s+(['"])[^'"]*\2)"), ci),
             QStringLiteral("\\1 \\2") + b + QStringLiteral("\\2")},
            {RE(QStringLiteral(R"((?<![\w.])(?:\d{1,3}\.){3}\d{1,3}(?::\d{1,5})?(?![\w.]))")), b},
            {RE(QStringLiteral(R"((?<![\w:])(?:[0-9a-fA-F]{1,4}:){7}[0-9a-fA-F]{1,4}(?![\w:]))")), b},
            {RE(QStringLiteral(
                 R"((?<![\w:])(?:[0-9a-fA-F]{1,4}:){1,6}:(?:[0-9a-fA-F]{1,4}(?::[0-9a-fA-F]{1,4}){0,5})?(?![\w:]))")),
             b},
            {RE(QStringLiteral(R"((?<![\w:])::(?:[0-9a-fA-F]{1,4}(?::[0-9a-fA-F]{1,4}){0,6})(?![\w:]))")), b},
        };
    }();
    return list;
}

QStringList& hostSet() {
    static QStringList set{cloud::host().toLower()};
    return set;
}

}  // namespace

QString SafeText::clean(const QString& text) {
    if (text.isEmpty()) return text;
    QString out = text;
    for (const Rule& r : rules()) out.replace(r.re, r.replacement);
    // Catches a bare host name in a sentence, which has no form that a pattern could recognise.
    for (const QString& h : hostSet()) out.replace(h, blot(), Qt::CaseInsensitive);
    return out;
}

void SafeText::addHost(const QString& host) {
    const QString h = host.trimmed().toLower();
    // Hosts are replaced as substrings, so a name as short as "db" would also blot those letters
    // inside ordinary words.
    if (h.size() < 3 || hostSet().contains(h)) return;
    hostSet().push_back(h);
}

QStringList SafeText::hosts() {
    return hostSet();
}
