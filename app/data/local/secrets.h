#pragma once
// Small protected text values (database and vault keys, saved credentials), one file each in the
// data folder: "sec-" + name + ".bin", protected for the current user with the secret's name bound
// in, so a file renamed to another secret's name or copied from another user reads as absent.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT Secrets {
  public:
    // The stored text, or none when the file is missing, foreign, damaged or not UTF-8.
    static QCoro::Task<std::optional<QString>> get(QString name);
    // Protects and writes the value, replacing an earlier file; failures reach the caller.
    static QCoro::Task<> set(QString name, QString value);
    // Deletes the file; never fails.
    static QCoro::Task<> remove(QString name);
    // The stored value when present and not empty, else a new random key (64 upper-case hex digits).
    // A file that exists but cannot be read is moved aside, never overwritten.
    static QCoro::Task<QString> getOrCreateKey(QString name);
    // The entropy bound into the secret of that name.
    static QByteArray entropy(const QString& name);
    // The secret's file path; throws std::invalid_argument for a name unfit for a file name.
    static QString pathOf(const QString& name);
};
