/*
 * Converts between QDateTime and stored text; input with a zone comes back as local time.
 */
#include "data/db_time.h"

QString DbTime::iso(const QDateTime& t) {
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

std::optional<QDateTime> DbTime::parseIso(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    // Index 10 follows yyyy-MM-dd: "2024-05-01 08:30" becomes "2024-05-01T08:30" before parsing.
    if (s.size() > 10 && s[10] == u' ') s[10] = u'T';
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(s, Qt::ISODate);
    if (!t.isValid()) return std::nullopt;
    return t.toLocalTime();
}

QString DbTime::ymdCompact(const QDateTime& t) {
    return t.toLocalTime().toString(QStringLiteral("yyyyMMdd"));
}
