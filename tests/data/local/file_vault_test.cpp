/*
 * Runs FileVault on real files in a temporary data folder and looks at both ends: what read gives
 * back and what lies on disk. The tests cover damaged files, a changed key, demo mode, bad ids,
 * plain copies, failed writes, the order of sync and rename, and file modes. The vault key is
 * cached in the process while the folder changes with each test, so the fixture drops the key
 * before and after each one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "data/db_fixture.h"
#include "data/file_sync_trace.h"
#include "data/local/file_vault.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "support/async.h"

using testing_support::run;

namespace {

class VaultTest : public DbFolderTest {
  protected:
    void SetUp() override {
        // The base class goes first, so that the first key used after forgetKey belongs to the new
        // folder.
        DbFolderTest::SetUp();
        FileVault::forgetKey();
    }
    void TearDown() override {
        // Demo mode outlives a test, so it is switched off here even when a test ended early, and
        // while the test's own folder is still in use.
        run(LocalStore::useDemo(false));
        FileVault::forgetKey();
        DbFolderTest::TearDown();
    }
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(VaultTest, RoundTripAndEmptyAttachment) {
    const QString id = newId();
    const QByteArray data = QByteArray("%PDF-1.7 ") + QByteArray(5000, '\x7f');
    run(FileVault::save(id, data));
    EXPECT_EQ(run(FileVault::read(id)), std::optional(data));
    // The content is 9 + 5000 = 5009 bytes, so the file has 5037: a stored file is always 28 bytes
    // longer than its content.
    EXPECT_EQ(QFileInfo(FileVault::pathOf(id)).size(), data.size() + 28);
    // bytesOf also gives an empty array for a file it cannot open; the size check above shows that
    // there is a file to search.
    EXPECT_FALSE(bytesOf(FileVault::pathOf(id)).contains("%PDF"));
    const QString empty = newId();
    run(FileVault::save(empty, {}));
    EXPECT_EQ(QFileInfo(FileVault::pathOf(empty)).size(), 28);
    const auto back = run(FileVault::read(empty));
    // An empty attachment is a value holding no bytes, unlike the missing value that read gives
    // for a file it refuses. The test must stop here if there is none, as back is dereferenced
    // next.
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->isEmpty());
    EXPECT_FALSE(QFile::exists(FileVault::pathOf(id) + ".tmp"));
}

TEST_F(VaultTest, AnyFlippedByteReadsAsNothing) {
    const QString id = newId();
    run(FileVault::save(id, "attachment bytes"));
    const QByteArray good = bytesOf(FileVault::pathOf(id));
    // The 16 bytes of content make a file of 44, so there are 44 rounds. Each starts again from
    // the good bytes and flips one bit of one byte, which covers the 28 added bytes as well as the
    // content.
    for (int at = 0; at < good.size(); ++at) {
        QByteArray bad = good;
        bad[at] = char(bad[at] ^ 0x20);
        QFile f(FileVault::pathOf(id));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        EXPECT_FALSE(run(FileVault::read(id)).has_value()) << "byte " << at;
    }
    QFile f(FileVault::pathOf(id));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte less than the 28 of an empty attachment, the shortest file that save makes.
    f.write(good.left(27));
    f.close();
    EXPECT_FALSE(run(FileVault::read(id)).has_value());
}

TEST_F(VaultTest, SameBytesTwiceDifferOnDiskAndBothRead) {
    const QString a = newId();
    const QString b = newId();
    run(FileVault::save(a, "same"));
    run(FileVault::save(b, "same"));
    // Equal attachments must not be recognisable as equal from their files.
    EXPECT_NE(bytesOf(FileVault::pathOf(a)), bytesOf(FileVault::pathOf(b)));
    EXPECT_EQ(run(FileVault::read(a)), std::optional(QByteArray("same")));
    EXPECT_EQ(run(FileVault::read(b)), std::optional(QByteArray("same")));
}

TEST_F(VaultTest, AnotherVaultKeyReadsAsNothing) {
    const QString id = newId();
    run(FileVault::save(id, "x"));
    // Both steps are needed: with the stored key removed but the cached one kept, the file would
    // still open.
    run(Secrets::remove("file-key"));
    FileVault::forgetKey();
    EXPECT_FALSE(run(FileVault::read(id)).has_value());
}

TEST_F(VaultTest, DemoUsesItsOwnFolder) {
    const QString id = newId();
    run(FileVault::save(id, "real"));
    EXPECT_EQ(QFileInfo(FileVault::pathOf(id)).dir().dirName(), "att");
    run(LocalStore::useDemo(true));
    EXPECT_EQ(QFileInfo(FileVault::pathOf(id)).dir().dirName(), "att-demo");
    // The id is the same in both modes and only the folder differs, so a read in demo mode must
    // not fall back to the real file.
    EXPECT_FALSE(run(FileVault::read(id)).has_value());
    run(FileVault::save(id, "demo"));
    EXPECT_EQ(run(FileVault::read(id)), std::optional(QByteArray("demo")));
    run(LocalStore::useDemo(false));
    // The demo save under the same id has left the real file as it was.
    EXPECT_EQ(run(FileVault::read(id)), std::optional(QByteArray("real")));
}

TEST_F(VaultTest, OnlyCanonicalIdsBecomePaths) {
    const QString id = newId();
    // Upper-case ids are accepted and lead to the same file, so one attachment cannot get two
    // paths by letter case.
    EXPECT_EQ(FileVault::pathOf(id.toUpper()), FileVault::pathOf(id));
    // Each entry breaks one rule: a path instead of an id, too short, empty, a path after a good
    // id, braces, a version other than the 4 that createUuid makes, and a last character that is
    // no hex digit at the right length of 36.
    const QStringList bad = {"../../sec-db-key",
                             "x",
                             "",
                             id + "/..",
                             "{" + id + "}",
                             "123e4567-e89b-12d3-a456-426614174000" /* version 1 */,
                             id.left(35) + "g"};
    for (const QString& b : bad) {
        EXPECT_THROW(FileVault::pathOf(b), std::invalid_argument) << b.toStdString();
        EXPECT_THROW(run(FileVault::save(b, "x")), std::invalid_argument) << b.toStdString();
        // Unlike pathOf and save, read does not throw on a bad id but answers as for a file that
        // is not there.
        EXPECT_FALSE(run(FileVault::read(b)).has_value());
    }
}

TEST_F(VaultTest, PlainCopiesArePrivateGeneratedAndCleaned) {
    const QString a = run(FileVault::tempPlain("%PDF one"));
    const QString b = run(FileVault::tempPlain("%PDF two"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(".pdf"));
    EXPECT_EQ(QFileInfo(a).absolutePath(), run(AppPaths::openTemp()));
    EXPECT_EQ(bytesOf(a), QByteArray("%PDF one"));
    // The mask keeps only the two read bits, so 0 means that neither the group nor others can read
    // the copy.
    EXPECT_EQ(QFileInfo(a).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(QFileInfo(QFileInfo(a).absolutePath()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ExeOther),
              0);
    FileVault::cleanOpenTemp();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFileInfo::exists(run(AppPaths::openTemp())));
    // The folder is already gone, and a second clean must get through that without an exception.
    FileVault::cleanOpenTemp();
}

TEST_F(VaultTest, AFailedWriteReachesTheCallerWithItsOwnText) {
    const QString id = newId();
    run(FileVault::save(id, "first"));
    // The temporary file cannot be made: a folder has its name.
    ASSERT_TRUE(QDir().mkpath(FileVault::pathOf(id) + ".tmp"));
    std::string failure;
    try {
        run(FileVault::save(id, "second"));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    EXPECT_EQ(failure, "cannot write the attachment file");
    // The save failed before the rename, so the file under the final name still holds the first
    // content.
    EXPECT_EQ(run(FileVault::read(id)), std::optional(QByteArray("first")));
}

TEST_F(VaultTest, AFileIsOnDiskBeforeItTakesItsName) {
    const QString id = newId();
    run(FileVault::save(id, "warm-up"));  // the key is made and cached outside the record
    file_sync_trace::start();
    run(FileVault::save(id, "attachment bytes"));
    const QStringList calls = file_sync_trace::stop();
    const QString path = FileVault::pathOf(id);
    // indexOf gives the position in call order, or -1 when there is no such entry.
    const qsizetype synced = calls.indexOf("sync " + path + ".tmp");
    const qsizetype renamed = calls.indexOf("rename " + path + ".tmp -> " + path);
    ASSERT_GE(renamed, 0) << calls.join("\n").toStdString();
    // A missing sync would be -1 and pass the order check below, so it needs a check of its own.
    EXPECT_GE(synced, 0) << calls.join("\n").toStdString();
    EXPECT_LT(synced, renamed);
    EXPECT_EQ(run(FileVault::read(id)), std::optional(QByteArray("attachment bytes")));
}

TEST_F(VaultTest, VaultFilesAndFolderAreTheUsersAlone) {
    const QString id = newId();
    // A temporary file an interrupted save left readable by others is not reused with that mode.
    ASSERT_TRUE(QDir().mkpath(FileVault::dir()));
    QFile left(FileVault::pathOf(id) + ".tmp");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    left.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // The folder too starts out open to others, so save has to narrow an existing folder and not
    // just create a private one.
    QFile::setPermissions(FileVault::dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
    run(FileVault::save(id, "x"));
    // The second id has no leftover, so both ways to a new file are checked.
    run(FileVault::save(newId(), "y"));
    constexpr auto groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QDir vault(FileVault::dir());
    for (const QString& name : vault.entryList(QDir::Files)) {
        EXPECT_EQ(QFile::permissions(vault.filePath(name)) & groupOrOther, 0) << name.toStdString();
    }
    // Two saves leave two files; a leftover .tmp would be a third.
    EXPECT_EQ(vault.entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QFile::permissions(FileVault::dir()) & groupOrOther, 0);
}

// The digest needs no data folder or key, so this is a plain test without the fixture. The result
// is 64 lower-case hex digits, for empty input too.
TEST(VaultDigest, Sha256Hex) {
    EXPECT_EQ(FileVault::sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(FileVault::sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
