// The letterhead form against the clinic server stand-in: what it shows for the clinic and for a
// doctor, the JSON each save sends, the reload after it, refusals and a lost connection.
#include <QBuffer>
#include <QComboBox>
#include <QDir>

#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/picker.h"
#include "support/image_bytes.h"
#include "support/pictures.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/letterhead/letterhead_editor.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

OJson headJson(const char* title) {
    return {{"title", title}, {"lines", "Line"}, {"titleEn", ""}, {"linesEn", ""}};
}

// The members are public because the lambdas in the table of saves reach them through a
// LetterheadForm reference, which protected access would not allow from a derived test class.
class LetterheadForm : public AdminUiTest {
  public:
    // Two doctors (one without a full name, one with a head of her own), the clinic's head on
    // pre-printed paper of a margin the form does not offer.
    void SetUp() override {
        AdminUiTest::SetUp();
        signIn([](OJson& e) {
            e["doctors"] = OJson::array({{{"userName", "Sami"}, {"fullName", "Dr. Sami Haddad"}},
                                         {{"userName", "rana"}, {"fullName", ""}}});
            // Only rana has a head here; Sami has no entry, which is the case where the clinic's
            // head is used.
            e["letterhead"] = {
                {"clinic", headJson("Al-Noor Clinic")},
                {"logo", "data:image/png;base64,bm90IGFuIGltYWdl"},
                {"topMm", 15},
                {"doctors", OJson::array({{{"user", "rana"}, {"head", headJson("Dr. Rana")}}})}};
        });
        server.handle(QStringLiteral("Med/LetterheadSave"), [this](const testing_support::ClinicRequest& r) {
            // Parsing without exceptions turns a malformed body into a discarded value, so it
            // shows up as a failed comparison and not as a throw inside the handler.
            sent.append(OJson::parse(r.body.toStdString(), nullptr, false));
            return reply;
        });
        editor = new LetterheadEditor;
        editor->resize(640, 900);
        // Children of a window that was never shown report isVisible() as false, so the visibility
        // checks need this.
        editor->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The form has no parent, so the fixture owns it and deletes it before the base is torn
        // down. If it is already gone the pointer is null and the delete does nothing.
        delete editor.data();
        AdminUiTest::TearDown();
    }
    QString text(const char* key) { return editor->findChild<Field*>(QString::fromLatin1(key))->text(); }
    void type(const char* key, const QString& value) {
        editor->findChild<Field*>(QString::fromLatin1(key))->setText(value);
    }
    // Index 0 is the clinic and the doctors follow from 1. The signal is sent by hand because Qt
    // emits activated only for a user's choice.
    void pickWho(int i) {
        QComboBox* combo = editor->findChild<Picker*>(QStringLiteral("lhWho"))->combo();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // Returns with the form idle, so a test can save again at once. The alert's text is kept in
    // alertText because a function using ASSERT_TRUE cannot return a value.
    void saveAndAnswer() {
        tapIn(editor, QStringLiteral("lhSave"));
        alertText = answerAlert();
        ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
    }

    QPointer<LetterheadEditor> editor;
    // The parsed bodies in order of arrival; a test that saves more than once clears it or looks
    // at the last one.
    QList<OJson> sent;
    // Read at each request, so a test changes it before saving.
    testing_support::ClinicReply reply = testing_support::ClinicReply::ok();
    QString alertText;
};

TEST_F(LetterheadForm, ShowsTheClinicHeadPlainPaperForAnUnofferedMarginAndListsDoctorsByName) {
    EXPECT_EQ(text("lhTitle"), QStringLiteral("Al-Noor Clinic"));
    EXPECT_EQ(editor->topMm(), 0) << "15 mm is not offered";
    QComboBox* who = editor->findChild<Picker*>(QStringLiteral("lhWho"))->combo();
    // The clinic and the two doctors.
    ASSERT_EQ(who->count(), 3);
    EXPECT_EQ(who->itemText(0), QStringLiteral("The clinic (everyone)"));
    EXPECT_EQ(who->itemText(1), QStringLiteral("Dr. Sami Haddad"));
    // Without a full name the user name stands in.
    EXPECT_EQ(who->itemText(2), QStringLiteral("rana"));
    EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("lhPaper"))->isVisible());
    // A stored logo that does not decode shows no thumbnail; the form stays usable.
    EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("lhThumb"))->isVisible());
    // Removal stays on offer although there is no thumbnail, so a logo that cannot be shown can
    // still be taken off.
    EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("lhLogoRemove"))->isVisible());
    EXPECT_FALSE(pictures::save(editor->grab().toImage(), QStringLiteral("pages"),
                                QStringLiteral("letterhead-clinic"), QStringLiteral("en"))
                     .isEmpty());
}

TEST_F(LetterheadForm, ADoctorWithoutAHeadShowsEmptyFieldsAndNoLogoOrPaper) {
    pickWho(1);
    EXPECT_EQ(editor->whoUser(), QStringLiteral("Sami"));
    EXPECT_EQ(text("lhTitle"), QString());
    EXPECT_EQ(text("lhLines"), QString());
    // Paper belongs to the clinic's letterhead, so the choice disappears while a doctor is picked.
    EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("lhPaper"))->isVisible());
    // Her draft with the empty head has no entry of his, so his prints get the clinic's head.
    EXPECT_EQ(editor->draft().forDoctor(QStringLiteral("sami")).title, QStringLiteral("Al-Noor Clinic"));
    pickWho(2);
    EXPECT_EQ(text("lhTitle"), QStringLiteral("Dr. Rana"));
    // Blanks count as empty: with the other texts empty too, her head is dropped from the draft
    // and she falls back to the clinic's.
    type("lhTitle", QStringLiteral("  "));
    type("lhLines", QString());
    EXPECT_EQ(editor->draft().forDoctor(QStringLiteral("rana")).title, QStringLiteral("Al-Noor Clinic"));
}

TEST_F(LetterheadForm, EachSaveSendsItsObject) {
    struct Case {
        const char* name;
        std::function<void(LetterheadForm&)> edit;
        // Compared as a whole object, so an extra key fails as much as a missing one.
        OJson expected;
    };
    const std::vector<Case> cases{
        {"clinic, logo untouched: no logo key, the unoffered margin as 0",
         [](LetterheadForm& t) { t.type("lhTitle", QStringLiteral("  New title ")); },
         {{"who", ""},
          {"title", "New title"},
          {"lines", "Line"},
          {"titleEn", ""},
          {"linesEn", ""},
          {"topMm", 0}}},
        {"clinic, logo removed, pre-printed 35 mm",
         [](LetterheadForm& t) {
             // A removed logo is sent as an empty text, unlike an untouched one, whose key is left
             // out.
             t.editor->removeLogo();
             t.editor->setTopMm(35);
         },
         {{"who", ""},
          {"title", "Al-Noor Clinic"},
          {"lines", "Line"},
          {"titleEn", ""},
          {"linesEn", ""},
          {"topMm", 35},
          {"logo", ""}}},
        {"a doctor's empty head: four empty texts",
         [](LetterheadForm& t) { t.pickWho(1); },
         {{"who", "Sami"}, {"title", ""}, {"lines", ""}, {"titleEn", ""}, {"linesEn", ""}}},
    };
    for (const Case& c : cases) {
        pickWho(0);
        c.edit(*this);
        sent.clear();
        saveAndAnswer();
        ASSERT_EQ(sent.size(), 1) << c.name;
        EXPECT_EQ(sent[0], c.expected) << c.name << "\n" << sent[0].dump();
        EXPECT_EQ(
            alertText,
            QStringLiteral("The letterhead is saved; every device of the clinic prints it once it syncs."))
            << c.name;
        // A save ends the pending logo change, also after a removal; otherwise the next clinic
        // save would send the logo key again.
        EXPECT_FALSE(editor->logoChanged());
    }
}

TEST_F(LetterheadForm, ASavedLetterheadIsReloadedFromTheServer) {
    OJson e = standIn.reference().essentials();
    // Differs from what the form sends, so this title can only appear through a reload.
    e["letterhead"]["clinic"]["title"] = "Saved on the server";
    standIn.reference().setEssentials(e);
    const int before = server.count(QStringLiteral("Med/Essentials"));
    saveAndAnswer();
    // The exact number of fetches is left open; one more is enough.
    EXPECT_GT(server.count(QStringLiteral("Med/Essentials")), before);
    // The session and the form must both take the reloaded letterhead.
    EXPECT_EQ(AppSession::med().letterhead.clinic.title, QStringLiteral("Saved on the server"));
    EXPECT_EQ(text("lhTitle"), QStringLiteral("Saved on the server"));
}

TEST_F(LetterheadForm, ARefusalShowsItsMessageAndKeepsTheEditsAndThePickedLogo) {
    QImage logo(1200, 300, QImage::Format_ARGB32);
    logo.fill(Qt::darkGreen);
    run(editor->useLogoBytes(testing_support::imageBytes(logo)));
    // The rest of the test depends on a pending logo, so it stops here if the image was not taken.
    ASSERT_TRUE(editor->logoChanged());
    EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("lhThumb"))->isVisible());
    type("lhTitle", QStringLiteral("Typed"));
    const std::vector<std::pair<testing_support::ClinicReply, QString>> cases{
        {testing_support::ClinicReply::refuse(QStringLiteral("Only administrators")),
         QStringLiteral("Only administrators")},
        {testing_support::ClinicReply::refuse(std::nullopt), QStringLiteral("Error")}};
    for (const auto& [refusal, shown] : cases) {
        reply = refusal;
        saveAndAnswer();
        EXPECT_EQ(alertText, shown);
        EXPECT_EQ(text("lhTitle"), QStringLiteral("Typed"));
        EXPECT_TRUE(editor->logoChanged());
        ASSERT_FALSE(sent.isEmpty());
        // The list is not cleared between the rounds, so the last entry is this round's save.
        EXPECT_TRUE(sent.back().contains("logo")) << "a second attempt sends the same logo";
    }
}

TEST_F(LetterheadForm, ALostConnectionSaysTheServerIsNeeded) {
    serverDown();
    saveAndAnswer();
    EXPECT_EQ(alertText, QStringLiteral("The letterhead is kept on the server: a connection is needed."));
    // No reload can succeed here, and the form keeps the title it had.
    EXPECT_EQ(text("lhTitle"), QStringLiteral("Al-Noor Clinic"));
}

TEST_F(LetterheadForm, AnImageThatCannotBeUsedIsRefusedAndTheLogoStays) {
    const QString before = editor->logo();
    // The call is started but not yet waited for: it shows an alert, and running it to its end
    // first would wait for an answer that cannot come.
    auto using_ = editor->useLogoBytes(QByteArray("no picture"));
    EXPECT_EQ(
        answerAlert(),
        QStringLiteral(
            "The image could not be read, or is still too large once reduced. Try a simpler PNG or JPEG."));
    run(std::move(using_));
    // The logo from the essentials stays and no change is pending, so a later save would leave the
    // logo key out.
    EXPECT_EQ(editor->logo(), before);
    EXPECT_FALSE(editor->logoChanged());
}

}  // namespace
