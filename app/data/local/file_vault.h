#pragma once
// The encrypted attachment files: one file per attachment, named by its id, in "att" ("att-demo"
// in the demo): nonce (12) + GCM tag (16) + ciphertext under the vault key. Also the plain copies
// handed to the system viewer, which only their user can read and which do not outlive the program.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT FileVault {
  public:
    // Encrypts on a background worker and writes through "<file>.tmp" and a rename.
    // Throws std::invalid_argument for an id that is not a version-4 UUID.
    static QCoro::Task<> save(QString id, QByteArray bytes);
    // The decrypted bytes; none for a missing, short, damaged or foreign file, or an unfit id.
    static QCoro::Task<std::optional<QByteArray>> read(QString id);
    // The vault file of a canonical id; throws std::invalid_argument for any other text.
    static QString pathOf(const QString& id);
    // Writes a plain copy under a generated name in the folder of opened files and returns its path.
    static QCoro::Task<QString> tempPlain(QByteArray bytes);
    // Deletes the folder of opened files; never fails. Also run when the program quits.
    static void cleanOpenTemp();
    static QString sha256Hex(const QByteArray& bytes);
    // The id in its one canonical form (lower case), or none when it is not a version-4 UUID text.
    static std::optional<QString> canonicalId(const QString& id);
    // The vault folder for the current demo state.
    static QString dir();
    // Forgets the cached key (tests that switch data folders).
    static void forgetKey();
};
