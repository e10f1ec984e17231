// The doctor's approval application: its status card, the form's checks, the card picture made on
// a worker, and the request with the essentials refreshed.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "nuv_ui/controls/kit_text.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/doctor_application/card_picture.h"
#include "ui/pages/admin/doctor_application/doctor_apply_page.h"

using testing_support::ClinicFault;

// Runs the application form from picking a card to the server's answer. The fixture supplies what
// a user would bring: a picture file, a file picker that answers at once and a doctor record
// placed in the essentials at sign-in. That record must be set before the page opens, since the
// form is filled from it. Shrinking the picture takes time, so a test waits for the page's picture
// before sending, and each send ends in an alert that has to be answered before the requests or
// the session are checked.
class DoctorApplyTest : public AdminUiTest {
  protected:
    // A 3000 by 2000 picture file, as a phone takes them.
    QString bigPicture() {
        QImage image(3000, 2000, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so it is filled to give the same picture on
        // each run.
        image.fill(QColor(30, 120, 90));
        const QString path = files.filePath("card.png");
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The given path stands for the user's choice, so no file dialog opens; the default, nullopt,
    // is a picker closed without a choice.
    DoctorApplyPage* openApply(std::optional<QString> picked = std::nullopt) {
        return open(new DoctorApplyPage([picked](QWidget*, bool) -> QCoro::Task<std::optional<QString>> {
            co_return picked;
        }));
    }
    void withDoctor(OJson doctor) {
        // Replaces the whole doctor object, so a field that a test leaves out is absent and does
        // not keep an earlier value.
        signIn([doctor](OJson& e) { e["doctor"] = doctor; });
    }
    QTemporaryDir files;
};

TEST_F(DoctorApplyTest, TheStatusCardFollowsTheApplicationsState) {
    const struct {
        bool isDoctor;
        int status;
        const char* key;
    } cases[] = {{true, 2, "med.applyApproved"}, {true, 3, "med.applyRejected"}, {true, 1, "med.applyPending"},
                 {false, 0, "med.applyNone"}};
    signIn();
    for (const auto& c : cases) {
        // The session is changed through a copy that is set back, and the page is opened
        // afterwards so that its card is built from the new state.
        MedEssentials med = AppSession::med();
        med.doctor.isDoctor = c.isDoctor;
        med.doctor.status = c.status;
        med.doctor.note = c.status == 3 ? "The licence picture is blurred" : "";
        AppSession::setMed(med);
        auto* page = openApply();
        EXPECT_EQ(find<KitText>("applyStatus", page)->text(), L::t(c.key)) << c.key;
        if (c.status == 3) {
            EXPECT_EQ(find<KitText>("applyNote", page)->text(), L::t("med.applyNote") + " The licence picture is blurred");
            picture("apply-rejected");
        }
        nav->pop();
    }
}

TEST_F(DoctorApplyTest, TheFormIsCheckedBeforeAnythingIsSent) {
    withDoctor({{"isDoctor", false}, {"hasLicenseImage", false}, {"fullName", ""}, {"specialty", "Dermatology"}});
    DoctorApplyPage* page = openApply();
    EXPECT_EQ(page->specialty(), 6);  // matched in the interface language
    EXPECT_EQ(find<Field>("applyName")->text(), "Omar Haddad");  // the user's own name
    // Trimmed, this is two characters, which is too short, while the licence number is good; only
    // the name can cause the refusal.
    typeInto(page, "applyName", " Om ");
    typeInto(page, "applyLicense", "L-77");
    tapKey("applySend");
    EXPECT_EQ(answerAlert(), L::t("med.applyNeed"));
    typeInto(page, "applyName", "Omar Haddad");
    // Now the name is good and the licence number trims to the single character "7", so the same
    // alert comes from the other field.
    typeInto(page, "applyLicense", " 7 ");
    tapKey("applySend");
    EXPECT_EQ(answerAlert(), L::t("med.applyNeed"));
    typeInto(page, "applyLicense", "L-77");
    tapKey("applySend");
    EXPECT_EQ(answerAlert(), L::t("med.applyNeedCard"));
    // The offline check comes after the card check, so a card is put on file as well; otherwise
    // the missing card would be reported again. The page is already open and must notice both
    // changes.
    AppSession::setOffline(true);
    MedEssentials med = AppSession::med();
    med.doctor.hasLicenseImage = true;
    AppSession::setMed(med);
    tapKey("applySend");
    EXPECT_EQ(answerAlert(), L::t("med.applyOffline"));
    AppSession::setOffline(false);
    // Four sends were tried above, and none may have reached the server.
    EXPECT_TRUE(sent("Med/DoctorApply").isEmpty());
}

TEST_F(DoctorApplyTest, ThePickedCardIsShrunkToAJpegAndSentWithTheApplication) {
    withDoctor({{"isDoctor", false}, {"hasLicenseImage", false}, {"fullName", "Dr. Omar Haddad"}});
    DoctorApplyPage* page = openApply(bigPicture());
    typeInto(page, "applyLicense", "  L-2041 ");
    typeInto(page, "applySyndicate", " Damascus syndicate ");
    tapKey("applyCardFile");
    // The picture stays empty until the worker has finished, and the lines below dereference it.
    ASSERT_TRUE(waitFor([page] { return page->picture().has_value(); }));
    // The cast is needed because QBuffer takes a non-const pointer; the reader only reads from it.
    QImageReader reader(new QBuffer(const_cast<QByteArray*>(&*page->picture())));
    EXPECT_EQ(reader.format(), "jpeg");
    // The longer side is brought to 1600 and the other follows: 2000 × 1600 / 3000 = 1066.67, cut
    // to 1066.
    EXPECT_EQ(reader.size(), QSize(1600, 1066));
    // Whole kilobytes, rounded down: 2047 bytes would be shown as 1.
    EXPECT_EQ(find<KitText>("applyCardStatus")->text(), L::f("med.cardReady", {page->picture()->size() / 1024}));
    EXPECT_NE(find("applyCardPreview"), nullptr);
    picture("apply-card");
    tapKey("applySend");
    EXPECT_EQ(answerAlert(), L::t("med.applySent"));
    ASSERT_EQ(sent("Med/DoctorApply").size(), 1);
    const auto& r = sent("Med/DoctorApply")[0];
    EXPECT_EQ(r.field("fullName"), "Dr. Omar Haddad");
    // No specialty was given or chosen, so the form sends the general one.
    EXPECT_EQ(r.field("specialty"), L::t("med.spGeneral"));
    EXPECT_EQ(r.field("licenseNo"), "L-2041");
    EXPECT_EQ(r.field("syndicate"), "Damascus syndicate");
    EXPECT_EQ(r.field("image"), card_picture::dataUrl(*page->picture()));
    EXPECT_EQ(server.count("Med/Essentials"), 1);
    EXPECT_TRUE(AppSession::med().doctor.isDoctor);  // the refreshed essentials
    EXPECT_EQ(AppSession::med().doctor.status, 1);
    EXPECT_TRUE(waitFor([&] { return nav->top()->objectName() == "home"; }));
}

TEST_F(DoctorApplyTest, ACardOnFileIsNotSentAgainAndARefusalKeepsTheForm) {
    withDoctor({{"isDoctor", true}, {"status", 3}, {"hasLicenseImage", true}, {"fullName", "Dr. Omar Haddad"},
                {"licenseNo", "L-1"}, {"specialty", "Cardiology"}});
    server.inject("Med/DoctorApply", ClinicFault{ClinicFault::Kind::Refuse, "The licence number is unknown", true, 0, {}, 1});
    DoctorApplyPage* page = openApply();
    EXPECT_EQ(find<KitText>("applyCardStatus")->text(), "✓ " + L::t("med.cardOnFile"));
    tapKey("applySend");
    EXPECT_EQ(answerAlert(), "The licence number is unknown");
    EXPECT_EQ(nav->top(), page);
    // If busy stayed set after a refusal, the second send below could not go out.
    EXPECT_FALSE(page->busy());
    tapKey("applySend");
    answerAlert();
    // The refused request is recorded too, so index 1 is the second attempt.
    ASSERT_EQ(sent("Med/DoctorApply").size(), 2);
    // An empty image field is sent when the card is already on file and no new one was picked.
    EXPECT_EQ(sent("Med/DoctorApply")[1].field("image"), "");
    EXPECT_EQ(sent("Med/DoctorApply")[1].field("specialty"), L::t("med.spCardio"));
}

TEST_F(DoctorApplyTest, WithoutAConnectionTheSessionGoesOfflineAndSaysSo) {
    withDoctor({{"isDoctor", true}, {"status", 1}, {"hasLicenseImage", true}, {"fullName", "Dr. Omar Haddad"},
                {"licenseNo", "L-1"}});
    server.inject("Med/DoctorApply", ClinicFault{ClinicFault::Kind::Drop, {}, true, 0, {}, -1});
    DoctorApplyPage* page = openApply();
    tapKey("applySend");
    EXPECT_EQ(answerAlert(), L::t("med.applyOffline"));
    // Here the page itself turns the session offline after the dropped request; the test did not
    // set it.
    EXPECT_TRUE(AppSession::offline());
    EXPECT_FALSE(page->busy());
}

TEST_F(DoctorApplyTest, AFileThatIsNotAPictureIsToldAndKeepsThePreviousCard) {
    signIn();
    // The name ends in .jpg but the content is text, so only decoding the file can reveal the
    // problem.
    QFile bad(files.filePath("notes.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    DoctorApplyPage* page = openApply(bad.fileName());
    tapKey("applyCardPhoto");
    const QString told = answerAlert();
    EXPECT_TRUE(told.startsWith("The picture cannot be read")) << told.toStdString();
    // No card had been picked before, so keeping the previous one means that the picture stays
    // empty.
    EXPECT_FALSE(page->picture());
}
