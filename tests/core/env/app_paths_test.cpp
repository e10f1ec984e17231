/*
 * Checks which folder AppPaths picks with LOCALAPPDATA set and unset, and that it keeps its answer
 * afterwards. The folder is cached, so each test changes the variable first and then calls
 * forget() before it asks; without that call it could get an earlier test's folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/env/app_paths.h"
#include "support/async.h"

namespace {

// Restores LOCALAPPDATA and the cached folder after a test moved them.
class DataFolderEnv : public ::testing::Test {
  protected:
    void TearDown() override {
        qputenv("LOCALAPPDATA", saved);
        AppPaths::forget();
    }
    QByteArray saved = qgetenv("LOCALAPPDATA");
};

TEST_F(DataFolderEnv, UnderLocalAppDataWhenSet) {
    QTemporaryDir base;
    qputenv("LOCALAPPDATA", base.path().toUtf8());
    AppPaths::forget();
    const QString path = testing_support::run(AppPaths::data());
    EXPECT_EQ(QDir::fromNativeSeparators(path), base.path() + "/Tarvex Works/Clinic");
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // openTemp() only names its folder; the next check shows that asking for it does not create
    // it.
    EXPECT_EQ(testing_support::run(AppPaths::openTemp()), QDir(path).filePath("open-tmp"));
    EXPECT_FALSE(QFileInfo::exists(QDir(path).filePath("open-tmp")));
}

TEST_F(DataFolderEnv, UnderApplicationSupportWithoutLocalAppData) {
    qunsetenv("LOCALAPPDATA");
    AppPaths::forget();
    const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(QDir::fromNativeSeparators(AppPaths::dataNow()), support + "/Tarvex Works/Clinic");
}

TEST_F(DataFolderEnv, CachedOnceCreated) {
    QTemporaryDir base;
    qputenv("LOCALAPPDATA", base.path().toUtf8());
    AppPaths::forget();
    const QString first = AppPaths::dataNow();
    // No forget() follows this change on purpose: a fresh lookup would answer with a path under
    // "elsewhere", the cache with the first one.
    qputenv("LOCALAPPDATA", (base.path() + "/elsewhere").toUtf8());
    EXPECT_EQ(AppPaths::dataNow(), first);
}

}  // namespace
