/*
 * Keeps one preferences object for the whole process over an INI file. `instance` checks and opens
 * the file and stores the object; the getters then read through QSettings, and each setter changes
 * a value and flushes it before returning. The flush turns a failed write into PrefsError and
 * narrows the file's permissions again. The setters are coroutines in form only: nothing in them
 * suspends.
 */
#include "core/env/prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// The single owner of the open store. Resetting it destroys the Prefs, so pointers handed out
// earlier dangle after `forget`.
std::unique_ptr<Prefs>& current() {
    static std::unique_ptr<Prefs> p;
    return p;
}

// The store names the clinic's server and this device's choices: this user's only, as the data
// folder is. The store rewrites the file on each flush, so each flush checks it again.
void keepPrefsOwnerOnly(const QString& path) {
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFile::exists(path) && QFile::permissions(path) != ownerOnly) QFile::setPermissions(path, ownerOnly);
}
}  // namespace

QString Prefs::filePath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(dir).filePath(QStringLiteral("Tarvex Works/NUV Clinic.ini"));
}

void Prefs::forget() {
    current().reset();
}

Prefs* Prefs::opened() {
    return current().get();
}

Prefs::Prefs(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

QCoro::Task<Prefs*> Prefs::instance() {
    if (current()) co_return current().get();
    const QString path = filePath();
    const QFileInfo info(path);
    // A missing file is accepted and means an empty store, as on a first start. Something that
    // exists but is a folder or unreadable is refused here.
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        throw PrefsError("preferences store cannot be read: " + info.fileName().toStdString());
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError)
        throw PrefsError("preferences store cannot be read: " + info.fileName().toStdString());
    keepPrefsOwnerOnly(path);
    // Stored only once every check has passed, so a throw above leaves no half-opened instance
    // behind.
    current().reset(new Prefs(std::move(settings)));
    co_return current().get();
}

// An absent key gives nothing, which keeps it apart from a stored empty text.
std::optional<QString> Prefs::getString(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

// Accepts exactly the two words `setBool` writes. Any other text, such as "1" or "TRUE", counts as
// no value, so the caller's default applies.
std::optional<bool> Prefs::getBool(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    const QString s = v.toString();
    if (s == QLatin1String("true")) return true;
    if (s == QLatin1String("false")) return false;
    return std::nullopt;
}

bool Prefs::contains(const QString& key) const {
    return settings_->contains(key);
}

void Prefs::flush() {
    // QSettings reports no error from `setValue` or `remove`; the status read after `sync` is what
    // shows whether the file was written.
    settings_->sync();
    if (settings_->status() != QSettings::NoError) throw PrefsError("preferences store cannot be written");
    keepPrefsOwnerOnly(settings_->fileName());
}

QCoro::Task<> Prefs::setString(const QString& key, const QString& value) {
    settings_->setValue(key, value);
    flush();
    co_return;
}

QCoro::Task<> Prefs::setBool(const QString& key, bool value) {
    settings_->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    flush();
    co_return;
}

// QSettings removes the keys below this one too: removing "a" also removes "a/b".
QCoro::Task<> Prefs::remove(const QString& key) {
    settings_->remove(key);
    flush();
    co_return;
}
