// A signed consent filed through the host's print view: its PDF, name, type and caption, the form
// it was made from and its outbox entry, the upload and the doctor's kept drawing online, and
// offline a consent filed without a sync or a kept drawing.
#include <QTest>

#include "core/env/clock.h"
#include "data/local/app_session.h"
#include "data/local/file_vault.h"
#include "data/local/local_store.h"
#include "host/print_view_fixture.h"
#include "print/printers/print_router.h"
#include "print_channel.h"
#include "support/async.h"
#include "sync/sync_service.h"
#include "ui/pages/consent/consent_sign_fixture.h"
#include "ui/parts/toast_bar.h"

namespace {

using testing_support::run;

// A fixed time makes the file name predictable: 09:05:30 on 1 March 2026 gives
// "consent-2026-03-01-0905.pdf", with the seconds left out.
const QDateTime kConsentNow(QDate(2026, 3, 1), QTime(9, 5, 30));

class ConsentSignPdf : public ConsentSignTest {
  protected:
    void SetUp() override {
        ConsentSignTest::SetUp();
        // Saving needs a print channel to turn the consent into a PDF. It is set before any page
        // opens.
        PrintRouter::useChannel(&print_fixture::channel());
        Clock::setSource([] { return kConsentNow; });
    }
    void TearDown() override {
        // The clock and the offline state are shared by the whole process. They are restored here,
        // so a test that stops early or goes offline does not affect the next one.
        Clock::setSource({});
        AppSession::setOffline(false);
        ConsentSignTest::TearDown();
    }
    // Fills in everything the form asks for and saves; true once the page has closed.
    bool signAndSave(ConsentSignPage* page, const QString& procedure) {
        // Closing may delete the page, and the guarded pointer then becomes null instead of
        // dangling. The wait accepts either sign of closing, and its limit of 60 seconds leaves
        // time for making the PDF. The form must not need a witness, since none is filled in here.
        QPointer<ConsentSignPage> watched(page);
        typeInto(page, QStringLiteral("consentProc"), procedure);
        tick(QStringLiteral("consentRead"));
        draw(QStringLiteral("consentPadPatient"), 90, 80);
        draw(QStringLiteral("consentPadDoctor"), 90);
        EXPECT_TRUE(saveEnabled()) << missingLine().toStdString();
        tapKey(QStringLiteral("consentSave"));
        return testing_support::waitUntil([&] { return !watched || nav->top() != watched; }, 60000);
    }
};

TEST_F(ConsentSignPdf, ASignedConsentIsFiledAsAPdfWithItsOutboxEntryAndUploaded) {
    signIn();
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    ConsentForm f = form();
    // The long title tests the caption's limit of 120 characters: 110 for the title, 3 for " · "
    // and 7 left for the procedure, which is cut to "Tooth e". The confirmation shows the title
    // uncut.
    f.titleEn = QString(110, u'T');
    ConsentSignPage* page = openSign(p, f, QStringLiteral("v9"));
    ASSERT_EQ(page->language(), 1);
    ASSERT_TRUE(signAndSave(page, QStringLiteral("  Tooth extraction  ")));
    // The confirmation shows for 4 s: it is read as soon as the page has closed.
    auto* done = window.findChild<ToastBar*>(QStringLiteral("quickDone"));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), L::t(QStringLiteral("consent.savedDone")));
    EXPECT_EQ(done->text(), "Rana Khalil · " + QString(110, u'T'));
    // The fixture holds the task of the opened page. Its result is moved out, so it can be read
    // only once, after the task is ready.
    ASSERT_TRUE(waitFor([this] { return pushing->isReady(); }));
    EXPECT_TRUE(run(std::move(*pushing)).toBool()) << "the page closed with true";

    const QList<MedAttachment> filed = run(MedStore::attachments(p.Id));
    ASSERT_EQ(filed.size(), 1);
    const MedAttachment& a = filed.first();
    EXPECT_EQ(a.Kind, "consent");
    EXPECT_EQ(a.FileName, "consent-2026-03-01-0905.pdf");
    EXPECT_EQ(a.Mime, "application/pdf");
    EXPECT_EQ(a.Caption, QString(110, u'T') + " · Tooth e");
    EXPECT_EQ(a.Caption.size(), 120);
    EXPECT_EQ(a.VisitId, std::optional<QString>("v9"));
    EXPECT_EQ(a.FormId, std::optional<QString>("c3"));
    // The attachment record and its bytes are stored separately, so the file is read back by the
    // record's id and its length compared with the recorded size.
    const std::optional<QByteArray> pdf = run(FileVault::read(a.Id));
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->startsWith("%PDF-"));
    EXPECT_EQ(a.SizeBytes, pdf->size());

    ASSERT_TRUE(waitFor([this] { return server.count("Med/AttachSave") == 1; }));
    // The server counts a request when it arrives, which can be before the outbox entry is
    // removed. Waiting for the sync to go idle keeps the next check from reading the outbox too
    // early.
    run(SyncService::waitIdle());
    EXPECT_TRUE(run(LocalStore::pending(AppSession::scope())).isEmpty()) << "the entry went to the server";
    // signAndSave() never touches the keep box, so this request also shows that keeping is on by
    // default when it is offered.
    ASSERT_TRUE(waitFor([this] { return server.count("Med/SignatureSave") == 1; }))
        << "the doctor's drawing is kept for next time";
    const QString kept = server.requests("Med/SignatureSave").first().field("png").value_or(QString());
    QImage keptImage;
    ASSERT_TRUE(
        keptImage.loadFromData(SignatureController::pngOfDataUri(kept).value_or(QByteArray()), "PNG"));
    EXPECT_LE(keptImage.width(), 420);
}

TEST_F(ConsentSignPdf, OfflineTheConsentIsFiledWithoutASyncOrAKeptDrawing) {
    signIn();
    // The connection is dropped before the page opens, so the page is offline from the start.
    // TearDown() restores it.
    AppSession::setOffline(true);
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    ConsentSignPage* page = openSign(p, form());
    ASSERT_TRUE(signAndSave(page, QStringLiteral("Extraction")));
    const QList<MedAttachment> filed = run(MedStore::attachments(p.Id));
    ASSERT_EQ(filed.size(), 1);
    EXPECT_EQ(filed.first().Caption, QStringLiteral("Consent to a procedure · Extraction"));
    QList<PendingOp> ops;
    // Only attachment entries are picked out, so other work waiting in the outbox does not affect
    // the count. The one found must point to the filed consent.
    for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
        if (op.kind == QLatin1String("att")) ops << op;
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops.first().recordId, filed.first().Id);
    // A request that must not happen cannot be waited for, so half a second is allowed for one to
    // show up.
    QTest::qWait(500);
    EXPECT_EQ(server.count("Med/AttachSave"), 0);
    EXPECT_EQ(server.count("Med/SignatureSave"), 0);
}

TEST_F(ConsentSignPdf, AKeepTheServerRefusesIsToldOnTheWindow) {
    signIn();
    // Only the signature request is refused. The consent is filed independently of it, so the page
    // still closes and the attachment is still there at the end.
    server.handle("Med/SignatureSave", [](const testing_support::ClinicRequest&) {
        return testing_support::ClinicReply::refuse(QString("Too big"));
    });
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    ConsentSignPage* page = openSign(p, form());
    ASSERT_TRUE(signAndSave(page, QStringLiteral("Extraction")));
    auto* bar = window.findChild<ToastBar*>(QStringLiteral("toast"));
    ASSERT_TRUE(waitFor([&] {
        // The bar is looked up again on each pass, because it may not exist yet when the page
        // closes. It belongs to the window, so the message outlives the page.
        bar = window.findChild<ToastBar*>(QStringLiteral("toast"));
        return bar && bar->text().contains("Too big");
    }));
    EXPECT_EQ(bar->text(), "Your signature was not kept for next time: Too big");
    EXPECT_EQ(run(MedStore::attachments(p.Id)).size(), 1) << "the consent itself is filed";
}

}  // namespace
