// What the application keeps for its user on the disk is readable by that user only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/env/app_paths.h"
#include "core/env/prefs.h"
#include "support/async.h"

namespace {

// Masking a file's permissions with these six bits leaves zero only when neither the group nor
// others have any right to it.
constexpr QFileDevice::Permissions kOwnerOnlyOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                      QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                      QFileDevice::WriteOther | QFileDevice::ExeOther;

// Puts the variable back and then drops both the cached folder and the cached preferences, so that
// a later test does not go on with what this one opened.
class OwnerOnly : public ::testing::Test {
  protected:
    void TearDown() override {
        qputenv("LOCALAPPDATA", saved);
        AppPaths::forget();
        Prefs::forget();
    }
    // Read when the fixture is constructed, which is before the test body changes the variable.
    QByteArray saved = qgetenv("LOCALAPPDATA");
};

TEST_F(OwnerOnly, TheMakersFolderAboveTheDataFolderIsTheUsersOnly) {
    QTemporaryDir base;
    qputenv("LOCALAPPDATA", base.path().toUtf8());
    AppPaths::forget();
    const QString data = QDir::fromNativeSeparators(AppPaths::dataNow());
    const QString maker = QFileInfo(data).absolutePath();
    // Stops the test when the parent is not the expected folder, since the permissions checked
    // below would then be those of some other one.
    ASSERT_EQ(QFileInfo(maker).fileName(), "Tarvex Works");
    for (const QString& folder : {maker, data})
        EXPECT_EQ(QFileInfo(folder).permissions() & kOwnerOnlyOthers, QFileDevice::Permissions())
            << folder.toStdString();
}

TEST_F(OwnerOnly, ThePreferencesFileIsTheUsersOnlyAfterEachWrite) {
    const QString path = Prefs::filePath();
    Prefs::forget();
    Prefs* prefs = testing_support::run(Prefs::instance());
    testing_support::run(prefs->setString("owner-only-check", "one"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile::permissions(path) & kOwnerOnlyOthers, QFileDevice::Permissions());

    // A file left readable by an older build is closed at the next opening.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Without forget(), instance() could hand back the open preferences and not read the file
    // again. No write lies between here and the check, so the opening alone has to take the added
    // rights away.
    Prefs::forget();
    prefs = testing_support::run(Prefs::instance());
    EXPECT_EQ(QFile::permissions(path) & kOwnerOnlyOthers, QFileDevice::Permissions());
    // Removing the key is a write as well, so the rights are checked once more, and the test's own
    // entry does not stay behind.
    testing_support::run(prefs->remove("owner-only-check"));
    EXPECT_EQ(QFile::permissions(path) & kOwnerOnlyOthers, QFileDevice::Permissions());
}

}  // namespace
