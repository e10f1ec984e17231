/*
 * Keeps the cookies that replies set and writes them back as one request header. take() splits a
 * Set-Cookie line into name and value, decides from its lifetime whether it stores or removes, and
 * updates the list; header() joins that list and adds the language.
 */
#include "net/cookie_jar.h"

#include <QNetworkCookie>

namespace {

// The Max-Age attribute of a Set-Cookie line, when it has a valid one.
std::optional<long long> maxAgeOf(const QByteArray& line) {
    const QList<QByteArray> parts = line.split(';');
    // Starts at 1, as part 0 is the cookie's own name and value; a cookie that happens to be
    // called max-age is not taken for the attribute.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "max-age") continue;
        bool ok = false;
        const long long seconds = part.mid(eq + 1).trimmed().toLongLong(&ok);
        // A value that is no number, or too large for one, is passed over, so Expires then
        // decides.
        if (ok) return seconds;
    }
    return std::nullopt;
}

}  // namespace

void CookieJar::clear() {
    cookies_.clear();
}

void CookieJar::take(const QByteArray& setCookieLine, const QDateTime& now) {
    const qsizetype end = setCookieLine.indexOf(';');
    const QByteArray pair = end < 0 ? setCookieLine : setCookieLine.left(end);
    const qsizetype eq = pair.indexOf('=');
    // Drops a line whose first part has no "=" or nothing before it.
    if (eq <= 0) return;
    const QByteArray name = pair.left(eq).trimmed();
    QByteArray value = pair.mid(eq + 1).trimmed();
    if (name.isEmpty()) return;

    bool removes = value.isEmpty();
    // Max-Age wins over Expires, as browsers have it.
    if (const auto maxAge = maxAgeOf(setCookieLine)) {
        removes = removes || *maxAge <= 0;
    } else {
        // A session cookie has no valid expiry date and is therefore kept.
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(setCookieLine);
        if (!parsed.isEmpty() && parsed.first().expirationDate().isValid())
            removes = removes || parsed.first().expirationDate() < now;
    }

    for (qsizetype i = 0; i < cookies_.size(); ++i) {
        if (cookies_[i].first != name) continue;
        if (removes)
            cookies_.removeAt(i);
        else
            cookies_[i].second = value;
        // A name occurs once at most, since appending happens only after this loop found none.
        return;
    }
    if (!removes) cookies_.append({name, value});
}

QByteArray CookieJar::header(const QString& lang) const {
    QByteArray out;
    for (const auto& [name, value] : cookies_) {
        if (name == langName()) continue;
        out.append(name).append('=').append(value).append("; ");
    }
    // With a=1 held and the language en, the result is "a=1; tw-lang=en"; an empty jar gives
    // "tw-lang=en".
    out.append(langName()).append('=').append(lang.toUtf8());
    return out;
}
