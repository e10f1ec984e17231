#pragma once
// Times as the local database stores them: local ISO-8601 text without zone or fraction.
#include <QDateTime>
#include <QString>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT DbTime {
  public:
    static QString iso(const QDateTime& t);
    // None for empty or unreadable text; accepts a space for "T", a fraction, "Z" and offsets.
    static std::optional<QDateTime> parseIso(const QString& text);
    // The local date as YYYYMMDD.
    static QString ymdCompact(const QDateTime& t);
};
