/*
 * Mirrors each clinic's picture list and photo files between the server, a folder on disk and
 * memory, and answers of() and photo() from memory alone. apply() takes a new list: it loads the
 * folder, installs the list, drops photos the list no longer names, reads the files that are there
 * and, if asked, downloads the rest. keepSaved() stores one new photo first and then applies the
 * list without downloading. A photo's key and file name both contain its tag, so a new tag means a
 * new photo. Reads and writes of files run on a worker, while the shared maps are changed by the
 * coroutines between waits.
 */
#include "sync/catalogues/pic_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include "core/async/on_worker.h"
#include "core/async/settled.h"
#include "core/env/app_paths.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "sync/catalogues/shared_task.h"

namespace {

// Insertion-ordered entries of one clinic; a later duplicate replaces the value in the first place.
struct PicIndex {
    // Holds each key of byKey exactly once; entries() relies on this to give every picture once
    // and in a stable order.
    QStringList order;
    QHash<QString, MedPic> byKey;

    void put(const MedPic& pic) {
        const QString key = MedPic::keyOf(pic.kind, pic.ref);
        if (!byKey.contains(key)) order.append(key);
        byKey.insert(key, pic);
    }
    QList<MedPic> entries() const {
        QList<MedPic> out;
        out.reserve(order.size());
        for (const QString& k : order) out.append(byKey.value(k));
        return out;
    }
};

// index, loading and downloading are keyed by the normalised slug. photos is one map for all
// clinics, keyed by _photoKey(), whose leading slug lets _apply() pick out one clinic's photos.
struct PicState {
    QHash<QString, PicIndex> index;
    QHash<QString, QByteArray> photos;
    QHash<QString, SharedTask<void>> loading;
    QHash<QString, SharedTask<void>> downloading;
};

PicState& picState() {
    static PicState s;
    return s;
}

// Kept apart from the state a reset forgets: an apply still running then still counts.
int& picApplying() {
    static int running = 0;
    return running;
}

const QString kPicIndexFile = QStringLiteral("index.json");

// The tag becomes part of a file name, so an empty tag or one with a slash is turned down; such an
// entry has no photo file.
bool safePicTag(const QString& tag) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return tag != QLatin1String(".") && tag != QLatin1String("..") && safe.match(tag).hasMatch();
}

// The clinic's folder under the data folder, created when missing; empty when refused or not made.
QString picDirIn(const QString& picDataDir, const QString& slugKey) {
    const QString name = PicStore::_folderName(slugKey);
    if (name.isEmpty() || picDataDir.isEmpty()) return {};
    const QString path = QDir(picDataDir).filePath(QStringLiteral("pics/") + name);
    if (!QDir().mkpath(path)) return {};
    return path;
}

bool writePicFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the previous file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// What a load found on disk.
struct PicFolderRead {
    QString dir;
    std::optional<QByteArray> index;
};

// The bytes of each existing file, by its photo key.
QHash<QString, QByteArray> readPicFiles(const QString& dir, const QList<std::pair<QString, QString>>& files) {
    QHash<QString, QByteArray> out;
    for (const auto& [photoKey, name] : files) {
        QFile f(QDir(dir).filePath(name));
        // A missing file is no error: its photo stays out of the result and later counts as one to
        // download. A file that exists but cannot be opened raises and ends the whole read.
        if (!f.exists()) continue;
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable photo file");
        out.insert(photoKey, f.readAll());
    }
    return out;
}

// The files of the entries with a photo: (photo key, file name).
QList<std::pair<QString, QString>> picFiles(const QString& slugKey, const QList<MedPic>& entries) {
    // Entries without a usable tag are left out, so they are neither read from disk nor kept by
    // the clean-up in _apply().
    QList<std::pair<QString, QString>> out;
    for (const MedPic& p : entries) {
        const QString name = PicStore::_fileOf(p);
        if (!name.isEmpty()) out.append({PicStore::_photoKey(slugKey, p), name});
    }
    return out;
}

QCoro::Task<QString> picDataDir() {
    QCoro::Task<QString> finding = AppPaths::data();
    co_return co_await finding;
}

}  // namespace

ChangeCounter& PicStore::changed() {
    static ChangeCounter counter;
    return counter;
}

// The public methods that take a slug pass it through here, so " North " and "north" reach the
// same entries.
QString PicStore::_norm(const QString& slug) {
    return slug.trimmed().toLower();
}

QString PicStore::_photoKey(const QString& slugKey, const MedPic& pic) {
    return slugKey + u'|' + MedPic::keyOf(pic.kind, pic.ref) + u'|' + pic.tag;
}

// Hashing the kind and reference gives a name of fixed length whatever characters they hold: 40
// hex digits, then for tag v2 the ending "-v2.img". The clean-up in _apply() recognises photo
// files by that suffix.
QString PicStore::_fileOf(const MedPic& pic) {
    if (!safePicTag(pic.tag)) return {};
    const QByteArray digest =
        QCryptographicHash::hash(MedPic::keyOf(pic.kind, pic.ref).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex()) + u'-' + pic.tag + QStringLiteral(".img");
}

// Expects a normalised slug, since capitals would turn into underscores too: "north clinic"
// becomes "north_clinic".
QString PicStore::_folderName(const QString& slugKey) {
    if (slugKey.isEmpty()) return QStringLiteral("_");
    // A whole name of dots would name the folder itself or its parent.
    if (slugKey == QLatin1String(".") || slugKey == QLatin1String("..")) return {};
    QString out = slugKey;
    for (QChar& c : out) {
        const bool safe =
            (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.' || c == u'-';
        if (!safe) c = u'_';
    }
    return out;
}

// Serves as the content of the index file and as the means of comparison in _apply(), where a
// changed order alone therefore counts as a difference.
QString PicStore::_encode(const QList<MedPic>& entries) {
    OJson list = OJson::array();
    for (const MedPic& p : entries) list.push_back(p.toJson());
    return QString::fromStdString(list.dump());
}

void PicStore::_reset() {
    picState() = PicState();
}

// Gives nothing both for a clinic that is not loaded yet and for a picture it does not have; it
// never starts a load.
std::optional<MedPic> PicStore::of(const QString& slug, const QString& kind, const QString& ref) {
    const auto index = picState().index.constFind(_norm(slug));
    if (index == picState().index.constEnd()) return std::nullopt;
    const auto found = index->byKey.constFind(MedPic::keyOf(kind, ref));
    if (found == index->byKey.constEnd()) return std::nullopt;
    return *found;
}

// The tag of the given entry must match the stored photo's, so an entry with a newer tag finds
// nothing until its own photo has arrived.
std::optional<QByteArray> PicStore::photo(const QString& slug, const MedPic& pic) {
    if (pic.tag.isEmpty()) return std::nullopt;
    const auto found = picState().photos.constFind(_photoKey(_norm(slug), pic));
    if (found == picState().photos.constEnd()) return std::nullopt;
    return *found;
}

void PicStore::fromSettings() {
    const MedEssentials& med = AppSession::med();
    if (AppSession::pendingReg() || AppSession::demo() || !med.ok || !med.picsSent) return;
    // Slug, list and download choice are copied out now, because the apply runs in the background
    // and the session may change meanwhile.
    const QString slug = AppSession::clinicScope();
    const QList<MedPic> pics = med.pics;
    const bool download = !AppSession::offline();
    Crash::run([slug, pics, download]() -> QCoro::Task<> { return apply(slug, pics, download); },
               QStringLiteral("PicStore.Apply"));
}

QCoro::Task<> PicStore::load(QString slug) {
    const QString key = _norm(slug);
    if (key.isEmpty()) co_return;
    if (!picState().loading.contains(key))
        picState().loading.insert(key, SharedTask<void>(SharedTask<void>::Ended::Keep));
    // Copied out of the hash, since an insert for another clinic during the wait could move its
    // entries.
    SharedTask<void> op = picState().loading.value(key);
    QCoro::Task<> loading = op.join([key]() -> QCoro::Task<> { return _load(key); });
    co_await loading;
}

QCoro::Task<> PicStore::_load(QString slugKey) {
    try {
        QCoro::Task<QString> finding = picDataDir();
        const QString data = co_await finding;
        // An index already in memory is at least as new as the file, so there is nothing to read.
        if (picState().index.contains(slugKey)) co_return;
        QCoro::Task<PicFolderRead> reading = onWorker([data, slugKey]() -> PicFolderRead {
            PicFolderRead f{picDirIn(data, slugKey), std::nullopt};
            if (f.dir.isEmpty()) return f;
            QFile file(QDir(f.dir).filePath(kPicIndexFile));
            if (file.exists() && file.open(QIODevice::ReadOnly)) f.index = file.readAll();
            return f;
        });
        const PicFolderRead found = co_await reading;
        // Without an index file nothing is installed, and of() keeps treating the clinic as
        // unknown until an apply.
        if (!found.index) co_return;
        // With exceptions turned off, broken text parses to a discarded value, which the array
        // check below turns away.
        const OJson list = OJson::parse(found.index->toStdString(), nullptr, false);
        if (!list.is_array()) co_return;
        PicIndex index;
        for (const OJson& e : list) {
            if (!e.is_object()) continue;
            const MedPic pic = MedPic::fromJs(Js(e));
            if (pic.ref.isEmpty()) continue;
            index.put(pic);
        }
        // An apply that came during the read holds the newer list.
        if (picState().index.contains(slugKey)) co_return;
        // Installed before the photos are read, so an unreadable photo file costs the photos but
        // not the entries.
        picState().index.insert(slugKey, index);
        const QString dir = found.dir;
        const QList<std::pair<QString, QString>> files = picFiles(slugKey, index.entries());
        QCoro::Task<QHash<QString, QByteArray>> loadingPhotos =
            onWorker([dir, files] { return readPicFiles(dir, files); });
        const QHash<QString, QByteArray> photos = co_await loadingPhotos;
        for (auto it = photos.begin(); it != photos.end(); ++it)
            picState().photos.insert(it.key(), it.value());
        changed().raise();
    } catch (...) {
        // A damaged folder leaves the clinic without photos; its icons still show.
    }
}

QCoro::Task<> PicStore::apply(QString slug, QList<MedPic> entries, bool download) {
    const QString key = _norm(slug);
    if (key.isEmpty()) co_return;
    ++picApplying();
    // settle() turns a failure into a value, so the count below goes down whether or not the apply
    // succeeded.
    QCoro::Task<Settled<>> applying = settle(_apply(key, std::move(entries), download));
    co_await applying;  // every failure here is silent: the next apply tries again
    --picApplying();
}

int PicStore::_applying() {
    return picApplying();
}

QCoro::Task<> PicStore::_apply(QString slugKey, QList<MedPic> entries, bool download) {
    // The old list must be in memory before the comparison; otherwise it would look empty, and an
    // unchanged index would be written and announced again.
    QCoro::Task<> loading = load(slugKey);
    co_await loading;

    PicIndex index;
    for (const MedPic& p : entries) index.put(p);
    // Taken back out of the index rather than from the argument, so duplicates are merged before
    // the texts are compared.
    const QList<MedPic> fresh = index.entries();
    const QString oldText = _encode(picState().index.value(slugKey).entries());
    const QString newText = _encode(fresh);
    const bool differs = oldText != newText;
    // In place before the next wait, so of() answers from the new list while the file work goes
    // on.
    picState().index.insert(slugKey, index);

    const QList<std::pair<QString, QString>> files = picFiles(slugKey, fresh);
    QSet<QString> keepKeys;
    QSet<QString> keepNames;
    for (const auto& [photoKey, name] : files) {
        keepKeys.insert(photoKey);
        keepNames.insert(name);
    }
    // The bar ends the slug: "north|" does not match a photo of "north2".
    const QString prefix = slugKey + u'|';
    for (auto it = picState().photos.begin(); it != picState().photos.end();) {
        if (it.key().startsWith(prefix) && !keepKeys.contains(it.key())) {
            // erase() gives the next position, which is why only the other branch advances.
            it = picState().photos.erase(it);
        } else {
            ++it;
        }
    }
    QList<std::pair<QString, QString>> toRead;
    for (const auto& f : files) {
        // Photos already in memory are not read again; the rest are looked for on disk before any
        // download.
        if (!picState().photos.contains(f.first)) toRead.append(f);
    }

    QCoro::Task<QString> finding = picDataDir();
    const QString data = co_await finding;
    QCoro::Task<QHash<QString, QByteArray>> mirroring =
        onWorker([data, slugKey, differs, newText, keepNames, toRead] {
            const QString dir = picDirIn(data, slugKey);
            if (dir.isEmpty()) return QHash<QString, QByteArray>{};
            // Written before files are deleted: if this fails, the exception leaves the photos of
            // the old index on disk.
            if (differs && !writePicFile(QDir(dir).filePath(kPicIndexFile), newText.toUtf8()))
                throw std::runtime_error("index.json not written");
            for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files)) {
                // When a tag goes from v1 to v2, only the v2 name is in keepNames and the v1 file
                // is deleted. The suffix check spares index.json.
                if (f.fileName().endsWith(QLatin1String(".img")) && !keepNames.contains(f.fileName()))
                    QFile::remove(f.filePath());
            }
            return readPicFiles(dir, toRead);
        });
    const QHash<QString, QByteArray> read = co_await mirroring;
    for (auto it = read.begin(); it != read.end(); ++it) picState().photos.insert(it.key(), it.value());
    if (differs) changed().raise();

    if (!download) co_return;
    if (!picState().downloading.contains(slugKey)) picState().downloading.insert(slugKey, SharedTask<void>());
    SharedTask<void> op = picState().downloading.value(slugKey);
    QCoro::Task<> downloading = op.join([slugKey]() -> QCoro::Task<> { return _download(slugKey); });
    co_await downloading;
}

QCoro::Task<> PicStore::_download(QString slugKey) {
    QList<MedPic> missing;
    // After _apply() has read the folder, a photo absent from memory is absent from disk too, or
    // its list entry has just got a new tag.
    for (const MedPic& p : picState().index.value(slugKey).entries()) {
        if (!_fileOf(p).isEmpty() && !picState().photos.contains(_photoKey(slugKey, p))) missing.append(p);
    }
    if (missing.isEmpty()) co_return;
    QCoro::Task<QString> finding = picDataDir();
    const QString dir = picDirIn(co_await finding, slugKey);
    if (dir.isEmpty()) co_return;

    // With 5 photos missing and a batch of 2, at takes 0, 2 and 4, and mid() gives a single entry
    // the last time.
    for (qsizetype at = 0; at < missing.size(); at += batch) {
        QStringList keys;
        for (const MedPic& p : missing.mid(at, batch)) keys.append(MedPic::keyOf(p.kind, p.ref));
        QCoro::Task<Js> asking =
            ApiClient::postForm(QStringLiteral("Med/Pics"), {{QStringLiteral("keys"), keys.join(u'\n')}});
        const Js reply = co_await asking;
        // A refusal ends the download; photos from earlier batches are already stored and stay.
        if (!reply.b(QStringLiteral("ok"))) co_return;

        int stored = 0;
        for (const Js& item : reply.list(QStringLiteral("pics"))) {
            const QString key = MedPic::keyOf(item.s(QStringLiteral("kind")), item.s(QStringLiteral("ref")));
            const auto entry = picState().index.value(slugKey).byKey.constFind(key);
            if (entry == picState().index.value(slugKey).byKey.constEnd()) continue;
            const MedPic pic = *entry;
            // The list may have changed during the request, so a photo counts only if its tag is
            // the one the current entry names.
            if (item.s(QStringLiteral("tag")) != pic.tag || _fileOf(pic).isEmpty()) continue;
            // Decoding stops at an illegal character; by default Qt would skip it and give damaged
            // bytes.
            const auto decoded = QByteArray::fromBase64Encoding(item.s(QStringLiteral("photo")).toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.isEmpty()) continue;
            const QString path = QDir(dir).filePath(_fileOf(pic));
            const QByteArray bytes = decoded.decoded;
            QCoro::Task<bool> writing = onWorker([path, bytes] { return writePicFile(path, bytes); });
            // A failed write ends the whole download, and apply() absorbs the exception. Memory
            // takes a photo only after the disk has it.
            if (!co_await writing) throw std::runtime_error("photo file not written");
            picState().photos.insert(_photoKey(slugKey, pic), bytes);
            ++stored;
        }
        // Listeners are told once per batch instead of once per photo, and not at all when nothing
        // was stored.
        if (stored > 0) changed().raise();
    }
}

QCoro::Task<> PicStore::keepSaved(QString slug, QString kind, QString ref, QList<MedPic> entries,
                                  std::optional<QByteArray> bytes) {
    const QString slugKey = _norm(slug);
    const QString key = MedPic::keyOf(kind, ref);
    // Points into entries, which lives in this coroutine's frame and is not changed, so it stays
    // valid across the waits.
    const MedPic* entry = nullptr;
    for (const MedPic& p : entries) {
        if (MedPic::keyOf(p.kind, p.ref) == key) {
            entry = &p;
            break;
        }
    }
    // The photo's file name depends on its tag in the new list, so without a matching entry or a
    // usable tag the bytes are dropped and only the list is applied.
    if (bytes && entry && !_fileOf(*entry).isEmpty() && !slugKey.isEmpty()) {
        const QString name = _fileOf(*entry);
        const QString photoKey = _photoKey(slugKey, *entry);
        try {
            QCoro::Task<QString> finding = picDataDir();
            const QString data = co_await finding;
            const QByteArray b = *bytes;
            // Written before apply(), which then finds the photo in memory, keeps its file and has
            // no need to read it.
            QCoro::Task<bool> writing = onWorker([data, slugKey, name, b] {
                const QString dir = picDirIn(data, slugKey);
                return !dir.isEmpty() && writePicFile(QDir(dir).filePath(name), b);
            });
            if (co_await writing) picState().photos.insert(photoKey, b);
        } catch (...) {
            // The photo comes again with the next download.
        }
    }
    QCoro::Task<> applying = apply(slug, entries, false);
    co_await applying;
    // apply() announces only a changed list; this also covers new bytes for an entry whose text
    // stayed the same.
    changed().raise();
}
