/*
 * Runs PicStore, which keeps for each clinic a list of picture entries in index.json and the
 * photos in files beside it. apply() takes a clinic's new list, removes photo files that no longer
 * belong to an entry and, when its last argument is true, asks the server for the missing photos
 * in batches. The scripted server records each batch and can be told to refuse one or to answer
 * with another tag or photo. Tests then compare the store's answers, the files on disk and the
 * count of change notices.
 */
#include "sync/catalogues/catalogue_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <mutex>

#include "core/env/app_paths.h"

using testing_support::run;

namespace {

// The ref is lower-cased here, so "Omar" and "omar" give the same entry. The colour is the same
// for all entries and appears in the index as the decimal number 4281558681.
MedPic picEntry(const QString& kind, const QString& ref, const QString& tag, const QString& icon = "person") {
    return MedPic{kind, ref.toLower(), icon, 0xFF336699, tag};
}

QList<MedPic> userPics(int count, const QString& tag) {
    QList<MedPic> out;
    for (int i = 0; i < count; ++i) out.append(picEntry("user", QStringLiteral("u%1").arg(i), tag));
    return out;
}

// The tag is part of the bytes, as in "photo of user:u7 t1", so a photo kept for the wrong tag or
// person would not compare equal.
QByteArray photoBytesOf(const MedPic& p) {
    return ("photo of " + p.kind + ":" + p.ref + " " + p.tag).toUtf8();
}

class PicStoreTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Answers each asked key with its photo under the tag the test chose for it.
        server.handle("Med/Pics", [this](const ClinicRequest& r) {
            std::lock_guard lock(mutex);
            const QStringList keys = r.field("keys").value_or(QString()).split(u'\n');
            // Recorded before the refusal check, so a refused batch counts as asked too.
            batches.append(keys);
            // The batch just added is counted, so numbering starts at 1: a value of 2 refuses the
            // second request, and 0 never matches.
            if (refuseBatch == batches.size()) return ClinicReply::refuse(QString("no"));
            OJson list = OJson::array();
            for (const QString& k : keys) {
                const QString kind = k.section(u':', 0, 0);
                // Takes everything after the first colon, so a ref that contains a colon stays
                // whole.
                const QString ref = k.section(u':', 1);
                const MedPic p = picEntry(kind, ref, tagFor.value(k, "t1"));
                // The ref goes back in upper case, so the store has to match it to its entry
                // without regard to case. A value in photoFor is sent as it stands, not encoded,
                // which lets a test send text that is not base64.
                list.push_back({{"kind", kind.toStdString()},
                                {"ref", ref.toUpper().toStdString()},
                                {"tag", p.tag.toStdString()},
                                {"photo", photoFor.value(k, photoBytesOf(p).toBase64()).toStdString()}});
            }
            return ClinicReply::ok({{"pics", list}});
        });
    }

    QString folder(const QString& name) const { return QDir(AppPaths::dataNow()).filePath("pics/" + name); }
    QStringList files(const QString& name) const {
        return QDir(folder(name)).entryList(QDir::Files, QDir::Name);
    }
    // Works out the expected file name apart from the store: the SHA-1 of the key in hex, then the
    // tag. Since the tag is in the name, a new photo never shares a file with the old one.
    static QString fileOf(const MedPic& p) {
        return QString::fromLatin1(
                   QCryptographicHash::hash(MedPic::keyOf(p.kind, p.ref).toUtf8(), QCryptographicHash::Sha1)
                       .toHex()) +
               "-" + p.tag + ".img";
    }
    QList<QStringList> asked() {
        // The server's handler and the test both use batches, so a copy is handed out under the
        // lock.
        std::lock_guard lock(mutex);
        return batches;
    }

    std::mutex mutex;
    QList<QStringList> batches;
    int refuseBatch = 0;
    // Both maps are keyed as the request names a picture, for example "user:u1". A key without an
    // entry gets the tag "t1" and the photo made from its own data.
    QHash<QString, QString> tagFor;
    QHash<QString, QByteArray> photoFor;
};

TEST_F(PicStoreTest, ApplyingTheSameListTwiceWritesTheIndexOnceAndRaisesOnce) {
    const QList<MedPic> list{picEntry("user", "Omar", ""), picEntry("srv", "5", "", "labs")};
    const int before = PicStore::changed().value();
    run(PicStore::apply("clinic-a", list, false));
    const QString index = folder("clinic-a") + "/index.json";
    QFile f(index);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), PicStore::_encode(list).toUtf8());
    f.close();
    EXPECT_EQ(PicStore::changed().value(), before + 1);  // no folder yet: the load found nothing
    // The file is removed by hand as a probe: if the second apply() wrote the unchanged list
    // again, the index would be back.
    ASSERT_TRUE(QFile::remove(index));
    run(PicStore::apply("clinic-a", list, false));
    EXPECT_FALSE(QFile::exists(index));
    EXPECT_EQ(PicStore::changed().value(), before + 1);
    EXPECT_EQ(PicStore::_encode(list),
              R"([{"kind":"user","ref":"omar","icon":"person","color":4281558681,"tag":""},)"
              R"({"kind":"srv","ref":"5","icon":"labs","color":4281558681,"tag":""}])");
}

TEST_F(PicStoreTest, MissingPhotosAreFetchedInBatchesOfTenAndStopAtARefusal) {
    run(PicStore::apply("clinic-a", userPics(23, "t1"), true));
    QList<QStringList> b = asked();
    // 23 photos make batches of 10, 10 and 3, asked in the order of the list.
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[0].size(), 10);
    EXPECT_EQ(b[1].size(), 10);
    EXPECT_EQ(b[2].size(), 3);
    EXPECT_EQ(b[0].first(), "user:u0");
    EXPECT_EQ(files("clinic-a").size(), 24);  // 23 photos and the index
    const MedPic u7 = picEntry("user", "u7", "t1");
    EXPECT_EQ(PicStore::photo("clinic-a", u7), photoBytesOf(u7));

    // Another clinic, whose server refuses the second batch.
    batches.clear();
    refuseBatch = 2;
    run(PicStore::apply("clinic-b", userPics(23, "t1"), true));
    // The refused second batch ends the download, so the third is never sent. The ten photos of
    // the first batch are kept.
    EXPECT_EQ(asked().size(), 2);
    int have = 0;
    for (const MedPic& p : userPics(23, "t1")) have += PicStore::photo("clinic-b", p) ? 1 : 0;
    EXPECT_EQ(have, 10);

    // The next apply asks again only for the 13 still missing.
    batches.clear();
    refuseBatch = 0;
    run(PicStore::apply("clinic-b", userPics(23, "t1"), true));
    b = asked();
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[0].size() + b[1].size(), 13);
    EXPECT_EQ(b[0].first(), "user:u10");
}

TEST_F(PicStoreTest, RepliesWithAnotherTagOrNoUsablePhotoStoreNothing) {
    // Each of these spoils one photo in its own way: a tag other than the entry's, no data, and
    // data that cannot be decoded. u0 and u4 come in the same reply and must still be stored.
    tagFor.insert("user:u1", "t0");
    photoFor.insert("user:u2", "");
    photoFor.insert("user:u3", "@@not base64@@");
    run(PicStore::apply("clinic-a", userPics(5, "t1"), true));
    for (int i = 0; i < 5; ++i) {
        const MedPic p = picEntry("user", QStringLiteral("u%1").arg(i), "t1");
        EXPECT_EQ(PicStore::photo("clinic-a", p).has_value(), i == 0 || i == 4) << i;
        EXPECT_EQ(QFile::exists(folder("clinic-a") + "/" + fileOf(p)), i == 0 || i == 4) << i;
    }
}

TEST_F(PicStoreTest, ANewTagGetsANewFileAndTheOldOneGoes) {
    const MedPic v1 = picEntry("user", "omar", "t1");
    run(PicStore::apply("clinic-a", {v1}, true));
    ASSERT_TRUE(PicStore::photo("clinic-a", v1));
    // The server has to answer with the new tag as well, or its photo would be dropped as not
    // belonging to the entry.
    tagFor.insert("user:omar", "t2");
    const MedPic v2 = picEntry("user", "omar", "t2");
    const int before = PicStore::changed().value();
    run(PicStore::apply("clinic-a", {v2}, true));
    // files() sorts by name. Photo names begin with a hex digit, at most "f", so they come before
    // "index.json".
    EXPECT_EQ(files("clinic-a"), QStringList({fileOf(v2), "index.json"}));
    // The entry passed in decides which photo is meant. The person is the same, but no file is
    // left for tag "t1".
    EXPECT_FALSE(PicStore::photo("clinic-a", v1));
    EXPECT_EQ(PicStore::photo("clinic-a", v2), photoBytesOf(v2));
    EXPECT_EQ(PicStore::changed().value(), before + 2);  // the new index and the new photo
}

TEST_F(PicStoreTest, WithoutDownloadOnlyPhotosOnDiskShowAndOtherFilesStay) {
    const MedPic onDisk = picEntry("user", "omar", "t1");
    const MedPic missing = picEntry("user", "sara", "t1");
    QDir().mkpath(folder("clinic-a"));
    QFile f(folder("clinic-a") + "/" + fileOf(onDisk));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes differ from what the server would send, so reading them back shows that the file
    // on disk was used and not replaced.
    f.write("kept bytes");
    f.close();
    QFile other(folder("clinic-a") + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // This name has the photo ending but belongs to no entry, so apply() clears it away. notes.txt
    // lacks that ending and is left alone.
    QFile stale(folder("clinic-a") + "/stale-1.img");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    run(PicStore::apply("clinic-a", {onDisk, missing}, false));
    EXPECT_EQ(PicStore::photo("clinic-a", onDisk), QByteArray("kept bytes"));
    EXPECT_FALSE(PicStore::photo("clinic-a", missing));
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_TRUE(QFile::exists(folder("clinic-a") + "/notes.txt"));
    EXPECT_FALSE(QFile::exists(folder("clinic-a") + "/stale-1.img"));
    // An entry without a photo on disk is still known, so its icon can be shown.
    ASSERT_TRUE(PicStore::of("clinic-a", "user", "sara"));
    EXPECT_EQ(PicStore::of("clinic-a", "user", "sara")->icon, "person");
}

TEST_F(PicStoreTest, SlugsAreTrimmedAndLowerCasedAndTheirFolderNamesMadeSafe) {
    run(PicStore::apply("  Clinic-A ", {picEntry("user", "Omar", "")}, false));
    EXPECT_TRUE(QFile::exists(folder("clinic-a") + "/index.json"));
    // Lookups tidy both the slug and the ref, so a caller may pass them as typed.
    ASSERT_TRUE(PicStore::of("CLINIC-a", "user", " OMAR "));

    struct Case {
        const char* slug;
        const char* folder;
    };
    // Each character that is not allowed becomes one underscore, so the five Arabic letters give
    // five. An empty slug gives "_", while "." and ".." give an empty name, which stands for no
    // folder at all. "..x" is an ordinary name and stays.
    const Case cases[] = {{"Al Noor/2", "al_noor_2"}, {"", "_"}, {"..x", "..x"}, {"a\\b", "a_b"},
                          {"عيادة", "_____"},         {".", ""}, {"..", ""}};
    for (const Case& c : cases) EXPECT_EQ(PicStore::_folderName(PicStore::_norm(c.slug)), c.folder) << c.slug;
}

TEST_F(PicStoreTest, ServerValuesNeverReachOutsideThePicturesFolder) {
    // A clinic named "..": its index is kept in memory, nothing is written beside "pics".
    run(PicStore::apply("..", {picEntry("user", "omar", "")}, false));
    EXPECT_TRUE(PicStore::of("..", "user", "omar"));
    // ".." taken as a folder would put the index in the data folder, and an empty folder name
    // would put it directly in "pics", so both places are checked.
    EXPECT_FALSE(QFile::exists(QDir(AppPaths::dataNow()).filePath("index.json")));
    EXPECT_FALSE(QFile::exists(QDir(AppPaths::dataNow()).filePath("pics/index.json")));

    // A photo tag that would name a path: the entry keeps its icon, no file, nothing asked.
    const MedPic evil = picEntry("user", "omar", "../../../escape");
    // The server would answer with this very tag, so a mismatch of tags cannot be the reason that
    // nothing is stored.
    tagFor.insert("user:omar", evil.tag);
    run(PicStore::apply("clinic-a", {evil}, true));
    EXPECT_TRUE(asked().isEmpty());
    // An empty name means that the tag cannot be part of a file name. Dots are accepted within a
    // tag such as "v2.1_a-B", but ".." alone is not.
    EXPECT_EQ(PicStore::_fileOf(evil), "");
    EXPECT_EQ(PicStore::_fileOf(picEntry("user", "omar", "..")), "");
    EXPECT_FALSE(PicStore::_fileOf(picEntry("user", "omar", "v2.1_a-B")).isEmpty());
    // Here the bytes come from the caller and not from a download, so the tag has to be checked on
    // this path too.
    run(PicStore::keepSaved("clinic-a", "user", "omar", {evil}, QByteArray("bytes")));
    EXPECT_FALSE(PicStore::photo("clinic-a", evil));
    QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) EXPECT_FALSE(it.next().contains("escape"));
}

TEST_F(PicStoreTest, AFreshRunReadsTheIndexAndPhotosFromDisk) {
    const MedPic p = picEntry("user", "omar", "t1");
    run(PicStore::apply("clinic-a", {p, picEntry("dept", "lab", "", "labs")}, true));
    PicStore::_reset();
    // After the reset the files are still on disk, but of() answers from memory only, so nothing
    // is found until load() has run.
    EXPECT_FALSE(PicStore::of("clinic-a", "user", "omar"));
    const int before = PicStore::changed().value();
    run(PicStore::load("clinic-a"));
    EXPECT_EQ(PicStore::changed().value(), before + 1);
    EXPECT_EQ(PicStore::photo("clinic-a", p), photoBytesOf(p));
    EXPECT_EQ(PicStore::of("clinic-a", "dept", "LAB")->icon, "labs");
    run(PicStore::load("clinic-a"));  // once per run
    EXPECT_EQ(PicStore::changed().value(), before + 1);
}

TEST_F(PicStoreTest, AMalformedIndexLeavesTheClinicWithoutEntries) {
    QDir().mkpath(folder("clinic-a"));
    QFile f(folder("clinic-a") + "/index.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON, but an object where a list of entries is expected. load() has to end normally,
    // and the lookup with an empty ref shows that the object was not taken as an entry without a
    // ref.
    f.write(R"({"kind":"user"})");
    f.close();
    run(PicStore::load("clinic-a"));
    EXPECT_FALSE(PicStore::of("clinic-a", "user", ""));
    run(PicStore::load(""));  // an empty slug has nothing to load
}

TEST_F(PicStoreTest, PhotoOfAnEntryWithoutTagIsNone) {
    const MedPic tagged = picEntry("user", "omar", "t1");
    run(PicStore::apply("clinic-a", {tagged}, true));
    ASSERT_TRUE(PicStore::photo("clinic-a", tagged));
    // The file for "t1" is still on disk at this point. An entry with an empty tag has no photo
    // and must not fall back to it.
    EXPECT_FALSE(PicStore::photo("clinic-a", picEntry("user", "omar", "")));
    EXPECT_TRUE(PicStore::photo(" CLINIC-A ", tagged));
}

TEST_F(PicStoreTest, KeepingASavedPicture) {
    const MedPic old = picEntry("user", "omar", "t1");
    run(PicStore::apply("clinic-a", {old}, true));
    const MedPic fresh = picEntry("user", "omar", "t2");
    int before = PicStore::changed().value();
    // The bytes are stored under the tag that the new list gives this person, "t2", with "OMAR"
    // matched to "omar". Applying the list then removes the "t1" file.
    run(PicStore::keepSaved("Clinic-A", "user", "OMAR", {fresh, picEntry("srv", "1", "")},
                            QByteArray("new photo")));
    EXPECT_EQ(PicStore::photo("clinic-a", fresh), QByteArray("new photo"));
    EXPECT_FALSE(PicStore::photo("clinic-a", old));
    EXPECT_EQ(files("clinic-a"), QStringList({fileOf(fresh), "index.json"}));
    EXPECT_GT(PicStore::changed().value(), before);
    EXPECT_EQ(asked().size(), 1);  // nothing downloaded for the save

    // A photo with an entry whose tag is empty writes no file and only applies the list.
    run(PicStore::keepSaved("clinic-a", "user", "omar", {picEntry("user", "omar", "")},
                            QByteArray("ignored")));
    EXPECT_EQ(files("clinic-a"), QStringList({"index.json"}));

    // Removing the photo: the list alone, and the notice is raised even when nothing else changed.
    run(PicStore::apply("clinic-a", {fresh}, false));
    before = PicStore::changed().value();
    run(PicStore::keepSaved("clinic-a", "user", "omar", {picEntry("user", "omar", "")}, std::nullopt));
    EXPECT_EQ(files("clinic-a"), QStringList({"index.json"}));
    EXPECT_EQ(PicStore::changed().value(), before + 2);  // the changed list and the keep
    // The list is the same as before, so apply() raises nothing and the single extra notice comes
    // from the keep itself.
    run(PicStore::keepSaved("clinic-a", "user", "omar", {picEntry("user", "omar", "")}, std::nullopt));
    EXPECT_EQ(PicStore::changed().value(), before + 3);
}

TEST_F(PicStoreTest, TheEssentialsPicturesAreAppliedAfterSignIn) {
    med().pics = {picEntry("user", "omar", "t1")};
    med().picsSent = true;
    applyMed();
    PicStore::fromSettings();
    // Waits for the photo and not just the entry, because the photo needs the list applied and the
    // download finished. The work started by fromSettings() runs in the background.
    ASSERT_TRUE(testing_support::waitUntil(
        [] { return PicStore::photo("clinic-a", picEntry("user", "omar", "t1")).has_value(); }));
    EXPECT_EQ(asked().size(), 1);
}

}  // namespace
