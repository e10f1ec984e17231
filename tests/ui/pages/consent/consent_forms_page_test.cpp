// The consent forms page against the stand-in: the starters with their pill and no delete, use
// counts by the form a consent was made from, a refused stop, the read-only page offline, and the
// demo that keeps its forms on the device.
#include "ui/pages/consent/consent_forms_page.h"

#include <gtest/gtest.h>

#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/pill.h"
#include "support/async.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/pages/consent/consent_editor.h"
#include "ui/pages/patient/patient_fixture.h"

namespace {

using testing_support::run;

// Opens the consent forms page for a signed-in clinic, works its list and editor by tapping, and
// compares the page's state with the number of save requests the server counted. The fixture
// resets the shared forms state before and after each test, because that state outlives a page.
// Tests that change the session do so before opening the page, so that it is built under the demo,
// offline or pending state they are about.
class ConsentFormsPageTest : public PatientUiTest {
  protected:
    void SetUp() override {
        PatientUiTest::SetUp();
        ConsentForms::_reset();
        // Wide enough for the editor to stand beside the list, so tests can reach its fields
        // without opening another page.
        window.resize(1200, 900);
    }
    void TearDown() override {
        closeDialogs();
        AppSession::setDemo(false);
        AppSession::setOffline(false);
        ConsentForms::_reset();
        PatientUiTest::TearDown();
    }
    // The forms can be loaded before their rows exist, so pending events are run once more before
    // the page is handed out.
    ConsentFormsPage* openForms() {
        auto* page = open(new ConsentFormsPage);
        EXPECT_TRUE(waitFor([page] { return page->forms().has_value(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // A missing pill reads as empty text, which lets a test compare with "" to say that none is
    // shown.
    QString pillText(const QString& key) {
        auto* pill = find<Pill>(key);
        return pill ? pill->text() : QString();
    }
    // False for a button that is missing or hidden as well as for one that is disabled. Tests use
    // present() where the button must not exist at all.
    bool tappable(const QString& key) {
        auto* b = nav->top()->findChild<KitTap*>(key);
        return b && b->isVisible() && b->tappable();
    }
    bool present(const QString& key) { return nav->top()->findChild<QWidget*>(key) != nullptr; }
};

TEST_F(ConsentFormsPageTest, StartersShowTheirPillAndUsesAndCannotBeDeleted) {
    signIn();
    const MedPatient p = storedPatient(QStringLiteral("Rana Khalil"));
    const ConsentForm s1 = ConsentForms::starter(QStringLiteral("s1"));
    // Signed in English: the caption holds the English title, the row still counts it by its form.
    run(MedStore::addAttachment(p.Id, std::nullopt, QStringLiteral("consent"), s1.titleEn + " · Extraction",
                                QStringLiteral("consent-2026-03-01-0905.pdf"),
                                QStringLiteral("application/pdf"), QByteArray("%PDF-"), std::nullopt,
                                QStringLiteral("s1")));
    ConsentFormsPage* page = openForms();
    ASSERT_EQ(page->forms()->size(), 3);
    for (const char* id : {"s1", "s2", "s3"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(find(QStringLiteral("consentRow-") + id));
        EXPECT_EQ(pillText(QStringLiteral("consentStarter-") + id),
                  L::t(QStringLiteral("consent.starterPill")));
    }
    // These two fix the English wording for one use and for none. The single attachment stored
    // above counts for s1 alone.
    EXPECT_EQ(pillText("consentUses-s1"), "Used once");
    EXPECT_EQ(pillText("consentUses-s2"), "Used 0 times");
    // The first form is selected without a tap.
    EXPECT_EQ(page->selected(), std::optional<QString>("s1"));
    EXPECT_TRUE(find("consentEditor")) << "the wide page shows the editor beside the list";
    EXPECT_TRUE(tappable("consentStop"));
    EXPECT_FALSE(present("consentDelete"));
    EXPECT_TRUE(tappable("consentNew"));
    picture(QStringLiteral("consent-forms"));
    tapKey("consentRow-s3");
    EXPECT_EQ(page->selected(), std::optional<QString>("s3"));
    EXPECT_FALSE(present("consentDelete"));
}

TEST_F(ConsentFormsPageTest, StoppingAFormWhoseTitleWasClearedIsRefused) {
    signIn();
    openForms();
    // Blanks alone count as no title. The stop is refused before anything is sent, as the count of
    // 0 below shows.
    typeInto(nav->top(), QStringLiteral("consentTitle"), QStringLiteral("   "));
    tapKey("consentStop");
    EXPECT_EQ(answerAlert(), L::t(QStringLiteral("consent.needTitle")));
    EXPECT_EQ(server.count("Med/ConsentSave"), 0);
}

TEST_F(ConsentFormsPageTest, ASavedFormComesBackFromTheServerAndCanThenBeDeleted) {
    signIn();
    ConsentFormsPage* page = openForms();
    tapKey("consentNew");
    // The new form is selected under its id before any save has been sent: the count is still only
    // 1 after the explicit save further down.
    ASSERT_TRUE(waitFor([page] { return page->selected() == std::optional<QString>("c1"); }));
    EXPECT_EQ(find<KitText>("consentRowTitle-c1")->text(), L::t(QStringLiteral("consent.new")));
    typeInto(nav->top(), QStringLiteral("consentTitle"), QStringLiteral("Photo consent"));
    typeInto(nav->top(), QStringLiteral("consentText"),
             QStringLiteral("I agree to photos of [Patient name]."));
    tapKey("consentSaveForm");
    // The three starters come first, so the new form is the fourth, at index 3. The list may be
    // unset while it is read again, hence the check before its size.
    ASSERT_TRUE(waitFor([page] {
        return page->forms() && page->forms()->size() == 4 && page->forms()->at(3).title == "Photo consent";
    }));
    EXPECT_EQ(server.count("Med/ConsentSave"), 1);
    EXPECT_EQ(page->selected(), std::optional<QString>("c1")) << "the selection survives the reload";
    // Deleting is offered for a saved form that is no starter, and the button may appear a little
    // after the list.
    ASSERT_TRUE(waitFor([this] { return present("consentDelete"); }));
    tapKey("consentDelete");
    EXPECT_EQ(answerConfirm(true), L::t(QStringLiteral("consent.deleteAsk")));
    ASSERT_TRUE(waitFor([page] { return page->forms() && page->forms()->size() == 3; }));
    // The deletion goes out through the same request as a save, so one save and one deletion make
    // 2.
    EXPECT_EQ(server.count("Med/ConsentSave"), 2);
}

TEST_F(ConsentFormsPageTest, OfflineTheListIsReadOnlyWithItsReason) {
    signIn();
    // Set after signing in, which needs the server, and before the page is opened.
    AppSession::setOffline(true);
    openForms();
    auto* band = find("consentBlocked");
    ASSERT_TRUE(band);
    EXPECT_FALSE(present("consentNew"));
    EXPECT_FALSE(tappable("consentSaveForm"));
    EXPECT_FALSE(tappable("consentStop"));
    auto* title = find<Field>("consentTitle");
    ASSERT_TRUE(title);
    // The title can still be read offline but not edited.
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(ConsentFormsPage::blockedReason(), L::t(QStringLiteral("consent.online")));
    picture(QStringLiteral("consent-forms-offline"));
}

TEST_F(ConsentFormsPageTest, TheDemoAndAPendingRegistrationWorkOfflineOnTheDevice) {
    signIn();
    // The first round is the demo without a pending registration, the second the reverse. Both are
    // offline, and in both the page must stay editable.
    for (const bool demo : {true, false}) {
        SCOPED_TRACE(demo ? "demo" : "pending registration");
        AppSession::setDemo(demo);
        AppSession::setPendingReg(!demo);
        AppSession::setOffline(true);
        // The first round stops s1, so the shared forms state is reset before the next one begins.
        ConsentForms::_reset();
        EXPECT_EQ(ConsentFormsPage::blockedReason(), std::nullopt);
        ConsentFormsPage* page = openForms();
        EXPECT_FALSE(present("consentBlocked"));
        tapKey("consentStop");
        ASSERT_TRUE(waitFor([page] { return page->forms() && !page->forms()->at(0).active; }));
        EXPECT_TRUE(page->forms()->at(0).stored) << "a stopped starter is stored on the device";
        EXPECT_EQ(pillText("consentStopped-s1"), L::t(QStringLiteral("consent.stopped")));
        // The stopped pill takes the place of the starter pill.
        EXPECT_EQ(pillText("consentStarter-s1"), "");
        nav->pop();
        QCoreApplication::processEvents();
    }
    // TearDown clears the demo and offline flags but not this one, so the test clears it itself.
    AppSession::setPendingReg(false);
    EXPECT_EQ(server.count("Med/ConsentSave"), 0);
}

}  // namespace
