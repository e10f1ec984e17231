#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/env/app_paths.h"
#include "core/log/crash.h"
#include "data/local/secrets.h"
#include "support/async.h"

using testing_support::run;

namespace {

// Each test works in a data folder of its own.
class SecretsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", home.path().toUtf8());
        AppPaths::forget();
    }
    void TearDown() override {
        qputenv("LOCALAPPDATA", savedData);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        AppPaths::forget();
    }
    QStringList dataFiles() const { return QDir(AppPaths::dataNow()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir home;
    QByteArray savedData = qgetenv("LOCALAPPDATA");
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
};

TEST_F(SecretsTest, RoundTripAndOverwrite) {
    run(Secrets::set("nuv-cred", "first"));
    run(Secrets::set("nuv-cred", QString::fromUtf8("ثانٍ — second")));
    EXPECT_EQ(run(Secrets::get("nuv-cred")), std::optional<QString>(QString::fromUtf8("ثانٍ — second")));
    EXPECT_EQ(dataFiles(), QStringList{"sec-nuv-cred.bin"});
}

TEST_F(SecretsTest, FileHoldsNoPlainTextAndIsPrivate) {
    run(Secrets::set("db-key", "PLAINVALUE"));
    QFile f(Secrets::pathOf("db-key"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("PLAINVALUE"));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(SecretsTest, EmptyTextReadsBackEmptyButIsReplacedAsKey) {
    run(Secrets::set("file-key", ""));
    EXPECT_EQ(run(Secrets::get("file-key")), std::optional<QString>(QString()));
    const QString key = run(Secrets::getOrCreateKey("file-key"));
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(run(Secrets::get("file-key")), std::optional<QString>(key));
}

TEST_F(SecretsTest, MissingAndRemoved) {
    EXPECT_FALSE(run(Secrets::get("never")).has_value());
    run(Secrets::remove("never"));
    run(Secrets::set("gone", "x"));
    run(Secrets::remove("gone"));
    EXPECT_FALSE(run(Secrets::get("gone")).has_value());
    EXPECT_TRUE(dataFiles().isEmpty());
}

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
    auto first = Secrets::getOrCreateKey("db-key");
    auto second = Secrets::getOrCreateKey("db-key");
    EXPECT_EQ(run(std::move(first)), run(std::move(second)));
}

TEST_F(SecretsTest, RenamedToAnotherNameReadsAsAbsent) {
    run(Secrets::set("db-key", "secret"));
    ASSERT_TRUE(QFile::copy(Secrets::pathOf("db-key"), Secrets::pathOf("file-key")));
    EXPECT_FALSE(run(Secrets::get("file-key")).has_value());
    EXPECT_EQ(run(Secrets::get("db-key")), std::optional<QString>("secret"));
}

TEST_F(SecretsTest, OtherUsersMasterKeyReadsAsAbsent) {
    run(Secrets::set("nuv-cred", "mine"));
    QTemporaryDir otherUser;
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    EXPECT_FALSE(run(Secrets::get("nuv-cred")).has_value());
    // The other user's own secrets work under their own master key.
    run(Secrets::set("theirs", "x"));
    EXPECT_EQ(run(Secrets::get("theirs")), std::optional<QString>("x"));
    qputenv("XDG_CONFIG_HOME", savedConfig);
    EXPECT_EQ(run(Secrets::get("nuv-cred")), std::optional<QString>("mine"));
    EXPECT_FALSE(run(Secrets::get("theirs")).has_value());
}

TEST_F(SecretsTest, DamagedFileReadsAsAbsent) {
    run(Secrets::set("nuv-cred", "value"));
    const QString path = Secrets::pathOf("nuv-cred");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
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
    Crash::waitForWrites();
    EXPECT_EQ(key.size(), 64);
    const QStringList files = dataFiles();
    const QStringList aside = files.filter(QRegularExpression("^sec-db-key\\.bin\\.unreadable-\\d+$"));
    ASSERT_EQ(aside.size(), 1) << files.join(",").toStdString();
    QFile moved(QDir(AppPaths::dataNow()).filePath(aside[0]));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("protected by someone else"));
    QFile log(Crash::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Secrets.Key: "));
}

TEST_F(SecretsTest, NamesThatAreNoFileNameAreRefused) {
    for (const char* bad : {"../x", "a/b", "", ".hidden", "a\\b"}) {
        EXPECT_THROW(Secrets::pathOf(bad), std::invalid_argument) << bad;
    }
    EXPECT_THROW(run(Secrets::set("../escape", "x")), std::invalid_argument);
}

}  // namespace
