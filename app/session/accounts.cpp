// The remembered accounts of the workstation, kept whole in one protected secret.
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <stdexcept>

#include "core/async/on_worker.h"
#include "core/async/settled.h"
#include "core/env/clock.h"
#include "core/log/crash.h"
#include "data/local/secrets.h"
#include "session/creds.h"

namespace {

const QString kAccountsSecret = QStringLiteral("nuv-accounts");

// Tells a list that was never saved from one that is there but cannot be read, as the secret comes
// back without a value in both cases.
QCoro::Task<bool> accountsFileExists() {
    const QString path = Secrets::pathOf(kAccountsSecret);
    QCoro::Task<bool> checking = onWorker([path] { return QFile::exists(path); });
    co_return co_await checking;
}

// Keeps the old file's bytes next to it under a name no secret reads.
QCoro::Task<> moveAccountsAside() {
    const QString path = Secrets::pathOf(kAccountsSecret);
    // The time runs down to the millisecond so that a later damaged file gets its own name.
    const QString aside =
        path + QStringLiteral(".unreadable-") + Clock::nowUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QCoro::Task<bool> moving =
        onWorker([path, aside] { return !QFile::exists(path) || QFile::rename(path, aside); });
    const bool moved = co_await moving;
    // Failing here stops _write before it replaces the only copy of the unreadable data.
    if (!moved) throw std::runtime_error("the unreadable accounts list could not be moved aside");
}

void logUnreadable(const QString& what) {
    Crash::log(std::make_exception_ptr(std::runtime_error(what.toStdString())),
               QStringLiteral("Accounts.Read"));
}

}  // namespace

// Damage is reported by a flag and not by an exception, so callers can go on with the entries that
// were readable. They must pass the flag on to _write, which then keeps the old file.
QCoro::Task<Accounts::Stored> Accounts::_read() {
    Stored out;
    QCoro::Task<std::optional<QString>> reading = Secrets::get(kAccountsSecret);
    const std::optional<QString> text = co_await reading;
    if (!text) {
        QCoro::Task<bool> looking = accountsFileExists();
        out.damaged = co_await looking;
        if (out.damaged) logUnreadable(QStringLiteral("the accounts list cannot be unprotected"));
        co_return out;
    }
    // An empty text is an empty list, not damage.
    if (text->isEmpty()) co_return out;
    OJson list;
    try {
        list = OJson::parse(text->toStdString());
    } catch (const std::exception&) {
        // A null value is no array, so a parse failure takes the same path as JSON of the wrong
        // shape.
        list = OJson();
    }
    if (!list.is_array()) {
        out.damaged = true;
        logUnreadable(QStringLiteral("the accounts list is not a JSON array"));
        co_return out;
    }
    int index = 0;
    for (const OJson& element : list) {
        try {
            out.entries << SavedCred::fromJson(element);
        } catch (const std::exception& e) {
            out.damaged = true;
            // Only the position and the reason: an entry holds a password.
            logUnreadable(QStringLiteral("entry %1 skipped: %2").arg(index).arg(QString::fromUtf8(e.what())));
        }
        // Counts skipped entries too, so the logged number is the zero-based position in the
        // stored array.
        ++index;
    }
    co_return out;
}

// Replaces the whole list. When the read was damaged, the old file must be moved aside first,
// since the entries given here lack whatever could not be read.
QCoro::Task<> Accounts::_write(QList<SavedCred> entries, bool damaged) {
    if (damaged) {
        QCoro::Task<> moving = moveAccountsAside();
        co_await moving;
    }
    OJson list = OJson::array();
    for (const SavedCred& c : entries) list.push_back(c.toJson());
    QCoro::Task<> writing = Secrets::set(kAccountsSecret, QString::fromStdString(list.dump()));
    co_await writing;
}

QCoro::Task<QList<SavedCred>> Accounts::all() {
    QCoro::Task<Stored> reading = _read();
    Stored stored = co_await reading;
    // Most recently used first; entries with equal times keep their stored order.
    std::stable_sort(stored.entries.begin(), stored.entries.end(),
                     [](const SavedCred& a, const SavedCred& b) { return a.lastUsed > b.lastUsed; });
    co_return stored.entries;
}

// Adds the account, or replaces each stored entry of the same scope, compared without regard to
// case. The first of those entries supplies the name and pending count when the new credential
// brings none.
QCoro::Task<> Accounts::put(SavedCred credential) {
    QCoro::Task<Stored> reading = _read();
    Stored stored = co_await reading;
    const QString scope = credential.scope().toLower();
    std::optional<SavedCred> noted;
    QList<SavedCred> kept;
    for (const SavedCred& c : stored.entries) {
        if (c.scope().toLower() == scope) {
            if (!noted) noted = c;
        } else {
            kept << c;
        }
    }
    SavedCred entry;
    entry.slug = credential.slug;
    entry.storeName = credential.storeName;
    entry.userName = credential.userName;
    entry.password = credential.password;
    entry.secretKey = credential.secretKey;
    entry.baseUrl = credential.baseUrl;
    entry.name = !credential.name.trimmed().isEmpty() ? credential.name : noted ? noted->name : QString();
    // A count below 1 means not given: with 3 stored, a credential with 0 keeps 3. Setting the
    // count back to 0 is done through note.
    entry.pending = credential.pending >= 1 ? credential.pending : noted ? noted->pending : 0;
    // The caller's own lastUsed is ignored; the present time normally brings this account to the
    // top of all().
    entry.lastUsed = Clock::nowUtc().toMSecsSinceEpoch();
    kept << entry;
    QCoro::Task<> writing = _write(kept, stored.damaged);
    co_await writing;
}

// Changes only the first entry of the scope and leaves lastUsed alone, so the order of the list
// stays. A blank name is ignored, whereas a pending count of 0 is stored. An unknown scope writes
// nothing.
QCoro::Task<> Accounts::note(QString scope, std::optional<QString> name, std::optional<long long> pending) {
    QCoro::Task<Stored> reading = _read();
    Stored stored = co_await reading;
    const QString wanted = scope.toLower();
    for (SavedCred& c : stored.entries) {
        if (c.scope().toLower() != wanted) continue;
        if (name && !name->trimmed().isEmpty()) c.name = name->trimmed();
        if (pending) c.pending = *pending;
        QCoro::Task<> writing = _write(stored.entries, stored.damaged);
        co_await writing;
        co_return;
    }
}

// Writes the list back even when no entry matched, so a damaged file is moved aside here as well.
QCoro::Task<> Accounts::remove(QString scope) {
    QCoro::Task<Stored> reading = _read();
    Stored stored = co_await reading;
    const QString wanted = scope.toLower();
    stored.entries.removeIf([&](const SavedCred& c) { return c.scope().toLower() == wanted; });
    QCoro::Task<> writing = _write(stored.entries, stored.damaged);
    co_await writing;
}

// Puts the current credential into the list only while the list has no readable entry, so calling
// it again after a successful run changes nothing.
QCoro::Task<> Accounts::migrate() {
    QCoro::Task<QList<SavedCred>> listing = all();
    const QList<SavedCred> accounts = co_await listing;
    if (!accounts.isEmpty()) co_return;
    QCoro::Task<std::optional<SavedCred>> reading = Creds::get();
    const std::optional<SavedCred> current = co_await reading;
    if (!current) co_return;
    QCoro::Task<> putting = put(*current);
    co_await putting;
}
