#pragma once
// Protection of small secrets for the current user, in the manner of the Windows data protection
// API: an opaque blob comes out, and only the same user (the same master key) with the same entropy
// gets the bytes back. The master key lives outside the application's data folder, in the user's
// private configuration folder, so a copied data folder alone does not reveal its secrets.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

class ProtectedData {
  public:
    // Throws std::runtime_error("CryptProtectData failed") when no master key can be had.
    static QByteArray protect(const QByteArray& data, const QByteArray& entropy);
    // Throws std::runtime_error("CryptUnprotectData failed") for a damaged or foreign blob.
    static QByteArray unprotect(const QByteArray& blob, const QByteArray& entropy);
    // The master key file of the current user (its folder follows the user's configuration home).
    static QString masterKeyPath();
    // What happened to the master key file since the last call (a damaged file set aside), worded for
    // the log; any thread.
    static QStringList takeNotices();
};

}  // namespace platform
