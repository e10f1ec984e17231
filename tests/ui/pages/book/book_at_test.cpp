/*
 * Checks the booking of a chosen cell: which kind of appointment it becomes, what is stored, and
 * what happens when the user backs out. Visits are written straight to the local table, since the
 * kind depends on the patient's earlier ones. The tests call the steps behind the booking first,
 * then bookAt with a picker made for the test. The session is offline, so each booking can be
 * found in the outbox.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/page_shots.h"

using testing_support::run;

namespace {

const QDateTime kBookAtCell(QDate(2026, 3, 8), QTime(10, 20));

class BookAtTest : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        // The lab's name is needed here: its target carries none, and the title of the picker is
        // made from this list.
        med().depts = {MedDeptItem{"gen", "General", "", 0}, MedDeptItem{"lab", "Laboratory", "", 1}};
        applyMed();
        // No server here: the booking stays in the outbox.
        AppSession::setOffline(true);
        // The titles are compared as English text, so the language has to be fixed.
        run(L::setLang(QStringLiteral("en")));
    }
    // Only scope, patient and status vary. The date is a week before the booked cell, so the visit
    // counts as an earlier one.
    void visit(const QString& id, const QString& scopeOf, const QString& patient, int status) {
        const QString at = format::iso(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        insertRow(*db, "MedVisit",
                  {{"Id", id},
                   {"Scope", scopeOf},
                   {"PatientId", patient},
                   {"VisitDate", at},
                   {"CreatedAt", at},
                   {"UpdatedAt", at},
                   {"TemplateJson", "{}"},
                   {"DxJson", "[]"},
                   {"ChargesJson", "[]"},
                   {"Status", status}});
    }
    // Name and phone are left blank in the pick itself, so what is stored must come from the
    // patient record.
    static QuickPick picked(const QString& id) {
        MedPatient p;
        p.Id = id;
        p.Name = "Sara " + id;
        p.Phone = "0999" + id;
        return {p, {}, {}};
    }
    const QuickTarget doctor{"omar", "Dr Omar", "gen", false};
    // A department target has no doctor: both doctor fields are blank and the flag is set.
    const QuickTarget lab{"", "", "lab", true};
    // Made before SetUp and gone after TearDown: the next suite finds the language this one found.
    page_shots::LanguageKept languageKept_;
};

}  // namespace

TEST_F(BookAtTest, TheKindFollowsTheTargetAndThePatientsLiveVisitsOfThisClinic) {
    visit("v1", slug, "live", 1);
    visit("v2", slug, "gone", 2);
    visit("v3", "clinic-b", "elsewhere", 1);
    struct Case {
        bool toLab;
        QuickPick pick;
        const char* kind;
    };
    // The lab decides first: even a patient with a live visit gets "procedure" there. With a
    // doctor, only a visit of status 1 in this clinic gives "followup"; status 2, another clinic
    // or a typed name without a record gives "exam".
    const Case cases[] = {
        {true, picked("live"), "procedure"},
        {false, picked("live"), "followup"},
        {false, picked("gone"), "exam"},
        {false, picked("elsewhere"), "exam"},
        {false, {{}, "Walk Name", "0933"}, "exam"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(book_views::_kindFor(c.toLab ? lab : doctor, c.pick)), c.kind)
            << (c.pick.patient ? c.pick.patient->Id : c.pick.name).toStdString();
}

TEST_F(BookAtTest, ABookedCellIsSavedWithItsOutboxEntry) {
    // This visit is what makes the doctor's booking a follow-up.
    visit("v1", slug, "p1", 1);
    const MedAppt forDoctor = run(book_views::bookPicked(kBookAtCell, doctor, 20, picked("p1")));
    const MedAppt forLab = run(book_views::bookPicked(kBookAtCell, lab, 20, {{}, "Typed Only", "0933 111"}));

    const auto storedDoctor = run(MedStore::getAppt(forDoctor.Id));
    ASSERT_TRUE(storedDoctor);
    EXPECT_EQ(storedDoctor->PatientId, std::optional<QString>("p1"));
    EXPECT_EQ(storedDoctor->PatientName, "Sara p1");
    EXPECT_EQ(storedDoctor->Phone, "0999p1");
    EXPECT_EQ(storedDoctor->DoctorUser, "omar");
    EXPECT_EQ(storedDoctor->DoctorName, "Dr Omar");
    EXPECT_EQ(storedDoctor->DeptId, "gen");
    EXPECT_EQ(storedDoctor->StartAt, kBookAtCell);
    EXPECT_EQ(storedDoctor->DurationMin, 20);
    EXPECT_EQ(storedDoctor->Status, 0);
    EXPECT_EQ(storedDoctor->Kind, "followup");

    const auto storedLab = run(MedStore::getAppt(forLab.Id));
    ASSERT_TRUE(storedLab);
    // A typed name makes no patient link; name and phone are kept on the appointment itself.
    EXPECT_FALSE(storedLab->PatientId);
    EXPECT_EQ(storedLab->PatientName, "Typed Only");
    EXPECT_EQ(storedLab->Phone, "0933 111");
    EXPECT_EQ(storedLab->DoctorUser, "");
    EXPECT_EQ(storedLab->DoctorName, "");
    EXPECT_EQ(storedLab->DeptId, "lab");
    EXPECT_EQ(storedLab->Kind, "procedure");

    // One entry for each booking, in the order they were made, and nothing else.
    QStringList kinds;
    for (const PendingOp& op : outbox()) kinds << op.kind + ":" + op.recordId;
    EXPECT_EQ(kinds, QStringList({"appt:" + forDoctor.Id, "appt:" + forLab.Id}));
}

TEST_F(BookAtTest, BookAtTitlesThePickAndBooksNothingWhenTheUserBacksOut) {
    QStringList titles;
    // Kept in a named variable because a coroutine lambda reaches its captures through the lambda
    // object, which must live until the task ends.
    const auto backOut = [&](QWidget*, QString title) -> QCoro::Task<std::optional<QuickPick>> {
        titles << title;
        co_return std::nullopt;
    };
    EXPECT_FALSE(run(book_views::bookAt(nullptr, kBookAtCell, doctor, 20, backOut)));
    // Backing out gives no appointment and leaves nothing to send.
    EXPECT_TRUE(outbox().isEmpty());

    const auto pickSara = [&](QWidget*, QString title) -> QCoro::Task<std::optional<QuickPick>> {
        titles << title;
        co_return picked("p9");
    };
    const auto booked = run(book_views::bookAt(nullptr, kBookAtCell, lab, 20, pickSara));
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->Kind, "procedure");
    EXPECT_EQ(outbox().size(), 1);
    // The first title is there too, as the picker is shown before the user backs out. It names the
    // doctor for a doctor's target and the department for the lab.
    EXPECT_EQ(titles, QStringList({"Book 10:20 · Dr Omar", "Book 10:20 · Laboratory"}));
}
