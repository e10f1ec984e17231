#pragma once
// The PIN lock of a shared desktop: each remembered account has its own 4-to-6-digit PIN, kept only
// as a salted PBKDF2-HMAC-SHA256 key in a protected record that also counts wrong PINs and wrong
// passwords, so the counts cannot be reset by editing preferences. After 5 wrong PINs the password
// is asked instead; after 5 wrong passwords each further password try waits, 30 seconds doubling up
// to 5 minutes, and the right password always opens the account once its wait is over (an offline
// clinic is never locked out). The checks and changes of one account run one after another.
// Holds the process-wide unlocked flag. Everything but the key derivation runs on the UI thread.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

#include "app_export.h"
#include "session/saved_cred.h"

class NUV_APP_EXPORT PinLock {
  public:
    using Account = std::optional<SavedCred>;

    static constexpr int saltBytes = 16;
    static constexpr int keyBytes = 32;
    static constexpr int rounds = 100000;
    static constexpr int maxFails = 5;
    static constexpr int resumeLockSeconds = 60;
    static constexpr int firstPasswordWait = 30;
    static constexpr int longestPasswordWait = 300;

    PinLock() = delete;

    static bool valid(const QString& pin);
    // Without an account given, the current saved credential's.
    static QCoro::Task<bool> hasPin(Account account = std::nullopt);
    static QCoro::Task<int> fails(Account account = std::nullopt);
    static QCoro::Task<bool> needsPassword(Account account = std::nullopt);
    // The seconds to wait before a password try counted after `wrongPasswords` wrong ones: none
    // below 5, then 30 doubling with each further wrong one, at most 300.
    static int passwordWaitAfter(int wrongPasswords);
    // The seconds still to wait before the account's next password try; 0 when it may be tried now.
    static QCoro::Task<int> passwordWait(Account account = std::nullopt);
    // Fails with std::invalid_argument("PIN must be 4 to 6 digits") or
    // std::logic_error("no account for the PIN").
    static QCoro::Task<> set(QString pin, Account account = std::nullopt);
    // Counts each wrong PIN, also of calls made at once: they run one after another.
    static QCoro::Task<bool> verify(QString pin, Account account = std::nullopt);
    // False without comparing or counting while the account's password wait runs.
    static QCoro::Task<bool> checkPassword(QString password, Account account = std::nullopt);
    static QCoro::Task<> clear(Account account = std::nullopt);
    // The server accepted the account's password: both counts start again and the lock is open.
    static QCoro::Task<> passwordProven(SavedCred account);
    // Moves the device-wide record of older versions to the current account, and folds counters
    // kept in preferences into the records.
    static QCoro::Task<> migrate();

    static bool unlocked();
    static void setUnlocked(bool on);
    static void wentToBackground();
    static bool dueOnResume();

    // The account id: 16 lower-case hex digits of the SHA-256 of the lower-cased scope.
    static QString _id(const QString& scope);
    // The derivation off the UI thread: the system's, else the built-in one; same bytes.
    static QCoro::Task<QByteArray> pbkdf2(QString pin, QByteArray salt, int rounds);
    // PBKDF2-HMAC-SHA256, first block only (32 bytes), with the pad states computed once.
    static QByteArray pbkdf2Fast(const QString& pin, const QByteArray& salt, int rounds);
    // The system's derivation; throws when it is unavailable or fails.
    static QByteArray _bcrypt(const QString& pin, const QByteArray& salt, int rounds);
    // Constant-time comparison; unequal lengths are unequal.
    static bool _same(const QByteArray& a, const QByteArray& b);
    // Tests: turns the system's derivation off, as on a machine without it.
    static void setSystemDerivation(bool on);
    // Tests: forgets the cache, the flag and the background time.
    static void clearMemory();
};
