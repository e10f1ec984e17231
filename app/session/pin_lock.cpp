/*
 * Keeps one JSON record per account scope in the secrets store, holding salt, hash, round count
 * and the tallies of wrong tries, and decides from it whether a PIN or password opens the lock.
 * The set, verify, checkPassword, passwordProven and clear calls resolve the account to a
 * lower-cased scope, take that scope's turn, then read, decide and write before letting go. Cached
 * PIN presence, the unlocked flag and the time of hiding live in process memory only, so a restart
 * begins locked. Older storage is folded in by migrate.
 */
#include "session/pin_lock.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFuture>
#include <QMap>
#include <QPromise>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/env/clock.h"
#include "core/env/prefs.h"
#include "core/text/whole_number.h"
#include "data/local/secrets.h"
#include "session/creds.h"

namespace {

struct PinMemory {
    // Keyed by lower-cased scope. A missing key means the store has not been asked yet, which
    // differs from a stored false.
    QMap<QString, bool> has;
    bool unlocked = false;
    // Set by wentToBackground and used up by dueOnResume, so one absence is judged once.
    std::optional<QDateTime> hiddenAt;
};

PinMemory& pinMemory() {
    static PinMemory m;
    return m;
}

// The scopes whose record a check or change is reading and writing now. Each reads the counts,
// derives a key for a while, then writes the counts: two at once would both count from the same
// value, and guesses typed together would go uncounted.
struct PinTurns {
    QSet<QString> busy;
    // Promises of those waiting for a scope, each finished when a holder lets go. Waiters resume
    // from the event loop (a future's watcher), never inside the holder's release, and look again.
    QMap<QString, QList<std::shared_ptr<QPromise<void>>>> waiting;
};

PinTurns& pinTurns() {
    // Never deleted, so a PinTurn destroyed late, during process exit, still finds valid sets to
    // release into.
    static PinTurns* turns = new PinTurns();
    return *turns;
}

// Holds the scope's turn until it goes out of scope, also when the work fails.
class PinTurn {
  public:
    explicit PinTurn(QString scope) : scope_(std::move(scope)) {}
    PinTurn(const PinTurn&) = delete;
    PinTurn& operator=(const PinTurn&) = delete;
    ~PinTurn() {
        // A turn whose take() never finished owns nothing; releasing here would free a scope that
        // another holder is still using.
        if (!held_) return;
        // The mark goes first, so a resumed waiter finds the scope free. Taking the whole list out
        // means a waiter that has to queue again lands in a fresh one.
        pinTurns().busy.remove(scope_);
        // Every waiter looks again, so that one whose work was dropped while it waited holds back
        // nobody.
        for (const auto& waiter : pinTurns().waiting.take(scope_)) waiter->finish();
    }
    // Completes once every earlier holder of the scope has let it go.
    QCoro::Task<> take() {
        // A loop, because one release wakes all waiters: the first to resume marks the scope busy
        // and the others must wait again.
        while (pinTurns().busy.contains(scope_)) {
            auto waiter = std::make_shared<QPromise<void>>();
            waiter->start();
            // The list shares ownership of the promise, so finishing it stays valid even if the
            // waiting coroutine has been destroyed meanwhile.
            pinTurns().waiting[scope_].append(waiter);
            QFuture<void> freed = waiter->future();
            co_await freed;
        }
        // Nothing suspends between the last check and this insert, so on the single UI thread no
        // other caller can slip in between.
        pinTurns().busy.insert(scope_);
        held_ = true;
    }

  private:
    QString scope_;
    bool held_ = false;
};

// These two names address data already stored on machines, so changing them would leave migrate
// with nothing to find.
const QString kLegacyPinSecret = QStringLiteral("nuv-pin");
const QString kLegacyPinFailsPref = QStringLiteral("nuv-pin-fails");

// Hashing gives the secret a name of fixed length and plain characters, whatever the scope
// contains.
QString pinSecretOf(const QString& scope) {
    return QStringLiteral("nuv-pin-") + PinLock::_id(scope);
}
// Where older versions kept the wrong-PIN count; read once by `migrate`.
QString pinFailsPrefOf(const QString& scope) {
    return QStringLiteral("nuv-pin-fails-") + PinLock::_id(scope);
}

// An account passed in wins; the saved credential is read only when none was given.
QCoro::Task<std::optional<SavedCred>> pinAccountOf(PinLock::Account account) {
    if (account) co_return account;
    QCoro::Task<std::optional<SavedCred>> reading = Creds::get();
    co_return co_await reading;
}

QCoro::Task<std::optional<QString>> pinScopeOf(PinLock::Account account) {
    QCoro::Task<std::optional<SavedCred>> finding = pinAccountOf(std::move(account));
    const std::optional<SavedCred> found = co_await finding;
    if (!found) co_return std::nullopt;
    // Lower-cased here because the cache and the turns compare keys exactly; two spellings would
    // otherwise get separate turns for one and the same record.
    co_return found->scope().toLower();
}

// The account's record as an object; none when absent, empty or unreadable.
QCoro::Task<std::optional<OJson>> readPinRecord(QString scope) {
    QCoro::Task<std::optional<QString>> reading = Secrets::get(pinSecretOf(scope));
    const std::optional<QString> text = co_await reading;
    if (!text || text->isEmpty()) co_return std::nullopt;
    try {
        OJson record = OJson::parse(text->toStdString());
        if (record.is_object()) co_return record;
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

QCoro::Task<> writePinRecord(QString scope, OJson record) {
    QCoro::Task<> writing = Secrets::set(pinSecretOf(scope), QString::fromStdString(record.dump()));
    co_await writing;
}

// A count the record holds; 0 when it is absent, not a number, negative or past an int (the record
// is protected but read as outside data all the same).
int pinCount(const OJson& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end()) return 0;
    return std::max(whole_number::ofJson<int>(*it).value_or(0), 0);
}

// Zero is stored as an absent key, which pinCount reads back as 0.
void setPinCount(OJson& record, const char* key, int value) {
    if (value <= 0)
        record.erase(key);
    else
        record[key] = value;
}

// Reads without taking the turn, so while a check is running it may still give the count from
// before that try.
QCoro::Task<int> pinCountOf(PinLock::Account account, const char* key) {
    QCoro::Task<std::optional<QString>> finding = pinScopeOf(std::move(account));
    const std::optional<QString> scope = co_await finding;
    if (!scope) co_return 0;
    QCoro::Task<std::optional<OJson>> reading = readPinRecord(*scope);
    const std::optional<OJson> record = co_await reading;
    co_return record ? pinCount(*record, key) : 0;
}

constexpr const char* kPinFails = "Fails";
constexpr const char* kPassFails = "PassFails";
// When the last wrong password was typed, in milliseconds since the epoch (UTC).
constexpr const char* kPassAt = "PassAt";

// The seconds still to wait before the next password try; never more than that try's whole wait,
// so a clock set back does not lengthen it.
int passwordWaitOf(const OJson& record) {
    const int wait = PinLock::passwordWaitAfter(pinCount(record, kPassFails));
    if (wait == 0) return 0;
    const auto at = record.find(kPassAt);
    const std::optional<long long> atMs =
        at == record.end() ? std::nullopt : whole_number::ofJson<long long>(*at);
    // Without a readable time there is nothing to measure the wait from, so none applies.
    if (!atMs) return 0;
    const long long nowMs = Clock::nowUtc().toMSecsSinceEpoch();
    const long long waitMs = wait * 1000LL;
    // Comparing against nowMs - waitMs, and returning for future times next, keeps a huge stored
    // time from overflowing the sum in the last line.
    if (*atMs <= nowMs - waitMs) return 0;
    if (*atMs >= nowMs) return wait;
    // Rounds up, so 0 is never reported while time remains: with a 30 s wait and a try 10.2 s ago,
    // 19800 ms are left and (19800 + 999) / 1000 gives 20.
    return static_cast<int>((*atMs + waitMs - nowMs + 999) / 1000);
}

}  // namespace

bool PinLock::valid(const QString& pin) {
    // Anchored at the very end: "$" alone would let a trailing line break through.
    static const QRegularExpression _pinRx(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,6}")));
    return _pinRx.match(pin).hasMatch();
}

// Stored secrets and preferences are found through this value, so a change to the hash, the
// lower-casing or the length would orphan existing records.
QString PinLock::_id(const QString& scope) {
    return QString::fromLatin1(
               QCryptographicHash::hash(scope.toLower().toUtf8(), QCryptographicHash::Sha256).toHex())
        .left(16);
}

QCoro::Task<bool> PinLock::hasPin(Account account) {
    QCoro::Task<std::optional<QString>> finding = pinScopeOf(std::move(account));
    const std::optional<QString> scope = co_await finding;
    if (!scope) co_return false;
    // The cache stays right because set and clear update it and migrate empties it after moving a
    // record.
    const auto cached = pinMemory().has.constFind(*scope);
    if (cached != pinMemory().has.constEnd()) co_return *cached;
    QCoro::Task<std::optional<QString>> reading = Secrets::get(pinSecretOf(*scope));
    const std::optional<QString> text = co_await reading;
    // Only the presence of text counts. A record that cannot be parsed still reports a PIN here,
    // while verify refuses it and checkPassword can still open the lock.
    const bool has = text && !text->isEmpty();
    pinMemory().has.insert(*scope, has);
    co_return has;
}

QCoro::Task<int> PinLock::fails(Account account) {
    QCoro::Task<int> counting = pinCountOf(std::move(account), kPinFails);
    co_return co_await counting;
}

QCoro::Task<bool> PinLock::needsPassword(Account account) {
    QCoro::Task<int> counting = fails(std::move(account));
    co_return co_await counting >= maxFails;
}

int PinLock::passwordWaitAfter(int wrongPasswords) {
    if (wrongPasswords < maxFails) return 0;
    // Traced: 5 wrong gives 30 s, 6 gives 60, 7 gives 120, 8 gives 240, and 9 gives 480, cut to
    // 300. Capping the doublings at 4 also keeps the shift from overflowing at large counts.
    const int doublings = std::min(wrongPasswords - maxFails, 4);
    return std::min(firstPasswordWait << doublings, longestPasswordWait);
}

// Uses the same calculation as checkPassword, so the wait shown and the wait enforced agree.
QCoro::Task<int> PinLock::passwordWait(Account account) {
    QCoro::Task<std::optional<QString>> finding = pinScopeOf(std::move(account));
    const std::optional<QString> scope = co_await finding;
    if (!scope) co_return 0;
    QCoro::Task<std::optional<OJson>> reading = readPinRecord(*scope);
    const std::optional<OJson> record = co_await reading;
    co_return record ? passwordWaitOf(*record) : 0;
}

// The parameters are taken by value so that the coroutine owns them across its suspensions. Both
// exceptions reach the caller when it awaits the task.
QCoro::Task<> PinLock::set(QString pin, Account account) {
    if (!valid(pin)) throw std::invalid_argument("PIN must be 4 to 6 digits");
    QCoro::Task<std::optional<QString>> finding = pinScopeOf(std::move(account));
    const std::optional<QString> scope = co_await finding;
    if (!scope) throw std::logic_error("no account for the PIN");
    // Constructing the turn reserves nothing; only the awaited take() does. The object must stay
    // in scope until the write is done.
    PinTurn turn(*scope);
    QCoro::Task<> taking = turn.take();
    co_await taking;
    QByteArray salt(saltBytes, '\0');
    // Each byte is drawn from 0 to 255 by the system's generator, so equal PINs on two accounts
    // give different hashes.
    for (char& b : salt) b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    QCoro::Task<QByteArray> deriving = pbkdf2(pin, salt, rounds);
    const QByteArray hash = co_await deriving;
    // Built from nothing rather than edited, so a new PIN also starts without any wrong-try counts
    // or time.
    OJson record = OJson::object();
    record["Salt"] = salt.toBase64().toStdString();
    record["Hash"] = hash.toBase64().toStdString();
    // Stored with the hash so that records made with another round count still verify after the
    // constant changes.
    record["Iter"] = rounds;
    QCoro::Task<> writing = writePinRecord(*scope, record);
    co_await writing;
    // Memory changes only after the write has completed; if it throws, neither the cache nor the
    // lock claims a PIN that was not stored.
    pinMemory().has.insert(*scope, true);
    pinMemory().unlocked = true;
}

QCoro::Task<bool> PinLock::verify(QString pin, Account account) {
    QCoro::Task<std::optional<QString>> finding = pinScopeOf(std::move(account));
    const std::optional<QString> scope = co_await finding;
    if (!scope) co_return false;
    PinTurn turn(*scope);
    QCoro::Task<> taking = turn.take();
    co_await taking;
    QCoro::Task<std::optional<OJson>> reading = readPinRecord(*scope);
    std::optional<OJson> record = co_await reading;
    // With no record there is nothing to compare with and nowhere to count.
    if (!record) co_return false;
    // Past the limit only the password opens the account; guessing on is not counted or tried.
    if (pinCount(*record, kPinFails) >= maxFails) co_return false;
    bool same = false;
    // Malformed input skips the costly derivation but still counts as a wrong PIN below.
    if (valid(pin)) {
        const Js r(*record);
        long long iter = r.has(QStringLiteral("Iter")) ? r.i(QStringLiteral("Iter")) : rounds;
        // The stored number must fit the int that the derivation takes; anything outside 1 to the
        // int maximum falls back to the default.
        if (iter <= 0 || iter > std::numeric_limits<int>::max()) iter = rounds;
        const QByteArray salt = QByteArray::fromBase64(r.s(QStringLiteral("Salt")).toLatin1());
        const QByteArray expected = QByteArray::fromBase64(r.s(QStringLiteral("Hash")).toLatin1());
        QCoro::Task<QByteArray> deriving = pbkdf2(pin, salt, static_cast<int>(iter));
        const QByteArray derived = co_await deriving;
        same = _same(derived, expected);
    }
    // With 4 wrong tries stored, another wrong one saves 5 and the next call stops at the limit
    // above; a right PIN removes the count.
    setPinCount(*record, kPinFails, same ? 0 : pinCount(*record, kPinFails) + 1);
    // The result is given only after the new count is stored, so a failed write surfaces as an
    // exception instead of an uncounted answer.
    QCoro::Task<> writing = writePinRecord(*scope, *record);
    co_await writing;
    if (same) pinMemory().unlocked = true;
    co_return same;
}

QCoro::Task<bool> PinLock::checkPassword(QString password, Account account) {
    QCoro::Task<std::optional<SavedCred>> finding = pinAccountOf(std::move(account));
    const std::optional<SavedCred> found = co_await finding;
    // An empty password is refused before the turn is taken and does not count as a try.
    if (!found || password.isEmpty()) co_return false;
    const QString scope = found->scope().toLower();
    PinTurn turn(scope);
    QCoro::Task<> taking = turn.take();
    co_await taking;
    QCoro::Task<std::optional<OJson>> reading = readPinRecord(scope);
    std::optional<OJson> record = co_await reading;
    // A try during its wait is neither compared nor counted.
    if (record && passwordWaitOf(*record) > 0) co_return false;
    // Compares with the password remembered on this machine, so no server is needed. Without a
    // record the comparison still decides, but nothing is counted.
    const bool same = _same(password.toUtf8(), found->password.toUtf8());
    if (record) {
        if (same) {
            // The right password also clears the wrong PINs, which makes the PIN usable again
            // after its limit.
            setPinCount(*record, kPinFails, 0);
            setPinCount(*record, kPassFails, 0);
            record->erase(kPassAt);
        } else {
            // The count and the time move together: a sixth wrong password raises the wait from 30
            // to 60 seconds, measured from now.
            setPinCount(*record, kPassFails, pinCount(*record, kPassFails) + 1);
            (*record)[kPassAt] = Clock::nowUtc().toMSecsSinceEpoch();
        }
        QCoro::Task<> writing = writePinRecord(scope, *record);
        co_await writing;
    }
    if (same) pinMemory().unlocked = true;
    co_return same;
}

QCoro::Task<> PinLock::passwordProven(SavedCred account) {
    const QString scope = account.scope().toLower();
    PinTurn turn(scope);
    QCoro::Task<> taking = turn.take();
    co_await taking;
    QCoro::Task<std::optional<OJson>> reading = readPinRecord(scope);
    std::optional<OJson> record = co_await reading;
    // Writes only when a count would change. A leftover time alone has no effect, since zero wrong
    // passwords mean no wait.
    if (record && (pinCount(*record, kPinFails) > 0 || pinCount(*record, kPassFails) > 0)) {
        setPinCount(*record, kPinFails, 0);
        setPinCount(*record, kPassFails, 0);
        record->erase(kPassAt);
        QCoro::Task<> writing = writePinRecord(scope, *record);
        co_await writing;
    }
    pinMemory().unlocked = true;
}

QCoro::Task<> PinLock::clear(Account account) {
    // Done before the first suspension, so the lock is closed even when no account is found or a
    // later step fails.
    pinMemory().unlocked = false;
    QCoro::Task<std::optional<QString>> finding = pinScopeOf(std::move(account));
    const std::optional<QString> scope = co_await finding;
    if (!scope) co_return;
    PinTurn turn(*scope);
    QCoro::Task<> taking = turn.take();
    co_await taking;
    QCoro::Task<> removing = Secrets::remove(pinSecretOf(*scope));
    co_await removing;
    QCoro::Task<Prefs*> opening = Prefs::instance();
    Prefs* prefs = co_await opening;
    // A counter left behind would be folded by migrate into a PIN set later.
    QCoro::Task<> forgetting = prefs->remove(pinFailsPrefOf(*scope));
    co_await forgetting;
    // Stores false rather than dropping the key, so hasPin answers without another read.
    pinMemory().has.insert(*scope, false);
}

QCoro::Task<> PinLock::migrate() {
    QCoro::Task<Prefs*> opening = Prefs::instance();
    Prefs* prefs = co_await opening;
    QCoro::Task<std::optional<QString>> readingLegacy = Secrets::get(kLegacyPinSecret);
    const std::optional<QString> legacy = co_await readingLegacy;
    if (legacy && !legacy->isEmpty()) {
        QCoro::Task<std::optional<SavedCred>> readingCred = Creds::get();
        const std::optional<SavedCred> current = co_await readingCred;
        if (current) {
            const QString scope = current->scope().toLower();
            QCoro::Task<std::optional<QString>> readingOwn = Secrets::get(pinSecretOf(scope));
            const std::optional<QString> own = co_await readingOwn;
            // An account that already has its own record keeps it; the legacy one is then only
            // removed.
            if (!own || own->isEmpty()) {
                QString moved = *legacy;
                const std::optional<QString> legacyFails = prefs->getString(kLegacyPinFailsPref);
                if (legacyFails) {
                    try {
                        OJson record = OJson::parse(legacy->toStdString());
                        if (record.is_object()) {
                            // Text that is not a number converts to 0, which leaves the record
                            // without a count.
                            setPinCount(record, kPinFails, legacyFails->toInt());
                            moved = QString::fromStdString(record.dump());
                        }
                    } catch (const std::exception&) {
                        // An unreadable record is copied as it is; it verifies nothing either way.
                    }
                }
                // Copy first, remove after: if the run stops in between, the legacy secret is
                // still there and the next run finds the copy and goes on to the removal.
                QCoro::Task<> copying = Secrets::set(pinSecretOf(scope), moved);
                co_await copying;
            }
        }
        QCoro::Task<> dropping = Secrets::remove(kLegacyPinSecret);
        co_await dropping;
        QCoro::Task<> droppingFails = prefs->remove(kLegacyPinFailsPref);
        co_await droppingFails;
        // An account may have been cached as having no PIN before its record was moved.
        pinMemory().has.clear();
    }
    // Counters of the per-account preferences move into the protected records once.
    QCoro::Task<QList<SavedCred>> listing = Accounts::all();
    const QList<SavedCred> accounts = co_await listing;
    for (const SavedCred& account : accounts) {
        const QString scope = account.scope().toLower();
        const QString pref = pinFailsPrefOf(scope);
        const std::optional<QString> count = prefs->getString(pref);
        if (!count) continue;
        QCoro::Task<std::optional<OJson>> reading = readPinRecord(scope);
        std::optional<OJson> record = co_await reading;
        if (record) {
            // The larger count wins, so 2 in the record and 4 in the preference give 4. Adding
            // them would count tries twice if a run stopped before the preference was removed.
            setPinCount(*record, kPinFails, std::max(pinCount(*record, kPinFails), count->toInt()));
            QCoro::Task<> writing = writePinRecord(scope, *record);
            co_await writing;
        }
        // Removed even when the account has no record, since there is then no PIN for the count to
        // belong to.
        QCoro::Task<> forgetting = prefs->remove(pref);
        co_await forgetting;
    }
}

bool PinLock::unlocked() {
    return pinMemory().unlocked;
}

void PinLock::setUnlocked(bool on) {
    pinMemory().unlocked = on;
}

void PinLock::wentToBackground() {
    pinMemory().hiddenAt = Clock::nowUtc();
}

bool PinLock::dueOnResume() {
    PinMemory& m = pinMemory();
    // The time is consumed even when the answer is false, so a second call without a new hide is
    // never due.
    const std::optional<QDateTime> hiddenAt = std::exchange(m.hiddenAt, std::nullopt);
    if (!m.unlocked || !hiddenAt) return false;
    // 59,999 ms away keeps the lock open; 60,000 ms closes it.
    const bool due = hiddenAt->msecsTo(Clock::nowUtc()) >= qint64(resumeLockSeconds) * 1000;
    if (due) m.unlocked = false;
    return due;
}

void PinLock::clearMemory() {
    // The turns are left alone, so a check still running keeps its scope and wakes its waiters as
    // usual.
    pinMemory() = PinMemory{};
}
