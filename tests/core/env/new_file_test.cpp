/*
 * Checks that new_file::write() makes the folder it needs, never overwrites a file and returns the
 * path it really used, and that namePart() turns free text into something fit for a file name. The
 * files lie in temporary folders that vanish with each test.
 */
#include "core/env/new_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/utf8.h"

namespace {

// A failed open gives a marker text, so it shows up as a mismatch and is not taken for an empty
// file.
QByteArray newFileRead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(NewFile, ANameTakenIsNumberedAndTheOldFileKept) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("NUV Clinic/sub"));
    const QString first = new_file::write(folder, QStringLiteral("NUVClinic-claim-17.csv"), "one");
    const QString second = new_file::write(folder, QStringLiteral("NUVClinic-claim-17.csv"), "two");
    const QString third = new_file::write(folder, QStringLiteral("NUVClinic-claim-17.csv"), "three");
    const QString plain = new_file::write(folder, QStringLiteral("README"), "a");
    const QString plainAgain = new_file::write(folder, QStringLiteral("README"), "b");
    EXPECT_EQ(first, QDir(folder).filePath("NUVClinic-claim-17.csv"));
    // The number goes before the extension and starts at 2; a name without an extension, such as
    // README, gets it at the end.
    EXPECT_EQ(second, QDir(folder).filePath("NUVClinic-claim-17-2.csv"));
    EXPECT_EQ(third, QDir(folder).filePath("NUVClinic-claim-17-3.csv"));
    EXPECT_EQ(plainAgain, QDir(folder).filePath("README-2"));
    EXPECT_EQ(newFileRead(first), "one");
    EXPECT_EQ(newFileRead(second), "two");
    EXPECT_EQ(newFileRead(third), "three");
    EXPECT_EQ(newFileRead(plain), "a");
}

TEST(NewFile, AFolderThatCannotBeMadeThrows) {
    QTemporaryDir dir;
    // A plain file stands where a folder would be needed, so no folder can be made below it.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(new_file::write(blocker + QStringLiteral("/below"), QStringLiteral("x.pdf"), "x"),
                 std::runtime_error);
}

TEST(NewFile, NamePartsKeepLettersOfEveryScriptAndNothingThatNamesAPath) {
    // Each character that is not kept becomes one underscore, so "../a" gives "___a", while spaces
    // at either end are cut off and not replaced.
    const std::pair<const char*, const char*> cases[] = {
        {"Rana Khalil", "Rana_Khalil"},
        {"رنا خليل", "رنا_خليل"},
        {"Éloïse", "Éloïse"},
        {"../a/b\\c:d*e?f\"g<h>i|j", "___a_b_c_d_e_f_g_h_i_j"},
        {"  INV-1042_b  ", "INV-1042_b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(new_file::namePart(u8(in)), u8(out)) << in;
    EXPECT_EQ(new_file::namePart(QString(200, u'a')).size(), 60);
}

}  // namespace
