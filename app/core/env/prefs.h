#pragma once
// The device's preferences store: key-value settings in an INI file of the user's config folder.
#include <QCoro/QCoroTask>
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app_export.h"

class NUV_APP_EXPORT PrefsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class NUV_APP_EXPORT Prefs {
  public:
    // Opens the store once per process; fails with PrefsError when the store cannot be read.
    // A failed open is not kept, so the next call tries again.
    static QCoro::Task<Prefs*> instance();
    // The path of the store's file.
    static QString filePath();
    // Drops the open instance, so that the next call opens the file again (tests, retried starts).
    static void forget();
    // The instance open now (opened by instance() and not dropped since), else null. Callers that keep
    // the store across a wait ask again instead of keeping the pointer.
    static Prefs* opened();

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    bool contains(const QString& key) const;
    // Writes and flushes; fails with PrefsError when the file cannot be written.
    QCoro::Task<> setString(const QString& key, const QString& value);
    QCoro::Task<> setBool(const QString& key, bool value);
    QCoro::Task<> remove(const QString& key);

  private:
    explicit Prefs(std::unique_ptr<QSettings> settings);
    void flush();
    std::unique_ptr<QSettings> settings_;
};
