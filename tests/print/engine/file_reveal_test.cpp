// Showing a saved PDF opens its folder through the desktop's URL handling.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include "print/engine/file_reveal.h"

namespace {

// Stands in for the desktop's file manager.
class RevealCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

TEST(FileReveal, OpensTheFolderOfASavedFileAndNothingForAMissingOne) {
    RevealCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTemporaryDir dir;
    // A name a shell would take apart: it goes nowhere near one.
    const QString path = dir.filePath(QStringLiteral("Rx; rm -rf ~ $(x) 'a'.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(file_reveal::showInFolder(path));
    EXPECT_FALSE(file_reveal::showInFolder(dir.filePath(QStringLiteral("missing.pdf"))));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl::fromLocalFile(dir.path()));
}

}  // namespace

#include "file_reveal_test.moc"
