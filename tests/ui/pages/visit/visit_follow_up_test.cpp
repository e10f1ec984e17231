// The follow-up question after a visit is saved: asked only when a visit is first closed with a
// follow-up date, booked into the appointment book on yes, and a failed booking said with the visit
// kept stored.
#include <QTest>

#include "core/text/format.h"
#include "data/local/local_store.h"
#include "ui/pages/visit/visit_fixture.h"

// Reads the appointment book from the local store, so a booking is seen whether or not it has
// reached the server.
class VisitFollowUpTest : public VisitUiTest {
  protected:
    // The range runs from the day to the next one and may hold other patients' appointments, which
    // are dropped. An appointment without a patient id compares as empty text and never matches.
    QList<MedAppt> bookedFor(const QDate& day) {
        QList<MedAppt> out;
        const QList<MedAppt> all =
            run(MedStore::apptsBetween(AppSession::clinicScope(), day, day.addDays(1)));
        for (const MedAppt& a : all)
            if (a.PatientId.value_or(QString()) == patient.Id) out << a;
        return out;
    }
};

TEST_F(VisitFollowUpTest, OnlyAFirstCloseWithADateAsksAndAYesBooksIt) {
    struct Case {
        const char* name;
        int status;
        bool followUp;
        const char* button;
        std::optional<QString> reason;  // the prompt answered first
        std::optional<bool> answer;     // none: not asked
        int storedStatus;
    };
    // The status before and the button together decide. Only a draft, status 0, that is closed
    // with a date leads to the question; a visit already at status 1 is amended and asks for a
    // reason instead.
    const Case cases[] = {
        {"first close, yes", 0, true, "visitClose", std::nullopt, true, 1},
        {"first close, no", 0, true, "visitClose", std::nullopt, false, 1},
        {"first close without a date", 0, false, "visitClose", std::nullopt, std::nullopt, 1},
        {"a draft", 0, true, "visitDraft", std::nullopt, std::nullopt, 0},
        {"an amendment", 1, true, "visitClose", QStringLiteral("dose"), std::nullopt, 1},
        {"a cancellation", 0, true, "visitCancel", QStringLiteral("twice"), std::nullopt, 2},
    };
    // The first case uses the day ten days from now and the sixth the day fifteen days from now.
    int offset = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A day of its own for each case: what an earlier case booked is not counted again.
        const QDate day = QDate::currentDate().addDays(offset++);
        const MedVisit v = storeVisit([&](MedVisit& v) {
            v.Status = c.status;
            v.Complaint = QStringLiteral("toothache");
            if (c.followUp) v.FollowUp = QDateTime(day, QTime(0, 0));
        });
        openVisit(v.Id);
        tapKey(c.button);
        // The reason has to be given first: until its prompt is answered the save cannot go on and
        // the page would not close.
        if (c.reason) answerPrompt(c.reason);
        if (c.answer) {
            QDialog* asked = dialog("confirm");
            ASSERT_TRUE(asked);
            EXPECT_EQ(asked->windowTitle(), "Follow-up date");
            // The helper returns the question it answered, so this one call checks the wording and
            // gives the answer.
            EXPECT_EQ(
                answerConfirm(*c.answer),
                QStringLiteral("Book the follow-up on %1 in the appointment book?").arg(format::ymd(day)));
        }
        ASSERT_TRUE(closed());
        EXPECT_FALSE(dialogOpen("confirm")) << "asked when it should not be";
        EXPECT_EQ(stored(v.Id)->Status, c.storedStatus);
        const QList<MedAppt> booked = bookedFor(day);
        // A refused question and one never asked both count as false here, and both must leave the
        // day empty.
        ASSERT_EQ(booked.size(), c.answer.value_or(false) ? 1 : 0);
        if (booked.isEmpty()) continue;
        EXPECT_EQ(booked[0].Kind, "followup");
        // The follow-up date is stored at midnight, but the appointment is put at ten in the
        // morning.
        EXPECT_EQ(booked[0].StartAt, QDateTime(day, QTime(10, 0)));
        EXPECT_EQ(booked[0].PatientName, patient.Name);
        const QString apptId = booked[0].Id;
        EXPECT_TRUE(waitFor([&] {
            return standIn.records()
                .row(QStringLiteral("clinic-a"), testing_support::Family::Appts, apptId)
                .has_value();
        })) << "the booking goes to the server with the visit's sync";
        // The sync is left to finish, so that it does not run on into the next case's visit.
        run(SyncService::waitIdle());
    }
}

TEST_F(VisitFollowUpTest, AFailedBookingSaysWhyAndTheVisitStaysClosed) {
    const QDate day = QDate::currentDate().addDays(5);
    const MedVisit v = storeVisit([&](MedVisit& v) {
        v.Complaint = QStringLiteral("toothache");
        v.FollowUp = QDateTime(day, QTime(0, 0));
    });
    VisitPage* page = openVisit(v.Id);
    auto db = run(LocalStore::db());
    // The trigger makes the database refuse each new appointment. Visits are not kept in that
    // table, so the visit is saved and only the booking after it fails.
    run(db->exec(
        "CREATE TRIGGER refuse_appt BEFORE INSERT ON MedAppt BEGIN SELECT RAISE(ABORT, 'book locked'); END"));
    tapKey("visitClose");
    // The helper returns the text of the question, so a text that is not empty proves the question
    // was asked.
    EXPECT_FALSE(answerConfirm(true).isEmpty());
    const QString said = answerAlert();
    EXPECT_TRUE(said.contains("book locked")) << said.toStdString();
    EXPECT_EQ(nav->top(), page) << "the screen stays open";
    // The page must be free again after the failure, or the second try below could not start.
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(stored(v.Id)->Status, 1) << "the visit itself was stored before the booking";
    EXPECT_TRUE(bookedFor(day).isEmpty());
    run(db->exec("DROP TRIGGER refuse_appt"));
    // Once more: still the visit's first close on this screen, so it asks again and books.
    tapKey("visitClose");
    EXPECT_FALSE(answerConfirm(true).isEmpty());
    ASSERT_TRUE(closed());
    // Exactly one: the failed try left nothing behind and the second did not book twice.
    EXPECT_EQ(bookedFor(day).size(), 1);
}
