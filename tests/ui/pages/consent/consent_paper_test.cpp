// A signed paper consent filed from a file: a PDF byte for byte under its own name, a picture
// compressed, the 8 MiB limit with its message, and the outbox entry that takes it to the server.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "data/local/app_session.h"
#include "data/local/file_vault.h"
#include "data/local/local_store.h"
#include "support/async.h"
#include "ui/pages/consent/consent_page.h"
#include "ui/pages/consent/consent_rules.h"
#include "ui/pages/patient/patient_fixture.h"

namespace {

using testing_support::run;

// Files signed papers from a temporary folder and follows each one to the patient's attachments,
// the file vault and the outbox. The helper file() starts the filing, answers an alert if one
// appears, and returns its message along with whether the paper was filed. A refused paper must
// leave no trace in the attachments or the outbox.
class ConsentPaperTest : public PatientUiTest {
  protected:
    // The file is closed when f goes out of scope, so its bytes are on disk before the caller uses
    // the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Files the paper and answers the alert it may raise; the alert's message, or empty.
    QString file(const MedPatient& p, const QString& path, bool* filed) {
        // The task begins running when it is created. It is held in a pointer so that it can be
        // polled here and moved out later to be finished.
        auto filing = std::make_shared<QCoro::Task<bool>>(
            consent_page::addPaperFile(nav->top(), p, QStringLiteral("v1"), path));
        QString told;
        // Filing can stop at an alert, so waiting for its end alone could hang. Either event ends
        // this wait.
        testing_support::waitUntil([&] { return filing->isReady() || dialogOpen(QStringLiteral("alert")); },
                                   15000);
        // The alert is answered before the task is run to its end, since the task may be waiting
        // for that answer.
        if (dialogOpen(QStringLiteral("alert"))) told = answerAlert();
        *filed = run(std::move(*filing));
        return told;
    }
    // The outbox entries of attachments (the patient's own entry is there too).
    static QList<PendingOp> attEntries() {
        QList<PendingOp> out;
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
            if (op.kind == QLatin1String("att")) out << op;
        return out;
    }
    // Pads the 9-byte header with x to exactly the wanted size: 100 gives 91 of them. The size
    // must be at least 9.
    static QByteArray pdfOf(qint64 size) {
        QByteArray b("%PDF-1.7\n");
        b += QByteArray(size - b.size(), 'x');
        return b;
    }
    QTemporaryDir dir;
};

TEST_F(ConsentPaperTest, APdfUpToEightMegabytesIsFiledByteForByteAndOneByteMoreIsRefused) {
    signIn();
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    bool filed = false;
    const QByteArray exact = pdfOf(consent_rules::kPaperMax);
    // The upper-case ending must still count as a PDF, and the name is kept as it was written.
    EXPECT_EQ(file(p, write(QStringLiteral("SCAN.PDF"), exact), &filed), "");
    EXPECT_TRUE(filed);
    const QList<MedAttachment> stored = run(MedStore::attachments(p.Id));
    ASSERT_EQ(stored.size(), 1);
    const MedAttachment& a = stored.first();
    EXPECT_EQ(a.Kind, "consent");
    EXPECT_EQ(a.FileName, "SCAN.PDF");
    EXPECT_EQ(a.Mime, "application/pdf");
    EXPECT_EQ(a.Caption, "Signed consent");
    EXPECT_EQ(a.VisitId, std::optional<QString>("v1"));
    EXPECT_EQ(a.FormId, std::nullopt) << "a paper names no form";
    EXPECT_EQ(run(FileVault::read(a.Id)), std::optional(exact));
    const QList<PendingOp> ops = attEntries();
    ASSERT_EQ(ops.size(), 1);
    // The outbox entry points to the attachment by its id.
    EXPECT_EQ(ops.first().recordId, a.Id);

    // One byte over the limit. The message must name 8 MB, and the check for 5 MB catches a text
    // that belongs to a different limit.
    const QString told =
        file(p, write(QStringLiteral("big.pdf"), pdfOf(consent_rules::kPaperMax + 1)), &filed);
    EXPECT_FALSE(filed);
    EXPECT_TRUE(told.contains("8 MB")) << told.toStdString();
    EXPECT_FALSE(told.contains("5 MB"));
    EXPECT_EQ(run(MedStore::attachments(p.Id)).size(), 1);
}

TEST_F(ConsentPaperTest, APictureIsFiledCompressedUnderItsOwnName) {
    signIn();
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    // The long side shrinks from 2400 to 1600 and the short one from 1200 to 800, so the 2:1 shape
    // is kept.
    QImage image(2400, 1200, QImage::Format_ARGB32);
    image.fill(0xFF336699);
    const QString path = dir.filePath(QStringLiteral("paper.png"));
    ASSERT_TRUE(image.save(path, "PNG"));
    bool filed = false;
    EXPECT_EQ(file(p, path, &filed), "");
    ASSERT_TRUE(filed);
    // An empty list gives a default attachment here, so the checks below would fail rather than
    // read past the end.
    const MedAttachment a = run(MedStore::attachments(p.Id)).value(0);
    EXPECT_EQ(a.FileName, "paper.png");
    EXPECT_EQ(a.Mime, "image/jpeg");
    QImage back;
    // The format is named outright, so bytes still stored as PNG would not load. A file missing
    // from the vault becomes empty bytes and fails as well.
    ASSERT_TRUE(back.loadFromData(run(FileVault::read(a.Id)).value_or(QByteArray()), "JPEG"));
    EXPECT_EQ(back.size(), QSize(1600, 800));
}

TEST_F(ConsentPaperTest, AFileThatCannotBeReadIsToldAsAnErrorAndNothingIsFiled) {
    signIn();
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    // Starts as true, so the false expected below can only come from the filing itself.
    bool filed = true;
    EXPECT_FALSE(file(p, dir.filePath(QStringLiteral("gone.pdf")), &filed).isEmpty());
    EXPECT_FALSE(filed);
    EXPECT_TRUE(run(MedStore::attachments(p.Id)).isEmpty());
    EXPECT_TRUE(attEntries().isEmpty());
}

}  // namespace
