// The patient file's insurance, attachments and lab history: what each card shows and counts, and
// what a tap on one of its rows opens.
#include <QCheckBox>
#include <QDialog>
#include <QScrollArea>
#include <algorithm>

#include "core/env/clock.h"
#include "data/records/insurance.h"
#include "data/records/lab.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/lab_view/lab_flag_pill.h"
#include "ui/pages/attachments/attachment_page.h"
#include "ui/pages/patient/patient_fixture.h"

namespace {

// Opens the patient editor and checks its insurance, attachments, lab and tickets cards against
// the store behind them. Patients, attachments and lab results are mostly put in before the page
// is opened; then badges, summaries and rows are looked up by key. The sheets a card opens are
// found as dialogs and driven the same way. A policy added in its sheet stays with the page until
// the file is saved, while attachments and tickets are stored at once and have to show up in a
// page that is already open.
InsCover patientCover(const QString& id, const QString& company, const QString& card) {
    InsCover c;
    c.id = id;
    c.compId = company;
    c.memberNo = card;
    return c;
}

}  // namespace

class PatientCardsTest : public PatientUiTest {
  protected:
    // The content is just the four bytes "jpeg", not a picture. Tests use the Id of the returned
    // record to find its card.
    MedAttachment attach(const QString& patientId, const QString& caption) {
        return testing_support::run(MedStore::addAttachment(patientId, std::nullopt, "photo", caption,
                                                            caption + ".jpg", "image/jpeg",
                                                            QByteArray("jpeg"), std::nullopt));
    }
};

TEST_F(PatientCardsTest, TheInsuranceCardNamesKnownCompaniesCountsEveryPolicyAndAddsOneForTheSave) {
    signIn();
    MedPatient rana;
    rana.Name = "Rana Khalil";
    MedPatientIdent doc;
    doc.Country = "SY";
    doc.IdType = 1;
    doc.Number = "01012345678";
    rana.Idents << doc;
    // The second company is no longer the clinic's: its policy is counted but names nothing.
    rana.Covers = {patientCover("p1", "c1", "S-1"), patientCover("p2", "gone", "G-1")};
    // Made from Covers, so it has to come after the list is filled and before the save, or the two
    // would disagree.
    rana.CoversJson = InsCover::jsonOf(rana.Covers);
    testing_support::run(MedStore::save(rana));
    PatientPage* page = openEditor(rana.Id);
    EXPECT_EQ(cardOrder(), (QStringList{"safety", "visits", "devices", "attachments", "ids", "identity",
                                        "contact", "insurance", "guardian", "other"}));
    ASSERT_TRUE(cardOpen("insurance"));
    EXPECT_NE(find("policy-0"), nullptr);
    EXPECT_NE(find("policy-1"), nullptr);
    EXPECT_EQ(badgeOf("insurance"), "2");
    // The summary is read while the card is folded. It names one company although the badge counts
    // two policies, because "gone" matches none. The second tap unfolds the card again for the add
    // button.
    tapKey("fold-insurance");
    EXPECT_EQ(summaryOf("insurance"), "Sham Insurance");
    tapKey("fold-insurance");

    tapKey("policyAdd");
    QDialog* sheet = dialog("policySheet");
    ASSERT_NE(sheet, nullptr);
    auto* company = sheet->findChild<Picker*>("policyCompany");
    ASSERT_NE(company, nullptr);
    company->combo()->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only when a user picks an entry, so
    // the signal is raised by hand.
    emit company->combo()->activated(0);
    QCoreApplication::processEvents();
    typeInto(sheet, "policyCard", "S-2");
    tapIn(sheet, "policySave");
    ASSERT_TRUE(waitFor([this] { return badgeOf("insurance") == "3"; }));
    EXPECT_NE(find("policy-2"), nullptr);
    showCard("insurance");
    pictureAll("insurance-card");
    // Nothing is written until the file is saved.
    EXPECT_EQ(testing_support::run(MedStore::get(rana.Id))->Covers.size(), 2);
    EXPECT_EQ(save(page), "");
    const auto saved = testing_support::run(MedStore::get(rana.Id));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Covers.size(), 3);
    // The new policy comes after the two stored ones, and the picker's entry 0 stands for company
    // c1.
    EXPECT_EQ(saved->Covers[2].memberNo, "S-2");
    EXPECT_EQ(saved->Covers[2].compId, "c1");
}

TEST_F(PatientCardsTest, AStaffUserOrAClinicWithoutInsuranceHasNoInsuranceCard) {
    signIn([](OJson& e) { e["insOn"] = false; });
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    openEditor(rana.Id);
    EXPECT_FALSE(cardOrder().contains("insurance"));
    nav->pop();
    // The same stored patient under a second session: insurance is on this time, so only the staff
    // role can keep the card away.
    signIn([](OJson& e) {
        e["insOn"] = true;
        e["role"] = "staff";
    });
    openEditor(rana.Id);
    EXPECT_FALSE(cardOrder().contains("insurance"));
}

TEST_F(PatientCardsTest, TheAttachmentsCardWaitsForTheSaveOfANewFile) {
    signIn();
    openEditor();
    EXPECT_FALSE(cardOpen("attachments"));
    EXPECT_EQ(badgeOf("attachments"), "");  // no list, no count
    tapKey("fold-attachments");
    ASSERT_TRUE(cardOpen("attachments"));
    // Even unfolded, the card of an unsaved file has no list; it holds the text that asks for a
    // save first.
    EXPECT_EQ(nav->top()->findChild<QWidget*>("attachments"), nullptr);
    const QList<KitText*> texts = find("foldCard-attachments")->findChildren<KitText*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](KitText* t) { return t->text() == L::t("med.visitsSaveFirst"); }));
}

TEST_F(PatientCardsTest, TheAttachmentsCardCountsListsNewestFirstAndFollowsTheListAfterAnOpenedOne) {
    signIn();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    QDateTime at(QDate(2026, 12, 1), QTime(9, 0));
    // The clock reads `at` by reference, so moving `at` forward dates whatever is stored next. The
    // source has to be cleared at the end, because `at` goes away with the test.
    Clock::setSource([&at] { return at; });
    const MedAttachment older = attach(rana.Id, "x-ray");
    // A minute between the two makes the order certain; with equal times "newest first" would
    // decide nothing.
    at = at.addSecs(60);
    const MedAttachment newer = attach(rana.Id, "report");
    openEditor(rana.Id);
    EXPECT_EQ(badgeOf("attachments"), "2");
    tapKey("fold-attachments");
    ASSERT_TRUE(cardOpen("attachments"));
    auto* newCard = find("att-" + newer.Id);
    auto* oldCard = find("att-" + older.Id);
    ASSERT_NE(newCard, nullptr);
    ASSERT_NE(oldCard, nullptr);
    // The cards' positions are mapped to the page because y() alone is relative to the parent; the
    // smaller value is higher up.
    EXPECT_LT(newCard->mapTo(nav->top(), QPoint()).y(), oldCard->mapTo(nav->top(), QPoint()).y());
    // Adding from the file is offered; an opened attachment may be removed.
    EXPECT_NE(find("attCamera"), nullptr);
    EXPECT_NE(find("attFile"), nullptr);
    // Kept so that the return can be checked to lead to this very page, not to a new one.
    PatientPage* page = qobject_cast<PatientPage*>(nav->top());
    tapKey("att-" + older.Id);
    ASSERT_TRUE(waitFor([this, page] { return qobject_cast<AttachmentPage*>(nav->top()) != nullptr; }));
    EXPECT_NE(nav->top()->findChild<QWidget*>("attRemove"), nullptr);
    at = at.addSecs(60);
    // Stored while the opened attachment covers the patient page, so the badge can go from 2 to 3
    // only if the card takes in the list again.
    const MedAttachment third = attach(rana.Id, "scan");
    nav->pop();
    ASSERT_TRUE(waitFor([this, page] { return nav->top() == page; }));
    ASSERT_TRUE(waitFor([this] { return badgeOf("attachments") == "3"; }));
    EXPECT_NE(find("att-" + third.Id), nullptr);
    showCard("attachments");
    pictureAll("attachments-card");
    Clock::setSource({});
}

TEST_F(PatientCardsTest, ATappedLabTestShowsEveryValueNewestFirstWithItsFlagAndTheNewestRange) {
    signIn();
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    auto db = testing_support::run(LocalStore::db());
    // The values fall from 4.1 to 3.2 to 2.4, so a point's text tells which result it came from.
    // The oldest result has an upper limit of 5.1 and the later two 5.0, which shows whose range
    // the range line uses.
    const QList<std::tuple<QString, QString, QString>> results{
        {"r1", "2026-11-01T09:00:00", R"({"v":[{"n":"K","u":"mmol/L","v":"4.1","f":"","lo":3.5,"hi":5.1}]})"},
        {"r2", "2026-11-20T09:00:00",
         R"({"v":[{"n":"K","u":"mmol/L","v":"3.2","f":"L","lo":3.5,"hi":5.0}]})"},
        {"r3", "2026-12-10T09:00:00",
         R"({"v":[{"n":"K","u":"mmol/L","v":"2.4","f":"LL","lo":3.5,"hi":5.0}]})"},
    };
    // Written straight into the table, so that each result carries a chosen CreatedAt.
    for (const auto& [id, at, lab] : results)
        insertRow(
            *db, "MedResult",
            {{"Id", id}, {"ApptId", "t-" + id}, {"PatientId", rana.Id}, {"CreatedAt", at}, {"Lab", lab}});
    openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("lab"));
    tapLabSeries("lab-series-K");
    QDialog* history = dialog("labHistory");
    ASSERT_NE(history, nullptr);
    struct PointCase {
        QString value;
        QString flag;
        QColor color;
    };
    // Newest first, the reverse of the order of insertion. The flag decides the colour: LL danger,
    // L amber, none plain ink.
    const QList<PointCase> expected{
        {"2.4 mmol/L", "LL", C::danger()}, {"3.2 mmol/L", "L", C::amber()}, {"4.1 mmol/L", "", C::ink()}};
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        auto* point = history->findChild<QWidget*>("lab-point-" + QString::number(i));
        ASSERT_NE(point, nullptr);
        auto* value = point->findChild<KitText*>("lab-point-value");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), expected[i].value);
        EXPECT_EQ(value->style().color, expected[i].color);
        auto* pill = point->findChild<LabFlagPill*>();
        // The pill is expected even for a value without a flag, and then holds an empty one.
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->flag(), expected[i].flag);
    }
    // Three results take the indexes 0 to 2, so a point 3 would be one too many.
    EXPECT_EQ(history->findChild<QWidget*>("lab-point-3"), nullptr);
    auto* range = history->findChild<KitText*>("lab-range");
    ASSERT_NE(range, nullptr);
    LabValue newest;
    newest.lo = 3.5;
    newest.hi = 5.0;
    // The expected line is built with the newest limits, 3.5 and 5.0, so 5.1 from the oldest
    // result would fail. The next check makes sure that these limits do give a text.
    EXPECT_EQ(range->text(), L::f("lab.rangeLine", {Lab::rangeShown(newest)}));
    EXPECT_NE(Lab::rangeText(newest), QString());
    pictureAll("lab-history");
    tapIn(history, "labHistoryClose");
    EXPECT_TRUE(testing_support::waitUntil([] { return !dialogOpen(QStringLiteral("labHistory")); }));
}

TEST_F(PatientCardsTest, SendingToADepartmentFromTheTicketsCardListsTheNewTicketAtOnce) {
    signIn(withRoles);
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("tickets"));
    // An empty list counts as "0", unlike the attachments of a new file, where there is no list
    // and the badge is blank.
    EXPECT_EQ(badgeOf("tickets"), "0");
    tapKey("patientSendDept");
    QDialog* sheet = dialog("sendSheet");
    ASSERT_NE(sheet, nullptr);
    // A service department's ticket is a referral, so the card lists it.
    auto* box = sheet->findChild<QCheckBox*>("sendDept-Laboratory");
    ASSERT_NE(box, nullptr);
    box->setChecked(true);
    QCoreApplication::processEvents();
    tapIn(sheet, "sendGo");
    ASSERT_TRUE(waitFor([this] { return badgeOf("tickets") == "1"; }));
    // The badge is only what the page shows; asking the store proves that the ticket was written
    // without saving the file, and gives the Id its row is keyed by.
    const QList<MedAppt> tickets = testing_support::run(MedStore::ticketsForPatient(rana.Id));
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_EQ(tickets[0].DeptId, "lab");
    EXPECT_NE(find("patientTicket-" + tickets[0].Id), nullptr);
    showCard("tickets");
    pictureAll("tickets-card");
}

TEST_F(PatientCardsTest, WithoutTheBookingRightTheTicketsCardOffersNoSending) {
    signIn([](OJson& e) {
        e["role"] = "doctor";
        e["admin"] = false;
        e["rights"] = 0;
    });
    const MedPatient rana = storedPatient("Rana Khalil", {{"SY", 1, "01012345678"}});
    openEditor(rana.Id);
    ASSERT_TRUE(cardOpen("tickets"));
    // findChild also finds hidden widgets, so null means that the button was not made at all,
    // while the card itself is still there.
    EXPECT_EQ(nav->top()->findChild<QWidget*>("patientSendDept"), nullptr);
}
