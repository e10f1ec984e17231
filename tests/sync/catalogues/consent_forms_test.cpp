/*
 * Checks the consent form catalogue and the doctor's signature in their two homes: on the clinic
 * server, with the session's med block as the copy that is read, and in the local store for the
 * demo or a pending registration. Tests pick the home through the `AppSession` flags, then compare
 * what `ConsentForms` returns with the raw stored JSON or the request the server received. A save
 * answers `nullopt` on success and a message to show otherwise.
 */
#include "sync/catalogues/catalogue_fixture.h"

#include <mutex>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"

using testing_support::run;

namespace {

// The text follows from the id, "Text of c1" for "c1", so a form is valid to save unless a test
// spoils it.
ConsentForm consentForm(const char* id, const char* title = "Title", bool active = true) {
    ConsentForm f;
    f.id = id;
    f.title = title;
    f.text = "Text of " + f.id;
    f.active = active;
    return f;
}

QStringList consentFormIds(const QList<ConsentForm>& forms) {
    QStringList out;
    for (const ConsentForm& f : forms) out << f.id;
    return out;
}

class ConsentFormsTest : public CatalogueTest {
  protected:
    // The fixed time makes the "updatedAt" stamp and the clock-based id predictable.
    void SetUp() override {
        CatalogueTest::SetUp();
        run(L::setLang("ar"));
        Clock::setSource([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7)); });
    }
    // Puts Arabic back because a test may have switched the language, which is shared by the whole
    // process.
    void TearDown() override {
        Clock::setSource({});
        run(L::setLang("ar"));
        CatalogueTest::TearDown();
    }
    // Sets the forms as if the server had sent them with the session; no request is made.
    void serverForms(const OJson& forms) {
        QList<Js> list;
        for (const OJson& f : forms) list.append(Js(f));
        med().consentForms = list;
        applyMed();
    }
    // The raw local list, kept per clinic; `nullopt` shows that nothing was written on the device.
    std::optional<OJson> stored() { return run(LocalStore::getJson("clinic-a:consent-forms")); }
};

// Of the three starters only "s1" asks for the doctor. In French the title is translated while the
// text stays Arabic, and an unknown id gives an empty form title.
TEST_F(ConsentFormsTest, WithoutStoredFormsThereAreTheThreeStarters) {
    const QList<ConsentForm> all = run(ConsentForms::all());
    EXPECT_EQ(consentFormIds(all), QStringList({"s1", "s2", "s3"}));
    for (const ConsentForm& f : all) {
        EXPECT_TRUE(f.active);
        EXPECT_FALSE(f.stored);
        EXPECT_TRUE(f.askProc);
        EXPECT_FALSE(f.witness);
        EXPECT_EQ(f.doctor, f.id == "s1");
    }
    EXPECT_EQ(all[0].title, QString::fromUtf8("موافقة على إجراء طبي"));
    EXPECT_EQ(all[0].titleEn, "Consent to a medical procedure");
    EXPECT_TRUE(all[1].textEn.startsWith("I, the undersigned [Patient name], consent to receiving"));
    EXPECT_TRUE(all[2].text.startsWith(QString::fromUtf8("أنا الموقّع أدناه [اسم المريض]")));
    run(L::setLang("fr"));
    EXPECT_EQ(ConsentForms::starter("s3").title,
              QString::fromUtf8("Consentement à la photographie de l'état"));
    EXPECT_TRUE(ConsentForms::starter("s3").text.startsWith(QString::fromUtf8("أنا")));
    EXPECT_EQ(ConsentForms::starter("s9").title, "");
}

// The stored "s2" replaces the starter in its place, between "s1" and "s3". The other stored forms
// follow in the order the server gave, "c1" before "c0", and the inactive "c0" is missing only
// from `active()`.
TEST_F(ConsentFormsTest, StoredFormsTakeTheirStartersPlaceAndTheOthersFollow) {
    serverForms(OJson::parse(R"([{"id":"c1","title":"Mine","text":"x"},{"id":"s2","title":"Own s2","text":"y",
        "doctor":false},{"id":"c0","title":"Zero","text":"z","active":false}])"));
    const QList<ConsentForm> all = run(ConsentForms::all());
    EXPECT_EQ(consentFormIds(all), QStringList({"s1", "s2", "s3", "c1", "c0"}));
    EXPECT_EQ(all[1].title, "Own s2");
    EXPECT_FALSE(all[1].doctor);
    EXPECT_TRUE(all[1].stored);
    EXPECT_TRUE(all[3].askProc);  // absent on the server: true
    EXPECT_EQ(consentFormIds(run(ConsentForms::active())), QStringList({"s1", "s2", "s3", "c1"}));
}

// With "c1" and "c3" taken the gap "c2" is used. Once 1 to 999 are all taken, the number comes
// from the clock instead: its milliseconds modulo 100000000.
TEST_F(ConsentFormsTest, NewIdsTakeTheFirstFreeNumber) {
    serverForms(OJson::parse(R"([{"id":"c1"},{"id":"c3"}])"));
    EXPECT_EQ(run(ConsentForms::newId()), "c2");
    OJson many = OJson::array();
    for (int i = 1; i <= 999; ++i) many.push_back({{"id", "c" + std::to_string(i)}});
    serverForms(many);
    const QString id = run(ConsentForms::newId());
    EXPECT_EQ(id, "c" + QString::number(QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7)).toMSecsSinceEpoch() %
                                        100000000));
}

// Ids sort as text, so "c10" stands before "c2". Removing "c4" deletes it, but removing "s2"
// stores it as inactive: with no stored entry, the built-in starter would simply show again.
TEST_F(ConsentFormsTest, TheDemoKeepsALocalListSortedByIdWhereStartersStopInsteadOfGoing) {
    AppSession::setDemo(true);
    EXPECT_EQ(run(ConsentForms::save(consentForm("c2"), false)), std::nullopt);
    EXPECT_EQ(run(ConsentForms::save(consentForm("c10"), false)), std::nullopt);
    EXPECT_EQ(run(ConsentForms::save(consentForm("c4"), false)), std::nullopt);
    ConsentForm s2 = ConsentForms::starter("s2");
    EXPECT_EQ(run(ConsentForms::save(s2, true)), std::nullopt);
    EXPECT_EQ(run(ConsentForms::save(consentForm("c4"), true)), std::nullopt);

    QStringList storedIds;
    const OJson list = *stored();
    for (const OJson& f : list) storedIds << QString::fromStdString(f["id"].get<std::string>());
    EXPECT_EQ(storedIds, QStringList({"c10", "c2", "s2"}));
    const OJson kept = list[2];
    EXPECT_EQ(kept["active"], false);
    EXPECT_EQ(kept["updatedBy"], "omar");
    EXPECT_EQ(kept["updatedAt"], "2026-03-10T09:05:07");

    const QList<ConsentForm> all = run(ConsentForms::all());
    EXPECT_EQ(consentFormIds(all), QStringList({"s1", "s2", "s3", "c10", "c2"}));
    EXPECT_FALSE(all[1].active);
    EXPECT_EQ(server.count("Med/ConsentSave"), 0);
}

// Both fields are bad at first, so the message shows which check comes first. A refused save must
// write nothing.
TEST_F(ConsentFormsTest, ATitleOfSpacesIsRefusedBeforeTheTextIsLookedAt) {
    AppSession::setDemo(true);
    ConsentForm f = consentForm("c1", "   ");
    f.text = "";
    EXPECT_EQ(run(ConsentForms::save(f, false)), L::t("consent.needTitle"));
    f.title = "T";
    EXPECT_EQ(run(ConsentForms::save(f, false)), L::t("consent.needText"));
    EXPECT_FALSE(stored());
}

// A pending registration uses the local list, as the demo does. Changing a returned form must not
// alter what the next load gives.
TEST_F(ConsentFormsTest, LocalFormsHandedOutAreCopies) {
    AppSession::setPendingReg(true);
    run(ConsentForms::save(consentForm("c1", "Original"), false));
    QList<ConsentForm> local = run(ConsentForms::_loadLocal());
    local[0].title = "Changed";
    EXPECT_EQ(run(ConsentForms::_loadLocal())[0].title, "Original");
}

// Forms saved under one owner must stay invisible under the next, even if the list was already
// loaded. The scope and the store's owner are switched together, since the session and the store
// each hold their own.
TEST_F(ConsentFormsTest, TheLocalListOfOneOwnerIsNeverShownToAnother) {
    AppSession::setDemo(true);
    run(LocalStore::useDemo(true));
    AppSession::setScope("demo:demo");
    run(ConsentForms::save(consentForm("c1", "Demo form"), false));
    EXPECT_EQ(consentFormIds(run(ConsentForms::all())), QStringList({"s1", "s2", "s3", "c1"}));

    // Leaving the demo for a pending registration of a real clinic.
    run(LocalStore::useDemo(false));
    AppSession::setDemo(false);
    AppSession::setPendingReg(true);
    AppSession::setScope("clinic-a:omar");
    EXPECT_EQ(consentFormIds(run(ConsentForms::all())), QStringList({"s1", "s2", "s3"}));
    run(ConsentForms::save(consentForm("c7", "Clinic form"), false));

    AppSession::setScope("clinic-b:sara");
    run(LocalStore::useOwner("clinic-b:sara"));
    EXPECT_EQ(consentFormIds(run(ConsentForms::all())), QStringList({"s1", "s2", "s3"}));

    AppSession::setScope("clinic-a:omar");
    run(LocalStore::useOwner("clinic-a:omar"));
    // "c7" is back, so it was hidden from the other owner and not lost; the demo's "c1" is still
    // absent.
    EXPECT_EQ(consentFormIds(run(ConsentForms::all())), QStringList({"s1", "s2", "s3", "c7"}));
}

TEST_F(ConsentFormsTest, OnTheServerASaveSendsTheFormAndTakesTheRepliedList) {
    // The mutex guards `received`, which the handler writes and the test reads.
    std::mutex m;
    OJson received;
    server.handle("Med/ConsentSave", [&](const ClinicRequest& r) {
        std::lock_guard lock(m);
        received = r.json();
        return ClinicReply::ok(
            {{"forms", OJson::array({{{"id", "c1"}, {"title", "Saved"}, {"text", "x"}}})}});
    });
    EXPECT_EQ(run(ConsentForms::save(consentForm("c1"), true)), std::nullopt);
    {
        std::lock_guard lock(m);
        EXPECT_EQ(received["id"], "c1");
        EXPECT_EQ(received["remove"], true);
        // The exact count makes a field added to or dropped from the request show up here.
        EXPECT_EQ(received.size(), 13u);
    }
    ASSERT_EQ(AppSession::med().consentForms.size(), 1);
    // Index 3 is the first place after the three starters. The title "Saved" comes from the reply,
    // not from the form that was sent.
    EXPECT_EQ(run(ConsentForms::all())[3].title, "Saved");
    EXPECT_FALSE(stored());

    // A refusal with a message returns it unchanged, one without gives the general error text, and
    // neither touches the list taken from the earlier reply.
    server.handle("Med/ConsentSave",
                  [](const ClinicRequest&) { return ClinicReply::refuse(QString("Not yours")); });
    EXPECT_EQ(run(ConsentForms::save(consentForm("c1"), false)), "Not yours");
    server.handle("Med/ConsentSave", [](const ClinicRequest&) { return ClinicReply::refuse(std::nullopt); });
    EXPECT_EQ(run(ConsentForms::save(consentForm("c1"), false)), L::t("error"));
    EXPECT_EQ(AppSession::med().consentForms.size(), 1);
}

// On the server the signature is replaced only after an accepted save: the refused empty one
// leaves the old image in place. The demo starts with none although the session still holds the
// server's, and keeps its own under a key that names the user as well as the clinic.
TEST_F(ConsentFormsTest, TheSignatureIsKeptLocallyOrOnTheServer) {
    const QString png = "data:image/png;base64,iVBORw0KGgo=";
    EXPECT_EQ(run(ConsentForms::signature()), "");
    std::mutex m;
    QString sent;
    server.handle("Med/SignatureSave", [&](const ClinicRequest& r) {
        std::lock_guard lock(m);
        sent = r.field("png").value_or("?");
        return ClinicReply::ok();
    });
    EXPECT_EQ(run(ConsentForms::saveSignature(png)), std::nullopt);
    {
        std::lock_guard lock(m);
        EXPECT_EQ(sent, png);
    }
    EXPECT_EQ(run(ConsentForms::signature()), png);
    server.handle("Med/SignatureSave",
                  [](const ClinicRequest&) { return ClinicReply::refuse(QString("No")); });
    EXPECT_EQ(run(ConsentForms::saveSignature("")), "No");
    EXPECT_EQ(AppSession::med().signature, png);

    AppSession::setDemo(true);
    EXPECT_EQ(run(ConsentForms::signature()), "");
    EXPECT_EQ(run(ConsentForms::saveSignature("data:image/png;base64,AAAA")), std::nullopt);
    EXPECT_EQ(run(ConsentForms::signature()), "data:image/png;base64,AAAA");
    EXPECT_EQ(*run(LocalStore::getJson("clinic-a:omar:consent-signature")), "data:image/png;base64,AAAA");
}

// A refusal is returned as a message, but a request that fails outright is thrown, so callers of
// `save` have to handle both.
TEST_F(ConsentFormsTest, AFailedServerRequestReachesTheCaller) {
    server.inject("Med/ConsentSave", {testing_support::ClinicFault::Kind::HtmlError, "down", true, 500});
    EXPECT_ANY_THROW(run(ConsentForms::save(consentForm("c1"), false)));
}

}  // namespace
