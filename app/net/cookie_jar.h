#pragma once
// The client's own cookie jar: cookies kept by name alone (no domain or path), in insertion order,
// in memory only.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

#include "app_export.h"

class NUV_APP_EXPORT CookieJar {
  public:
    // The language cookie: always sent last with the interface language, never echoed back.
    static QByteArray langName() { return QByteArrayLiteral("tw-lang"); }

    void clear();
    // Applies one Set-Cookie header line: a cookie with Max-Age 0 (or less), an expiry before `now`
    // or an empty value removes the jar's cookie of that name; any other replaces its value, in place,
    // or is added at the end. Other attributes are not kept.
    void take(const QByteArray& setCookieLine, const QDateTime& now);
    // The Cookie header value: every cookie but "tw-lang" in the jar's order, then "tw-lang=<lang>".
    QByteArray header(const QString& lang) const;
    // The cookies held, in order (name, value).
    const QList<std::pair<QByteArray, QByteArray>>& cookies() const { return cookies_; }

  private:
    QList<std::pair<QByteArray, QByteArray>> cookies_;
};
