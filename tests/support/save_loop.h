#pragma once
// What the save loop program and the test that kills it agree on.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace save_loop {

inline constexpr const char* scope = "clinic-a:omar";

// An attachment's bytes follow from its patient, so the test can tell whole bytes from damaged ones.
inline QByteArray bytesOf(const QString& patientId) {
    QByteArray out;
    const QByteArray seed = patientId.toLatin1();
    for (int i = 0; i < 64; ++i)
        out += QCryptographicHash::hash(seed + QByteArray::number(i), QCryptographicHash::Sha256);
    return out;
}

}  // namespace save_loop
