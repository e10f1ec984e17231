/*
 * Keeps the current login as one JSON text under a protected secret, and the clinic code and name
 * as a smaller JSON text in the preferences. Saving writes the secret, then the account list, then
 * the preference, each awaited before the next, so a failure midway leaves the earlier ones
 * written. Reading treats a text that does not parse as no login. The hooks read the secret afresh
 * at each call and hold no copy.
 */
#include "session/creds.h"

#include "core/env/prefs.h"
#include "core/log/crash.h"
#include "data/local/data_repair.h"
#include "data/local/secrets.h"
#include "net/api_client.h"
#include "sync/sync_service.h"

namespace {

const QString kCredSecret = QStringLiteral("nuv-cred");
const QString kLastStorePref = QStringLiteral("nuv-last-store");

}  // namespace

QCoro::Task<std::optional<SavedCred>> Creds::get() {
    QCoro::Task<std::optional<QString>> reading = Secrets::get(kCredSecret);
    const std::optional<QString> text = co_await reading;
    if (!text || text->isEmpty()) co_return std::nullopt;
    try {
        co_return SavedCred::fromJson(OJson::parse(text->toStdString()));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> Creds::save(SavedCred credential) {
    // Filled in before the first write, so the secret and the account entry carry the same
    // address.
    if (credential.baseUrl.isEmpty()) credential.baseUrl = ApiClient::baseUrl();
    QCoro::Task<> writing = Secrets::set(kCredSecret, QString::fromStdString(credential.toJson().dump()));
    co_await writing;
    QCoro::Task<> remembering = Accounts::put(credential);
    co_await remembering;
    QCoro::Task<Prefs*> opening = Prefs::instance();
    Prefs* prefs = co_await opening;
    OJson last = OJson::object();
    last["slug"] = credential.slug.toStdString();
    last["name"] = credential.storeName.toStdString();
    QCoro::Task<> storing = prefs->setString(kLastStorePref, QString::fromStdString(last.dump()));
    co_await storing;
}

// Removes the secret alone: the preference behind lastStore and the remembered accounts are not
// touched, so the clinic can still be named after a logout.
QCoro::Task<> Creds::clear() {
    QCoro::Task<> removing = Secrets::remove(kCredSecret);
    co_await removing;
}

QCoro::Task<std::optional<std::pair<QString, QString>>> Creds::lastStore() {
    QCoro::Task<Prefs*> opening = Prefs::instance();
    Prefs* prefs = co_await opening;
    const std::optional<QString> text = prefs->getString(kLastStorePref);
    if (!text || text->isEmpty()) co_return std::nullopt;
    try {
        const Js last(OJson::parse(text->toStdString()));
        const QString slug = last.s(QStringLiteral("slug"));
        // A name without a code counts as nothing saved.
        if (slug.isEmpty()) co_return std::nullopt;
        co_return std::make_pair(slug, last.s(QStringLiteral("name")));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

void Creds::installHooks() {
    // A saved password goes back only to the server that accepted it.
    SyncService::setSavedLogin([]() -> QCoro::Task<std::optional<SavedLogin>> {
        QCoro::Task<std::optional<SavedCred>> reading = Creds::get();
        const std::optional<SavedCred> saved = co_await reading;
        if (!saved || !saved->boundHere()) co_return std::nullopt;
        co_return SavedLogin{saved->slug, saved->userName, saved->password, saved->secretKey};
    });
    // Unlike the login hook, this one returns the scope of whichever credential is saved, without
    // asking boundHere.
    DataRepair::setAccountScope([]() -> QCoro::Task<std::optional<QString>> {
        QCoro::Task<std::optional<SavedCred>> reading = Creds::get();
        const std::optional<SavedCred> saved = co_await reading;
        if (!saved) co_return std::nullopt;
        co_return saved->scope();
    });
}
