/*
 * Looks for a newer build once per run and hands it to a hook. `checkOnce` walks the sources in
 * order, takes the first usable description, compares its version and build with the running ones,
 * and derives an installer address from the same source. A step that yields nothing ends the check
 * quietly. The state shared between calls is the once-only flag, the site override and the hook,
 * which has to be installed before the check reaches its offer.
 */
#include "session/update_service.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <memory>

#include "build_info.h"
#include "core/env/cloud_server.h"
#include "core/text/whole_number.h"
#include "net/api_client.h"

namespace {

struct UpdateMemory {
    bool done = false;
    std::optional<QString> site;
    UpdateService::OfferHook onOffer;
};

UpdateMemory& updateMemory() {
    static UpdateMemory m;
    return m;
}

// A part that is not a whole number counts as 0, so "2.x" compares as 2.0; spaces around the
// digits are allowed.
long long updateVersionPart(const QString& part) {
    bool ok = false;
    const long long n = part.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

struct FoundDescription {
    QString source;
    Js description;
};

// The first source whose description names a version; none when no source has one.
QCoro::Task<std::optional<FoundDescription>> findDescription(QNetworkAccessManager& http) {
    // An unreachable source, a bad status or an unusable body moves on to the next source instead
    // of ending the search.
    for (const QString& source : UpdateService::_sources()) {
        QNetworkRequest request(QUrl(source + QStringLiteral("version.json")));
        request.setTransferTimeout(UpdateService::limitSeconds * 1000);
        // Qt replies are to be released through `deleteLater`, not `delete`; the deleter does so
        // on every `continue` as well.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
            http.get(request), [](QNetworkReply* r) { r->deleteLater(); });
        if (!reply->isFinished()) {
            auto finishing =
                qCoro(reply.get()).waitForFinished(std::chrono::seconds(UpdateService::limitSeconds));
            co_await finishing;
        }
        // The wait may have run out of time, so being finished is tested again before the error
        // and status are trusted to mean anything.
        if (!reply->isFinished() || reply->error() != QNetworkReply::NoError ||
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            continue;
        const QByteArray body = reply->readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(body);
        // Invalid UTF-8 disqualifies the source, rather than letting replacement characters into
        // the version text.
        if (utf8.hasError()) continue;
        OJson parsed;
        try {
            parsed = OJson::parse(text.toStdString());
        } catch (const std::exception&) {
            continue;
        }
        if (!parsed.is_object()) continue;
        const Js description(parsed);
        if (!description.has(QStringLiteral("version")) || description.s(QStringLiteral("version")).isEmpty())
            continue;
        co_return FoundDescription{source, description};
    }
    co_return std::nullopt;
}

}  // namespace

void UpdateService::setOnOffer(OfferHook hook) {
    updateMemory().onOffer = std::move(hook);
}

QString UpdateService::site() {
    return updateMemory().site.value_or(cloud::baseUrl() + QStringLiteral("updates/nuvclinic/"));
}

void UpdateService::setSite(QString folder) {
    updateMemory().site = std::move(folder);
}

// The hook is kept; only the once-only flag and the site are reset.
void UpdateService::clearMemory() {
    updateMemory().done = false;
    updateMemory().site.reset();
}

// The local server comes first and so wins when it has a usable description, even if the site
// offers a later version.
QStringList UpdateService::_sources() {
    QStringList out;
    if (ApiClient::mode() == QLatin1String("local") && !ApiClient::localUrl().isEmpty())
        out << ApiClient::localUrl() + QStringLiteral("/mobile-update/nuvclinic/");
    out << site();
    return out;
}

// Compares part by part as numbers, so "2.10" is newer than "2.9". Missing parts count as 0: "2.1"
// equals "2.1.0", and then the build decides, 41 over 40 but not 40 over 40.
bool UpdateService::isNewer(const QString& offered, long long offeredBuild, const QString& current,
                            long long currentBuild) {
    const QStringList a = offered.split(QLatin1Char('.'));
    const QStringList b = current.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const long long x = i < a.size() ? updateVersionPart(a[i]) : 0;
        const long long y = i < b.size() ? updateVersionPart(b[i]) : 0;
        if (x != y) return x > y;
    }
    return offeredBuild > currentBuild;
}

// "setup" is preferred and "zip" is used only when it is absent or null. An empty "setup" is
// returned as it is, and `installerUrl` then refuses it.
QString UpdateService::fileFor(const Js& description) {
    if (description.has(QStringLiteral("setup")) && !description[QStringLiteral("setup")].is_null())
        return description.s(QStringLiteral("setup"));
    if (description.has(QStringLiteral("zip"))) return description.s(QStringLiteral("zip"));
    return {};
}

// The name comes from a downloaded description, so it is held to a narrow form before being joined
// to the source: "../nuvclinic.exe" fails on its slash.
std::optional<QUrl> UpdateService::installerUrl(const QString& source, const QString& file) {
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!plainName.match(file).hasMatch() || file.startsWith(QLatin1Char('.'))) return std::nullopt;
    if (!file.toLower().contains(QLatin1String("nuvclinic"))) return std::nullopt;
    const QUrl url(source + file);
    // The scheme is tested on the joined address, so it is the source folder that must be https.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<> UpdateService::checkOnce() {
    if (updateMemory().done) co_return;
    // Set before the first suspension, so a second call during the request returns at once. A
    // failed check is not repeated in the same run either.
    updateMemory().done = true;
    try {
        const QString currentVersion = QString::fromLatin1(buildinfo::version);
        bool numeric = false;
        long long currentBuild = QString::fromLatin1(buildinfo::build).toLongLong(&numeric);
        // A build that is not a number counts as 0, so with equal versions any offered build above
        // 0 is newer.
        if (!numeric) currentBuild = 0;

        // Lives in this coroutine's frame until the search has ended, since the replies belong to
        // it.
        QNetworkAccessManager http;
        http.setTransferTimeout(limitSeconds * 1000);
        QCoro::Task<std::optional<FoundDescription>> finding = findDescription(http);
        const std::optional<FoundDescription> found = co_await finding;
        if (!found) co_return;
        const QString offered = found->description.s(QStringLiteral("version"));
        const long long offeredBuild =
            whole_number::ofReal(found->description.d(QStringLiteral("build"))).value_or(0);
        if (!isNewer(offered, offeredBuild, currentVersion, currentBuild)) co_return;
        const std::optional<QUrl> installer = installerUrl(found->source, fileFor(found->description));
        // Without an acceptable address or an installed hook there is nothing to offer.
        if (!installer || !updateMemory().onOffer) co_return;
        QCoro::Task<> offering = updateMemory().onOffer(
            Offer{offered + QStringLiteral(" (") + QString::number(offeredBuild) + QStringLiteral(")"),
                  currentVersion + QStringLiteral(" (") + QString::number(currentBuild) + QStringLiteral(")"),
                  *installer});
        co_await offering;
    } catch (...) {
        // The check is a courtesy: any failure ends it without a word.
    }
}
