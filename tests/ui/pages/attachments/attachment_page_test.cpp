#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "core/text/format.h"
#include "data/local/file_vault.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "support/image_bytes.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/attachments/attachment_page.h"
#include "ui/pages/attachments/attachment_pick.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/pages/attachments/attachments_view.h"
#include "ui/shown_dialogs.h"

using testing_support::run;

namespace {

// Takes the URLs the page hands to the system viewer instead of launching one.
class ViewerCatcher : public QObject {
    Q_OBJECT
  public:
    // Keeps every URL in order of arrival, so its size also shows that nothing was handed over a
    // second time.
    QList<QUrl> opened;
  public slots:
    // Has to stay a slot of this name: Qt calls the handler by the string "open" through the
    // meta-object, which is also why the moc output is included at the end.
    void open(const QUrl& url) { opened << url; }
};

class AttachmentPageTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        // The handler is registered for the whole process and by scheme, so any file URL opened
        // during a test lands in the catcher.
        QDesktopServices::setUrlHandler("file", &viewer, "open");
        signIn();
    }
    void TearDown() override {
        // Taken back while the catcher still exists, since the registration does not end with the
        // test by itself.
        QDesktopServices::unsetUrlHandler("file");
        AdminUiTest::TearDown();
    }

    // Stored here and uploaded; with `onDevice` false its vault file is gone, as on another device.
    MedAttachment uploaded(const QString& kind, const QString& mime, const QByteArray& bytes, bool onDevice) {
        // Adds the attachment locally, pushes it with a sync and checks that the server holds the
        // same bytes. The row is read again at the end because `a` is a copy from before the sync.
        const MedAttachment a =
            run(MedStore::addAttachment("p1", std::nullopt, kind, "Scan", "scan.bin", mime, bytes));
        // A background sync an earlier screen started may still hold the gate: this one must run.
        run(SyncService::waitIdle());
        run(SyncService::trySync());
        EXPECT_EQ(standIn.records().attachmentData("clinic-a", a.Id), bytes);
        // Only the file goes; the row stays, so the page still knows the attachment but has no
        // bytes for it.
        if (!onDevice) QFile::remove(FileVault::pathOf(a.Id));
        return stored(a.Id);
    }
    // The id must exist: first() on an empty result is not allowed.
    MedAttachment stored(const QString& id) {
        const auto rows = run(run(LocalStore::db())->rows("SELECT * FROM MedAttachment WHERE Id = ?", {id}));
        return MedAttachment::fromRow(rows.first());
    }
    AttachmentPage* openPage(const MedAttachment& a, bool canRemove = true) {
        auto* page = open(new AttachmentPage(a, canRemove));
        // Both a success and a failure end this wait, because any status other than empty or the
        // loading text counts. Tests must therefore still check which status they got.
        waitFor([page] { return !page->status().isEmpty() && page->status() != L::t("med.attLoading"); });
        return page;
    }
    // The file is closed and flushed when `f` leaves scope, before the caller uses the path.
    QString pathOf(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The size includes the nine bytes of the header line: 4000 gives those nine and 3991 fillers.
    // A size below nine would still give the whole header.
    static QByteArray pdfOf(qint64 size) {
        QByteArray out("%PDF-1.7\n");
        out.append(QByteArray(size - out.size(), 'x'));
        return out;
    }
    // Counts what waits for upload in the current scope; tests compare it before and after an
    // action.
    int outboxSize() { return int(run(LocalStore::pending(AppSession::scope())).size()); }

    ViewerCatcher viewer;
    QTemporaryDir files;
};

// The limit of 5 × 1024 × 1024 = 5,242,880 bytes is inclusive.
TEST_F(AttachmentPageTest, PickerTakesAPdfAtTheLimitAndRefusesOneByteMore) {
    const std::optional<PickedFile> fits =
        run(attachment_pick::fromPath(nav, pathOf("at.pdf", pdfOf(5'242'880))));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->name, "at.pdf");
    EXPECT_EQ(fits->mime, "application/pdf");
    EXPECT_EQ(fits->bytes.size(), 5'242'880);

    // Kept as a task instead of run at once: it cannot finish until the alert is answered, so
    // running it here would block.
    auto over = attachment_pick::fromPath(nav, pathOf("over.pdf", pdfOf(5'242'881)));
    EXPECT_EQ(answerAlert(), L::t("med.attTooBig"));
    EXPECT_EQ(run(std::move(over)), std::nullopt);
}

TEST_F(AttachmentPageTest, PickerStoresAPictureAsJpegAndRefusesWhatIsNoPicture) {
    QImage png(3000, 2000, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    const std::optional<PickedFile> photo =
        run(attachment_pick::fromPath(nav, pathOf("scan.png", testing_support::imageBytes(png))));
    ASSERT_TRUE(photo);
    // The picked name is kept with its old extension although the bytes and the type are now JPEG.
    EXPECT_EQ(photo->name, "scan.png");
    EXPECT_EQ(photo->mime, "image/jpeg");
    // The longer side goes from 3000 to 1600, and 2000 × 1600 ÷ 3000 = 1066.7 rounds to 1067.
    EXPECT_EQ(QImage::fromData(photo->bytes, "JPEG").size(), QSize(1600, 1067));

    // The .jpg extension is not enough; the content has to decode as a picture.
    auto notes = attachment_pick::fromPath(nav, pathOf("notes.jpg", "plain text, not a photo"));
    EXPECT_EQ(answerAlert(), L::t("pic.notImage"));
    EXPECT_EQ(run(std::move(notes)), std::nullopt);
}

TEST_F(AttachmentPageTest, ListAddsThroughTheFileDialogAndCancelledCaptionStillStores) {
    AttachmentsController controller("p1");
    auto* view = new AttachmentsView(&controller, true);
    auto* page = new QWidget;
    (new QVBoxLayout(page))->addWidget(view);
    open(page);
    // The "none" notice is checked after a load, because before it the count is unknown and not
    // zero.
    run(controller.load());
    EXPECT_TRUE(find("attNone"));
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    const QString path = pathOf("wound.png", testing_support::imageBytes(photo));

    tapKey("attFile");
    ASSERT_TRUE(ui_test::chooseFile(path, 8000));
    QDialog* sheet = dialog("actionSheet");
    ASSERT_TRUE(sheet);
    tapIn(sheet, "sheet-item-2");  // X-ray
    QDialog* caption = dialog("prompt");
    ASSERT_TRUE(caption);
    // Cancelling the caption only leaves it empty; the kind was already chosen, and the file is
    // stored all the same.
    tapIn(caption, "prompt-cancel");
    // The test does not load again, so the list itself has to refresh after the add.
    ASSERT_TRUE(waitFor([&] { return controller.count() == 1; }));
    const MedAttachment a = controller.items()->first();
    EXPECT_EQ(a.Kind, "xray");
    EXPECT_EQ(a.Caption, "");
    EXPECT_EQ(a.FileName, "wound.png");
    EXPECT_EQ(a.Mime, "image/jpeg");
    QWidget* card = find("att-" + a.Id);
    ASSERT_TRUE(card);
    // Without a caption the card takes the label of the kind as its title.
    EXPECT_EQ(card->findChild<KitText*>("attTitle")->text(), L::t("med.attK.xray"));
}

TEST_F(AttachmentPageTest, CardLinesNoteVisitAndTicketOnlyWhereTheListIsWider) {
    MedAttachment a;
    a.TakenAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7));
    // Kilobytes are rounded down: 2047 ÷ 1024 is just under 2 and shows as 1 KB.
    a.SizeBytes = 2047;
    a.VisitId = "v1";
    a.Dirty = true;
    const QString head = "2026-03-05 09:07 · 1 KB · " + L::t("med.notUploaded");
    // The patient's whole list mixes visits, so the line says that this one belongs to a visit.
    EXPECT_EQ(AttachmentsView::_detailOf(a, AttachmentsController("p1")),
              head + " · " + L::t("med.attOfVisit"));
    // In the list of visit v1 that note would be the same on each card, so it is dropped.
    EXPECT_EQ(AttachmentsView::_detailOf(a, AttachmentsController("p1", QString("v1"))), head);
    a.VisitId.reset();
    a.ApptId = "t1";
    // With nothing left to upload, the "not uploaded" part goes from the line as well.
    a.Dirty = false;
    EXPECT_EQ(AttachmentsView::_detailOf(a, AttachmentsController("p1")),
              "2026-03-05 09:07 · 1 KB · " + L::t("tk.attOfTicket"));
    EXPECT_EQ(AttachmentsView::_detailOf(a, AttachmentsController("p1", {}, QString("t1"))),
              "2026-03-05 09:07 · 1 KB");
}

TEST_F(AttachmentPageTest, FetchedBytesAreKeptOnlyWhenTheyAreTheRecordsOwn) {
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::magenta);
    const QByteArray jpeg = testing_support::imageBytes(photo, "JPEG");
    const MedAttachment a = uploaded("photo", "image/jpeg", jpeg, false);

    // Another file of the same size, then the record's own.
    QByteArray wrong = jpeg;
    // Flipping bits of one byte in the middle keeps the length, so a comparison of sizes alone
    // would let this file through. The mask is not zero, so the byte is sure to change.
    wrong[wrong.size() / 2] = char(wrong[wrong.size() / 2] ^ 0x55);
    standIn.records().setAttachmentData("clinic-a", a.Id, wrong);
    AttachmentPage* bad = openPage(a);
    EXPECT_EQ(bad->status(), L::t("att.badFile"));
    EXPECT_FALSE(bad->bytes());
    // A refused download must leave no vault file, or the next opening would take it for the real
    // one.
    EXPECT_EQ(run(FileVault::read(a.Id)), std::nullopt);
    nav->pop();

    standIn.records().setAttachmentData("clinic-a", a.Id, jpeg);
    AttachmentPage* good = openPage(a);
    EXPECT_TRUE(waitFor([good] { return good->bytes().has_value(); }));
    EXPECT_EQ(good->status(), format::ymdHm(a.TakenAt) + " · omar");
    EXPECT_EQ(good->bytes(), std::optional(jpeg));
    EXPECT_TRUE(find("attImage"));
    EXPECT_EQ(run(FileVault::read(a.Id)), std::optional(jpeg));
    picture("attachment-photo");
    nav->pop();

    // Held now: no second fetch.
    const int asked = int(sent("Med/AttachGet").size());
    // The earlier fetch filled the vault, so this page has to show the picture without raising the
    // number of requests.
    openPage(a);
    EXPECT_EQ(sent("Med/AttachGet").size(), asked);
}

TEST_F(AttachmentPageTest, OfflineWithoutTheFileSaysSoAndAsksNothing) {
    const MedAttachment a =
        uploaded("lab", "image/jpeg", testing_support::imageBytes(QImage(8, 8, QImage::Format_RGB32)), false);
    // Set only after the upload, which needs the server.
    AppSession::setOffline(true);
    AttachmentPage* page = openPage(a);
    EXPECT_EQ(page->status(), L::t("med.attOffline"));
    EXPECT_TRUE(sent("Med/AttachGet").isEmpty());
}

TEST_F(AttachmentPageTest, OnlyARealPdfGoesToTheViewerAsAnOwnerOnlyCopy) {
    // Only the first line makes this a PDF; the rest is filler, and the page still hands it over.
    const QByteArray pdf = pdfOf(4000);
    const MedAttachment report = uploaded("report", "application/pdf", pdf, true);
    openPage(report);
    ASSERT_TRUE(waitFor([&] { return !viewer.opened.isEmpty(); }));
    // Asserted because the path is taken from the first entry below, and exactly one hand-over is
    // expected.
    ASSERT_EQ(viewer.opened.size(), 1);
    const QString path = viewer.opened.first().toLocalFile();
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), pdf);
    // Only the group and other bits are masked in, so the owner's own rights do not matter here;
    // none of the four may be set.
    EXPECT_EQ(
        copy.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    // A name of its own, not the attachment's id.
    EXPECT_FALSE(QFileInfo(path).fileName().contains(report.Id));
    nav->pop();

    // The record claims to be a PDF but the bytes do not start like one, so the status reports it
    // and the viewer gets nothing more.
    AttachmentPage* fake = openPage(uploaded("report", "application/pdf", "<html>not a pdf</html>", true));
    EXPECT_TRUE(waitFor([fake] { return fake->status() == L::t("att.noOpen"); }));
    EXPECT_EQ(viewer.opened.size(), 1);
}

TEST_F(AttachmentPageTest, RemovalNeedsTheServerAnUploadedFileAndTheRight) {
    const MedAttachment a = uploaded("photo", "image/jpeg",
                                     testing_support::imageBytes(QImage(8, 8, QImage::Format_RGB32)), true);
    // Measured after the upload, so the comparison at the end shows that a removal is not queued
    // for later.
    const int queued = outboxSize();

    // Offline: told before any reason is asked.
    AppSession::setOffline(true);
    AttachmentPage* page = openPage(a);
    tapKey("attRemove");
    EXPECT_EQ(answerAlert(), L::t("med.needNet"));
    EXPECT_FALSE(dialogOpen("prompt"));
    AppSession::setOffline(false);

    // The server refuses: its message, nothing changed here.
    server.inject("Med/AttachRemove", {ClinicFault::Kind::Refuse, QStringLiteral("Locked by the lab")});
    tapKey("attRemove");
    QDialog* reason = dialog("prompt");
    ASSERT_TRUE(reason);
    // The spaces around the reason are there on purpose: the request checked below carries it
    // trimmed.
    typeInto(reason, "prompt-field", "  wrong patient  ");
    tapIn(reason, "prompt-ok");
    EXPECT_EQ(answerAlert(), "Locked by the lab");
    // The local row is marked only after the server agrees, so a refusal leaves it as it was.
    EXPECT_FALSE(stored(a.Id).Removed);
    // Without this the injected refusal could also meet the second attempt.
    server.clearFaults();

    tapKey("attRemove");
    reason = dialog("prompt");
    ASSERT_TRUE(reason);
    typeInto(reason, "prompt-field", "  wrong patient  ");
    tapIn(reason, "prompt-ok");
    // The page leaves the stack on success. From here `page` may be gone, so it is compared but
    // not used.
    ASSERT_TRUE(waitFor([&] { return nav->top() != page; }));
    const auto removes = sent("Med/AttachRemove");
    ASSERT_FALSE(removes.isEmpty());
    // The last request is the one that counts, as the refused attempt may be listed before it.
    EXPECT_EQ(sentFields(removes.last()), (QStringList{"id=" + a.Id, "reason=wrong patient"}));
    EXPECT_TRUE(stored(a.Id).Removed);
    EXPECT_EQ(outboxSize(), queued);
}

TEST_F(AttachmentPageTest, AnAttachmentNotYetUploadedAsksToSyncFirstAndSendsNothing) {
    // Online on purpose, so that the refusal below comes from the missing upload and not from the
    // network.
    AppSession::setOffline(false);
    const MedAttachment a =
        run(MedStore::addAttachment("p1", std::nullopt, "photo", "x", "x.jpg", "image/jpeg",
                                    testing_support::imageBytes(QImage(8, 8, QImage::Format_RGB32), "JPEG")));
    openPage(a);
    tapKey("attRemove");
    QDialog* reason = dialog("prompt");
    ASSERT_TRUE(reason);
    typeInto(reason, "prompt-field", "duplicate");
    tapIn(reason, "prompt-ok");
    // Unlike the offline check, this one comes after the reason was given; still no request goes
    // out.
    EXPECT_EQ(answerAlert(), L::t("med.attSyncFirst"));
    EXPECT_TRUE(sent("Med/AttachRemove").isEmpty());
    EXPECT_FALSE(stored(a.Id).Removed);
}

TEST_F(AttachmentPageTest, TheRemovalRightIsCheckedInTheActionToo) {
    const MedAttachment consent = uploaded("consent", "application/pdf", pdfOf(600), true);
    // A consent can be removed only if the page allows it, the user treats and the user is an
    // admin. Each of the last three rows takes one of these away.
    struct Case {
        const char* name;
        bool canRemove, treats, admin, removable;
    } cases[] = {
        {"admin who treats", true, true, true, true},
        {"not allowed here", false, true, true, false},
        {"does not treat", true, false, true, false},
        {"consent, not admin", true, true, false, false},
    };
    for (const Case& c : cases) {
        MedEssentials med = AppSession::med();
        med.canTreat = c.treats;
        med.admin = c.admin;
        AppSession::setMed(med);
        // The admin flag is held both in the medical settings and in the user snapshot, so the two
        // are set alike.
        AppSession::setSnapshot(
            Js(OJson::parse(std::string(R"({"ok": true, "user": {"userName": "omar", "isAdmin": )") +
                            (c.admin ? "true" : "false") + "}}")));
        // Built after the session is changed, because the remove button is present or absent from
        // the start.
        AttachmentPage page(consent, c.canRemove);
        EXPECT_EQ(page.removable(), c.removable) << c.name;
        EXPECT_EQ(page.findChild<QWidget*>("attRemove") != nullptr, c.removable) << c.name;
        // The allowed case stops here, since calling remove() would raise the prompt and wait for
        // an answer.
        if (c.removable) continue;
        // Called without the button: nothing is asked or sent.
        auto removing = page.remove();
        // There is no event to wait for when nothing should happen, so a wrongly raised dialog
        // gets a moment to appear.
        QTest::qWait(30);
        EXPECT_FALSE(dialogOpen("prompt")) << c.name;
        EXPECT_FALSE(dialogOpen("alert")) << c.name;
        // Finished before the page goes out of scope, as the task belongs to a call on that page.
        run(std::move(removing));
    }
    EXPECT_TRUE(sent("Med/AttachRemove").isEmpty());
}

}  // namespace

#include "attachment_page_test.moc"
