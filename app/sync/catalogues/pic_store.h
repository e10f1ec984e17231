#pragma once
// The clinic pictures on this device: per clinic slug, the index of picture entries (icon, colour,
// photo tag) and the photo bytes, mirrored into "pics/<clinic>/" of the data folder ("index.json"
// and one ".img" file per photo), so avatars show offline and before anyone signs in. Missing photos
// are fetched in batches of 10. Every failure is silent. UI thread; disk work on a worker.
//
// Folder and file names come from server values: a clinic folder of "." or "..", and a photo tag
// outside letters, digits, "_", "." and "-", are refused (the entry keeps its icon, without photo).
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"
#include "sync/catalogues/change_counter.h"

class NUV_APP_EXPORT PicStore {
  public:
    static constexpr int batch = 10;

    // Raised when an index or a photo changes.
    static ChangeCounter& changed();

    // After the essentials were loaded: applies their pictures to the session's clinic, downloading
    // only while online. Not awaited.
    static void fromSettings();
    // Reads the slug's index and photos from disk, once per slug for the whole run.
    static QCoro::Task<> load(QString slug);
    // Makes the entries the slug's index, on disk and in memory, deletes photo files no entry names,
    // and with `download` fetches the photos that are missing.
    static QCoro::Task<> apply(QString slug, QList<MedPic> entries, bool download);

    // The loaded entry of the item, or none.
    static std::optional<MedPic> of(const QString& slug, const QString& kind, const QString& ref);
    // The entry's photo bytes when loaded; none for an entry without tag.
    static std::optional<QByteArray> photo(const QString& slug, const MedPic& pic);
    // A picture just saved on the server from this device: keeps the new bytes under the item's
    // entry of the returned list (when it has a tag), applies the list without downloading, and
    // raises `changed`.
    static QCoro::Task<> keepSaved(QString slug, QString kind, QString ref, QList<MedPic> entries,
                                   std::optional<QByteArray> bytes);

    // Trimmed and lower-cased.
    static QString _norm(const QString& slug);
    // Slug key | entry key | tag.
    static QString _photoKey(const QString& slugKey, const MedPic& pic);
    // Hex SHA-1 of the entry key, "-", the tag and ".img"; empty for an entry without a safe tag.
    static QString _fileOf(const MedPic& pic);
    // The clinic folder's name: the slug key with characters outside a-z, 0-9, "_", "." and "-" as
    // "_", "_" for an empty key; empty (refused) for "." and "..".
    static QString _folderName(const QString& slugKey);
    // The entries as "index.json" holds them.
    static QString _encode(const QList<MedPic>& entries);
    // Forgets every index, photo and operation (tests).
    static void _reset();
    // How many applies run now, detached ones included (tests wait for none before the next test's
    // folders and state).
    static int _applying();

  private:
    static QCoro::Task<> _load(QString slugKey);
    static QCoro::Task<> _apply(QString slugKey, QList<MedPic> entries, bool download);
    static QCoro::Task<> _download(QString slugKey);
};
