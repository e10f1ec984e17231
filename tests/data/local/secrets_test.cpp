/*
 * Checks how named secrets are stored on disk: reading back, making keys, protection under a
 * master key, and what happens to damaged files. The secret files lie under the folder named by
 * LOCALAPPDATA and the master key under XDG_CONFIG_HOME, so the fixtures point these variables at
 * temporary folders. A test runs the asynchronous calls to their end with run, then looks at the
 * files themselves, the crash log or the recorded sync and rename calls. The variables belong to
 * the whole process, so they must be set before the first call on Secrets and put back after the
 * test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/env/app_paths.h"
#include "core/log/crash.h"
#include "data/file_sync_trace.h"
#include "data/local/secrets.h"
#include "protected_data.h"
#include "support/async.h"

using testing_support::run;

namespace {

// Each test works in a data folder of its own.
class SecretsTest : public ::testing::Test {
  protected:
    // LOCALAPPDATA changes before forget is called, so that a path worked out for an earlier
    // folder is not used again.
    void SetUp() override {
        qputenv("LOCALAPPDATA", home.path().toUtf8());
        AppPaths::forget();
    }
    // Both variables are put back here, although this SetUp changes one of them: some tests switch
    // XDG_CONFIG_HOME midway, and gtest runs TearDown even when a failed ASSERT has left the test
    // body early.
    void TearDown() override {
        qputenv("LOCALAPPDATA", savedData);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        AppPaths::forget();
    }
    // Sorted by name and without folders, so a test can compare the whole list; a stray temporary
    // file would show up in it.
    QStringList dataFiles() const { return QDir(AppPaths::dataNow()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir home;
    // gtest builds a new fixture object for each test, and member initialisers run before SetUp,
    // so these two hold the values from before the test's own changes.
    QByteArray savedData = qgetenv("LOCALAPPDATA");
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
};

TEST_F(SecretsTest, RoundTripAndOverwrite) {
    run(Secrets::set("nuv-cred", "first"));
    // The second value mixes Arabic, a long dash and Latin letters, so a lossy conversion between
    // text and bytes would show in the comparison.
    run(Secrets::set("nuv-cred", QString::fromUtf8("ثانٍ — second")));
    EXPECT_EQ(run(Secrets::get("nuv-cred")), std::optional<QString>(QString::fromUtf8("ثانٍ — second")));
    // Two writes leave one file: the overwrite takes the same name and leaves no temporary file
    // behind.
    EXPECT_EQ(dataFiles(), QStringList{"sec-nuv-cred.bin"});
}

TEST_F(SecretsTest, FileHoldsNoPlainTextAndIsPrivate) {
    run(Secrets::set("db-key", "PLAINVALUE"));
    QFile f(Secrets::pathOf("db-key"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("PLAINVALUE"));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// get tells an empty secret (a present, empty string) from a missing one (no value).
// getOrCreateKey does not: an empty text cannot serve as a key, so it stores a new key of 64
// characters, which get then returns.
TEST_F(SecretsTest, EmptyTextReadsBackEmptyButIsReplacedAsKey) {
    run(Secrets::set("file-key", ""));
    EXPECT_EQ(run(Secrets::get("file-key")), std::optional<QString>(QString()));
    const QString key = run(Secrets::getOrCreateKey("file-key"));
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(run(Secrets::get("file-key")), std::optional<QString>(key));
}

TEST_F(SecretsTest, MissingAndRemoved) {
    EXPECT_FALSE(run(Secrets::get("never")).has_value());
    // Removing a name that was not stored must end quietly; an exception would come out of run and
    // fail the test.
    run(Secrets::remove("never"));
    run(Secrets::set("gone", "x"));
    run(Secrets::remove("gone"));
    EXPECT_FALSE(run(Secrets::get("gone")).has_value());
    EXPECT_TRUE(dataFiles().isEmpty());
}

// The 64 hexadecimal digits stand for 32 bytes. The second call must read the stored key instead
// of making another, and a name that merely begins with "db-key" has a key of its own.
TEST_F(SecretsTest, KeyIs64UpperHexAndStable) {
    static const QRegularExpression hex("^[0-9A-F]{64}$");
    const QString a = run(Secrets::getOrCreateKey("db-key"));
    const QString b = run(Secrets::getOrCreateKey("db-key"));
    const QString other = run(Secrets::getOrCreateKey("db-key-demo"));
    EXPECT_TRUE(hex.match(a).hasMatch()) << a.toStdString();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
}

TEST_F(SecretsTest, ConcurrentFirstCallsAgreeOnOneKey) {
    // Both calls are made before either result is waited for, so the second may start while the
    // first has not stored its key yet. If each made its own, one caller would hold a key that is
    // not the one on disk.
    auto first = Secrets::getOrCreateKey("db-key");
    auto second = Secrets::getOrCreateKey("db-key");
    EXPECT_EQ(run(std::move(first)), run(std::move(second)));
}

TEST_F(SecretsTest, RenamedToAnotherNameReadsAsAbsent) {
    run(Secrets::set("db-key", "secret"));
    // The copy has intact bytes under another name. It must still read as absent, so the name has
    // to be part of what is checked, and the file under its first name stays readable.
    ASSERT_TRUE(QFile::copy(Secrets::pathOf("db-key"), Secrets::pathOf("file-key")));
    EXPECT_FALSE(run(Secrets::get("file-key")).has_value());
    EXPECT_EQ(run(Secrets::get("db-key")), std::optional<QString>("secret"));
}

TEST_F(SecretsTest, OtherUsersMasterKeyReadsAsAbsent) {
    run(Secrets::set("nuv-cred", "mine"));
    QTemporaryDir otherUser;
    // Only the master key's place changes here; the data folder stays, so the secrets of both
    // users lie side by side in it.
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    EXPECT_FALSE(run(Secrets::get("nuv-cred")).has_value());
    // The other user's own secrets work under their own master key.
    run(Secrets::set("theirs", "x"));
    EXPECT_EQ(run(Secrets::get("theirs")), std::optional<QString>("x"));
    qputenv("XDG_CONFIG_HOME", savedConfig);
    // Readable again once the first master key is back: the failed get above must leave a file it
    // cannot open where it is.
    EXPECT_EQ(run(Secrets::get("nuv-cred")), std::optional<QString>("mine"));
    EXPECT_FALSE(run(Secrets::get("theirs")).has_value());
}

TEST_F(SecretsTest, DamagedFileReadsAsAbsent) {
    run(Secrets::set("nuv-cred", "value"));
    const QString path = Secrets::pathOf("nuv-cred");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Flips the lowest bit of the last byte. The length stays the same, so the damage can be
    // noticed from the content alone.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
    // readAll left the position at the end; without the seek the bytes would be appended instead
    // of replacing the old ones.
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_FALSE(run(Secrets::get("nuv-cred")).has_value());
}

TEST_F(SecretsTest, UnreadableKeyIsMovedAsideNotOverwritten) {
    QFile f(Secrets::pathOf("db-key"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("protected by someone else");
    f.close();
    const QString key = run(Secrets::getOrCreateKey("db-key"));
    // The log is written apart from the call, so the test waits for it before it opens the log
    // file below.
    Crash::waitForWrites();
    EXPECT_EQ(key.size(), 64);
    const QStringList files = dataFiles();
    // The file set aside keeps its full old name and gains a suffix ending in digits; its bytes
    // must be unchanged, since they may still be readable elsewhere.
    const QStringList aside = files.filter(QRegularExpression("^sec-db-key\\.bin\\.unreadable-\\d+$"));
    ASSERT_EQ(aside.size(), 1) << files.join(",").toStdString();
    QFile moved(QDir(AppPaths::dataNow()).filePath(aside[0]));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("protected by someone else"));
    QFile log(Crash::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Secrets.Key: "));
}

// The text of the failure a task ends with; empty when it succeeds.
std::string failureOf(QCoro::Task<>&& task) {
    try {
        run(std::move(task));
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Waits for pending log writes first. A log that cannot be opened gives empty bytes, so a check on
// its content fails in the normal way.
QByteArray crashLog() {
    Crash::waitForWrites();
    QFile log(Crash::filePath());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

TEST_F(SecretsTest, AFailureOfTheProtectionReachesTheCallerWithItsOwnText) {
    // No master key can be made: its folder would lie under a plain file.
    QFile plain(home.path() + "/plain-file");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A folder cannot be created below a plain file, whatever rights the user running the tests
    // has, so making the master key fails on any machine.
    qputenv("XDG_CONFIG_HOME", (home.path() + "/plain-file/config").toUtf8());
    EXPECT_EQ(failureOf(Secrets::set("nuv-cred", "x")), "CryptProtectData failed");
    // failureOf takes a task without a result, so the lambda awaits the QString task inside one;
    // the exception passes through co_await to the outer task.
    EXPECT_EQ(failureOf([]() -> QCoro::Task<> {
                  QCoro::Task<QString> making = Secrets::getOrCreateKey("db-key");
                  co_await making;
              }()),
              "CryptProtectData failed");
}

// A master key file that a kill or a damaged disk left behind.
struct LeftKey {
    // Becomes the last part of the test's name, where gtest accepts letters, digits and
    // underscores.
    const char* name;
    QByteArray bytes;
    bool setAside;  // a file of the wrong size is kept under another name; an empty one held no key
};

// Serves both TEST_P and TEST_F tests. GetParam may be called in the TEST_P ones alone, so SetUp
// must not use it.
class MasterKeyTest : public SecretsTest, public ::testing::WithParamInterface<LeftKey> {
  protected:
    // The configuration folder is new and empty, so each test starts without a master key. The
    // inherited TearDown puts the variable back.
    void SetUp() override {
        SecretsTest::SetUp();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    // Asks for the master key's path at each call, so the listing follows the current
    // XDG_CONFIG_HOME.
    QStringList keyFolder() const {
        return QDir(QFileInfo(platform::ProtectedData::masterKeyPath()).absolutePath())
            .entryList(QDir::Files, QDir::Name);
    }
    QTemporaryDir config;
};

TEST_P(MasterKeyTest, ALeftOverKeyFileIsReplacedAndSecretsWorkAgain) {
    const LeftKey left = GetParam();
    const QString keyPath = platform::ProtectedData::masterKeyPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keyPath).absolutePath()));
    {
        // The block closes the file, and so writes out its buffer, before Secrets looks for a
        // master key.
        QFile f(keyPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(left.bytes);
    }
    run(Secrets::set("nuv-cred", "works"));
    EXPECT_EQ(run(Secrets::get("nuv-cred")), std::optional<QString>("works"));
    // A full key of 32 bytes stands under the name, whether 0, 12 or 48 bytes were there before.
    EXPECT_EQ(QFileInfo(keyPath).size(), 32);
    EXPECT_EQ(QFile::permissions(keyPath) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QStringList aside = keyFolder().filter(QRegularExpression("^protect\\.key\\.damaged-\\d+$"));
    if (left.setAside) {
        ASSERT_EQ(aside.size(), 1) << keyFolder().join(",").toStdString();
        QFile moved(QFileInfo(keyPath).absoluteDir().filePath(aside[0]));
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), left.bytes);
        EXPECT_TRUE(crashLog().contains("Secrets.Key: the master key file was damaged; it was moved to " +
                                        aside[0].toUtf8()));
    } else {
        EXPECT_TRUE(aside.isEmpty()) << keyFolder().join(",").toStdString();
    }
    // The temporary file used to write the new key must be gone as well.
    EXPECT_EQ(keyFolder().filter(".new-"), QStringList());
}

// The sizes lie on both sides of the 32 bytes of a whole key: nothing, 12 and 48.
INSTANTIATE_TEST_SUITE_P(Secrets, MasterKeyTest,
                         ::testing::Values(LeftKey{"empty", {}, false},
                                           LeftKey{"short", QByteArray(12, 'k'), true},
                                           LeftKey{"long", QByteArray(48, 'k'), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterKeyTest, SecretsUnderADamagedMasterKeyAreSetAsideAndANewKeyServes) {
    const QString oldKey = run(Secrets::getOrCreateKey("db-key"));
    // The same files after a restart whose master key file lost bytes: a configuration home of its
    // own, since this process keeps the key it has read.
    QTemporaryDir restarted;
    // Written out by hand, so it must match the path masterKeyPath builds below XDG_CONFIG_HOME.
    // Otherwise the damaged file would not be found and the last check would count no file set
    // aside.
    const QString keyPath = restarted.path() + "/Tarvex Works/protect.key";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keyPath).absolutePath()));
    // Opened before the variable changes, because masterKeyPath follows it; the file exists since
    // the first getOrCreateKey had to make a master key.
    QFile original(platform::ProtectedData::masterKeyPath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QFile damaged(keyPath);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // 20 of the 32 bytes, so the size gives the damage away.
    damaged.write(original.readAll().left(20));
    damaged.close();
    qputenv("XDG_CONFIG_HOME", restarted.path().toUtf8());

    // Two files are set aside in this call: the master key of the wrong size, then the db-key
    // file, which the new master key cannot open.
    const QString newKey = run(Secrets::getOrCreateKey("db-key"));
    EXPECT_EQ(newKey.size(), 64);
    EXPECT_NE(newKey, oldKey);
    // The new key must be stable too. The count of one below shows that this second call set
    // nothing more aside.
    EXPECT_EQ(run(Secrets::getOrCreateKey("db-key")), newKey);
    EXPECT_EQ(dataFiles().filter(QRegularExpression("^sec-db-key\\.bin\\.unreadable-\\d+$")).size(), 1);
    EXPECT_EQ(
        QDir(QFileInfo(keyPath).absolutePath()).entryList({"protect.key.damaged-*"}, QDir::Files).size(), 1);
}

// The calls show the file at `path` written whole under a temporary name, synced, and only then
// given its name; the temporary name is gone afterwards.
void expectSyncedBeforeNamed(const QStringList& calls, const QString& path) {
    // Accepts a link or a rename and captures the temporary name. The path is escaped because its
    // dots would otherwise match any character.
    const QRegularExpression placing("^(?:link|rename) (.*\\.new-\\d+) -> " +
                                     QRegularExpression::escape(path) + "$");
    const qsizetype placed = calls.indexOf(placing);
    // indexOf gives -1 when nothing matches; the ASSERT leaves the helper then, before calls is
    // read at that index.
    ASSERT_GE(placed, 0) << calls.join("\n").toStdString();
    const QString temporary = placing.match(calls[placed]).captured(1);
    const qsizetype synced = calls.indexOf("sync " + temporary);
    EXPECT_GE(synced, 0) << calls.join("\n").toStdString();
    // The place in the list is the order of the calls: with the sync at 0 and the rename at 1, the
    // content was on disk first.
    EXPECT_LT(synced, placed);
    EXPECT_FALSE(QFile::exists(temporary));
}

TEST_F(MasterKeyTest, ANewMasterKeyIsOnDiskBeforeItTakesItsName) {
    // The trace also holds the calls for the secret itself, so the master key's calls are picked
    // out by its path.
    file_sync_trace::start();
    run(Secrets::set("nuv-cred", "x"));
    expectSyncedBeforeNamed(file_sync_trace::stop(), platform::ProtectedData::masterKeyPath());
}

// A power cut must not leave the database without its key: the key file is synced before it takes
// its name, and its folder after.
TEST_F(SecretsTest, ASecretIsOnDiskBeforeItTakesItsNameAndItsFolderIsSyncedAfter) {
    // Gives the loop both cases: db-key does not exist yet and is created by getOrCreateKey, while
    // nuv-cred is read and then replaced by set.
    run(Secrets::set("nuv-cred", "first"));
    for (const char* name : {"db-key", "nuv-cred"}) {
        file_sync_trace::start();
        const QString value = run(Secrets::getOrCreateKey(name));
        run(Secrets::set(name, value + "2"));
        const QStringList calls = file_sync_trace::stop();
        const QString path = Secrets::pathOf(name);
        expectSyncedBeforeNamed(calls, path);
        // The last rename is the one made by set. The folder's sync must be the very next call,
        // since a rename is certain to outlast a power cut only once its folder is synced.
        const qsizetype placed =
            calls.lastIndexOf(QRegularExpression("^rename .* -> " + QRegularExpression::escape(path) + "$"));
        EXPECT_EQ(calls.indexOf("sync " + QFileInfo(path).absolutePath(), placed), placed + 1)
            << name << "\n"
            << calls.join("\n").toStdString();
        EXPECT_EQ(*run(Secrets::get(name)), value + "2");
        EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
}

// A name becomes part of a file name, so separators of either kind, an empty name and a leading
// dot are refused. set passes on the same exception through its task.
TEST_F(SecretsTest, NamesThatAreNoFileNameAreRefused) {
    for (const char* bad : {"../x", "a/b", "", ".hidden", "a\\b"}) {
        EXPECT_THROW(Secrets::pathOf(bad), std::invalid_argument) << bad;
    }
    EXPECT_THROW(run(Secrets::set("../escape", "x")), std::invalid_argument);
}

}  // namespace
