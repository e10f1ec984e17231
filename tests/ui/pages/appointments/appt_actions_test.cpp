// The appointment action sheet: what it offers, the moves on the stored copy and what reaches the
// server, the refusals, the screens a call-in leads to, registering a walk-in and the reminder.
#include "ui/pages/appointments/appt_actions.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QUrlQuery>

#include "core/env/clock.h"
#include "data/records/med_visit.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/more_text.h"
#include "support/pictures.h"
#include "ui/pages/appointments/book_fixture.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/visit/visit_page.h"

namespace {

// Plays a user's choices in the appointment action sheet and checks the stored row, the row the
// server got and the screen or dialog that follows. A test stores an appointment and gives a copy
// to picking, which opens the sheet and presses one entry. It then runs the returned task to its
// end, after answering the next dialog or closing the opened screen where there is one. In several
// tests the shown copy is deliberately older than the stored one, because moves are decided on the
// stored one. Links are caught by a small object in place of the browser.
class ApptLinkCatcher : public QObject {
    Q_OBJECT
  public:
    // Kept as a list, so a test can tell one opened link from none or from two.
    QList<QUrl> opened;
  public slots:
    // Has to be a slot of a Q_OBJECT class, because QDesktopServices finds its handler by the name
    // "open" through the meta-object.
    void open(const QUrl& url) { opened << url; }
};

// Adds to the book fixture a navigator with one plain page on it. That page, host, is the context
// passed to the actions, and a test finds an opened screen on top of it or closes it with pop.
class ApptActionsTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        // The sheet's context is a page of the application's navigator, where its screens open.
        nav_ = new Nav;
        nav::setAppNav(nav_);
        host = new QWidget;
        nav_->replaceAll(host);
        nav_->resize(800, 600);
        nav_->show();
    }
    // Gives the callback that the actions call to refresh their page; here it just counts. It
    // finishes at once without suspending, so its use of `this` does not outlast the call.
    appointments_page::Reload reload() {
        return [this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        };
    }
    // Keeps the order of the action list, so the position of a label is also the number in the
    // sheet's "sheet-item-N" names.
    static QStringList labelsOf(const MedAppt& a) {
        QStringList out;
        for (const appointments_page::ApptAction& x : appointments_page::apptActionList(a)) out << x.label;
        return out;
    }
    static QList<int> codesOf(const MedAppt& a) {
        QList<int> out;
        for (const appointments_page::ApptAction& x : appointments_page::apptActionList(a)) out << x.code;
        return out;
    }
    // Gives an empty string when the dialog, its message or the text within is not found, so a
    // test fails on the comparison and does not crash.
    static QString messageOf(QDialog* d) {
        auto* m = d ? d->findChild<MoreText*>(QStringLiteral("dialog-message")) : nullptr;
        auto* text = m ? m->findChild<KitText*>() : nullptr;
        return text ? text->text() : QString();
    }
    // Opens the sheet of the shown copy and picks the entry of that label.
    QCoro::Task<> picking(const MedAppt& shown, const QString& labelKey) {
        // There is no co_await here, so this is an ordinary function: the entry is already pressed
        // when the caller gets the task, and the caller still has to run that task to its end.
        QCoro::Task<> acting = appointments_page::apptActions(host, shown, reload());
        QDialog* sheet = dialog(QStringLiteral("actionSheet"));
        EXPECT_TRUE(sheet);
        // The position comes from the shown copy, the one the sheet was opened with. The stored
        // copy may offer other entries in other places.
        const int at = labelsOf(shown).indexOf(L::t(labelKey));
        EXPECT_GE(at, 0) << labelKey.toStdString();
        answer(sheet, QStringLiteral("sheet-item-%1").arg(at));
        return acting;
    }
    // Replaces the rights, the role and the right to treat, and leaves the rest of the session,
    // such as the departments, as it was. Role and treating fall back to their defaults when not
    // given: withRights(0) after a staff role also ends that role.
    static void withRights(long long rights, const QString& role = {}, bool treats = true) {
        MedEssentials med = AppSession::med();
        med.rights = rights;
        med.role = role;
        med.canTreat = treats;
        AppSession::setMed(med);
    }

    QWidget* host = nullptr;
    // A refused move and a done one both count here, so the tests check the exact number.
    int reloads = 0;
};

TEST_F(ApptActionsTest, EachStatusOffersItsOwnMoves) {
    // The move codes lead to: 0 → 1, 1 → 2, 2 → 3, 3 → 4, 4 → 5.
    const QList<QList<int>> reached{{1, 2, 4, 5}, {2, 3, 5}, {3}, {}, {}, {}};
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    for (int status = 0; status < reached.size(); ++status) {
        MedAppt a;
        a.Id = QStringLiteral("m%1").arg(status);
        a.PatientId = p.Id;
        a.Status = status;
        QList<int> to;
        // Codes above 4 are not moves; 7, for one, opens a referral. A move code leads to the
        // status one higher: a booked appointment offers codes 0, 1, 3 and 4 and so reaches 1, 2,
        // 4 and 5.
        for (int code : codesOf(a))
            if (code <= 4) to << appointments_page::movedBy(a, code)->Status;
        EXPECT_EQ(to, reached[status]) << status;
        // Tries all five moves, offered or not, so that the list and movedBy cannot drift apart.
        // For status 1, code 3 must give no value, since 4 is not in {2, 3, 5}.
        for (int code = 0; code <= 4; ++code)
            EXPECT_EQ(appointments_page::movedBy(a, code).has_value(), reached[status].contains(code + 1))
                << status << " by " << code;
    }
}

TEST_F(ApptActionsTest, AReferralWithTheDepartmentOffersOpeningItAndDone) {
    provideStub(main_screens::ticket);
    MedEssentials med = AppSession::med();
    med.depts = {MedDeptItem{"x1", "X-ray", "", 1}};
    AppSession::setMed(med);
    MedAppt a;
    a.DeptId = QStringLiteral("x1");
    a.PatientId = QStringLiteral("p1");
    a.Status = 2;
    const QStringList labels = labelsOf(a);
    // Compares the first two entries alone, so whatever follows them in the sheet is left open.
    EXPECT_EQ(labels.mid(0, 2), (QStringList{"Open the referral", "Done"}));
    // Without the right to move it, the referral still opens.
    withRights(0);
    // value(0) gives 0 on an empty list, so a missing entry fails the check and does not read out
    // of range. Code 7 opens the referral; code 2 is the move to done.
    EXPECT_EQ(codesOf(a).value(0), 7);
    EXPECT_FALSE(codesOf(a).contains(2));
}

TEST_F(ApptActionsTest, AClosedAppointmentOfAWalkInOffersNothingToAUserWithoutCards) {
    MedEssentials med = AppSession::med();
    med.rights = 0;
    med.access = QStringLiteral("personal");
    AppSession::setMed(med);
    MedAppt a;
    // Done, with a phone number but no patient file, so there is neither a move nor a file to
    // offer.
    a.Status = 3;
    a.Phone = QStringLiteral("0933123456");
    EXPECT_TRUE(appointments_page::apptActionList(a).isEmpty());
    // No dialog is answered here: with an empty list the task has to end by itself and without a
    // reload.
    testing_support::run(appointments_page::apptActions(host, a, reload()));
    EXPECT_EQ(reloads, 0);
}

TEST_F(ApptActionsTest, AMoveOfAnAppointmentChangedElsewhereIsRefusedAndWritesNothing) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const MedAppt stored = addAppt(p, 1, Clock::now(), Clock::now());
    MedAppt shown = stored;
    shown.Status = 0;
    // Taken before the sheet opens, so that the writes counted at the end are those of the refused
    // move and not those of the setup.
    const qint64 mark = apptWritesAfterSync();
    // The shown copy has status 0, from which a no-show is allowed. The stored one has status 1,
    // which does not lead to 4, so the move is refused.
    QCoro::Task<> acting = picking(shown, QStringLiteral("med.apNoShow"));
    QDialog* alert = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), "Rana");
    EXPECT_EQ(messageOf(alert), L::t(QStringLiteral("med.apChanged")));
    answer(alert, QStringLiteral("alert-ok"));
    testing_support::run(std::move(acting));
    // A refusal reloads as well, which brings the page up to the changed row.
    EXPECT_EQ(reloads, 1);
    // `this->` is needed because the local variable `stored` hides the fixture's method of that
    // name.
    EXPECT_EQ(this->stored(stored.Id).Status, 1);
    EXPECT_EQ(apptWritesSince(mark), 0);
}

TEST_F(ApptActionsTest, TheRightToMoveIsTheStoredCopysNotTheShownOnes) {
    withRights(0);  // omar may move only his own
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const MedAppt mine = addAppt(p, 0, Clock::now(), std::nullopt, QStringLiteral("omar"));
    MedAppt handedOver = stored(mine.Id);
    handedOver.DoctorUser = QStringLiteral("sami");  // another device gave it to another doctor
    testing_support::run(MedStore::saveAppt(handedOver));
    // The shown copy still names omar, so the sheet offers the move; the refusal comes from the
    // stored copy, which names sami by now.
    QCoro::Task<> acting = picking(mine, QStringLiteral("med.apNoShow"));
    QDialog* alert = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(alert);
    answer(alert, QStringLiteral("alert-ok"));
    testing_support::run(std::move(acting));
    EXPECT_EQ(stored(mine.Id).Status, 0);
}

TEST_F(ApptActionsTest, ArrivingStampsNowAndTheMoveKeepsWhatAnotherDeviceChanged) {
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    // Still only booked, yet carrying an arrival time from two hours ago, so the test can tell a
    // fresh stamp from a kept one.
    const MedAppt booked = addAppt(p, 0, Clock::now().addSecs(3600), Clock::now().addSecs(-7200));
    MedAppt edited = stored(booked.Id);
    edited.Notes = QStringLiteral("bring the X-ray");
    testing_support::run(MedStore::saveAppt(edited));
    // One second of slack, so a stamp that lost its fraction of a second still counts as now.
    const QDateTime before = Clock::now().addSecs(-1);
    // Picked from the copy without the note. Saving that copy in place of the stored one would
    // wipe what the other device wrote.
    testing_support::run(picking(booked, QStringLiteral("med.apArrive")));
    const MedAppt after = stored(booked.Id);
    EXPECT_EQ(after.Status, 1);
    ASSERT_TRUE(after.ArrivedAt);
    EXPECT_GE(*after.ArrivedAt, before);
    EXPECT_EQ(after.Notes, "bring the X-ray");
    EXPECT_EQ(reloads, 1);
    // The local row alone is not enough: the new status and the kept note must both be in the row
    // the server got.
    EXPECT_TRUE(servedWithStatus(booked.Id, 1));
    EXPECT_EQ(served(booked.Id)->value("Notes", ""), "bring the X-ray");
}

TEST_F(ApptActionsTest, CallingInLeadsToTheTicketOrTheVisit) {
    provideStub(main_screens::ticket);
    MedEssentials med = AppSession::med();
    med.depts = {MedDeptItem{"c1", "Dental", "", 0}};
    AppSession::setMed(med);
    const MedPatient p = addPatient(QStringLiteral("Rana"));

    // A plain booking of a user who treats: the visit, without a second call-in.
    const MedAppt booked = addAppt(p, 1, Clock::now(), Clock::now().addSecs(-600));
    testing_support::run(picking(booked, QStringLiteral("med.apCall")));
    EXPECT_EQ(stored(booked.Id).Status, 2);
    // The patient was already waiting, so the call-in keeps his arrival from ten minutes before.
    // The times are compared in whole seconds.
    EXPECT_EQ(stored(booked.Id).ArrivedAt->toSecsSinceEpoch(), booked.ArrivedAt->toSecsSinceEpoch());
    ASSERT_EQ(visitsOpened.size(), 1);
    EXPECT_EQ(visitsOpened[0].value("patientId").toString(), p.Id);
    // A call-in that leads on to a visit reloads twice, where a plain move such as the arrival
    // reloads once.
    EXPECT_EQ(reloads, 2);

    // A department appointment called by staff: its ticket page.
    withRights(-1, QStringLiteral("staff"));
    const MedAppt dept =
        addAppt(p, 0, Clock::now(), std::nullopt, QStringLiteral("omar"), QStringLiteral("c1"));
    QCoro::Task<> calling = picking(dept, QStringLiteral("med.apCall"));
    QWidget* ticket = nullptr;
    // The ticket page opens some turns of the event loop later, so the test waits until the stub
    // is found under the navigator.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        ticket = nav_ ? nav_->findChild<QWidget*>(QStringLiteral("stub-ticket")) : nullptr;
        return ticket;
    }));
    EXPECT_EQ(ticket->property("args").toMap().value("id").toString(), dept.Id);
    // The page is closed before the task is run to its end, since a task still waiting for that
    // page could not finish.
    nav_->pop();
    testing_support::run(std::move(calling));
    // Still the one visit from before: the ticket page came in its place.
    EXPECT_EQ(visitsOpened.size(), 1);

    // A user who does not treat calls in without a visit.
    withRights(-1, {}, false);
    const MedAppt other = addAppt(p, 1, Clock::now(), Clock::now());
    testing_support::run(picking(other, QStringLiteral("med.apCall")));
    EXPECT_EQ(stored(other.Id).Status, 2);
    EXPECT_EQ(visitsOpened.size(), 1);
}

TEST_F(ApptActionsTest, CallingInABookedPatientOpensTheVisitEditor) {
    // The application's own action in place of the fixture's record of it.
    main_screens::provideBuiltIns();
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    // Waits until the top page is a VisitPage that has finished loading. qobject_cast gives null
    // for another kind of page, so the callers' ASSERT stops the test when no visit opens.
    const auto openedVisit = [this]() -> VisitPage* {
        VisitPage* page = nullptr;
        testing_support::waitUntil([&] {
            page = qobject_cast<VisitPage*>(nav_->top());
            return page && !page->loading();
        });
        return page;
    };

    // From the book's sheet: called in, then a new visit of the patient.
    const MedAppt booked = addAppt(p, 0, Clock::now().addSecs(600));
    QCoro::Task<> calling = picking(booked, QStringLiteral("med.apCall"));
    VisitPage* visit = openedVisit();
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->visit().PatientId, p.Id);
    EXPECT_EQ(visit->visit().Status, 0);
    // Opening the editor stores nothing: the new visit has an id, but the store does not know it
    // yet.
    EXPECT_FALSE(testing_support::run(MedStore::getVisit(visit->visit().Id)));
    EXPECT_EQ(stored(booked.Id).Status, 2);
    EXPECT_FALSE(pictures::save(nav_->grab().toImage(), QStringLiteral("appointments"),
                                QStringLiteral("call-in-visit"))
                     .isEmpty());
    nav_->pop();
    testing_support::run(std::move(calling));
    EXPECT_EQ(reloads, 2);

    // Asked to call in (the main page's next patient): the call-in runs first, then the visit opens.
    const MedAppt waiting = addAppt(p, 1, Clock::now(), Clock::now().addSecs(-300));
    // An empty visitId asks for a new visit, and callIn asks for the move to status 2 on the way.
    // The result is read after the page is closed and is true because a visit was opened.
    QCoro::Task<bool> starting = main_screens::run(QStringLiteral("startVisit"), host,
                                                   {{QStringLiteral("apptId"), waiting.Id},
                                                    {QStringLiteral("patientId"), p.Id},
                                                    {QStringLiteral("visitId"), QString()},
                                                    {QStringLiteral("callIn"), true}});
    visit = openedVisit();
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->visit().PatientId, p.Id);
    EXPECT_EQ(stored(waiting.Id).Status, 2);
    nav_->pop();
    EXPECT_TRUE(testing_support::run(std::move(starting)));

    // With the doctor already: the entry's stored visit opens as it is.
    MedVisit earlier;
    earlier.Id = MedStore::newId();
    earlier.PatientId = p.Id;
    earlier.VisitDate = earlier.CreatedAt = Clock::now().addSecs(-1200);
    earlier.Complaint = QStringLiteral("cough");
    testing_support::run(MedStore::saveVisit(earlier));
    // The appointment already has status 2 from the step before, so callIn is false, and the id
    // given selects the stored visit with its complaint.
    QCoro::Task<bool> reopening = main_screens::run(QStringLiteral("startVisit"), host,
                                                    {{QStringLiteral("apptId"), waiting.Id},
                                                     {QStringLiteral("patientId"), p.Id},
                                                     {QStringLiteral("visitId"), earlier.Id},
                                                     {QStringLiteral("callIn"), false}});
    visit = openedVisit();
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->visit().Id, earlier.Id);
    EXPECT_EQ(visit->visit().Complaint, "cough");
    nav_->pop();
    EXPECT_TRUE(testing_support::run(std::move(reopening)));

    // A patient file that does not read opens nothing.
    QWidget* before = nav_->top();
    EXPECT_FALSE(testing_support::run(main_screens::run(
        QStringLiteral("startVisit"), host,
        {{QStringLiteral("patientId"), QStringLiteral("no-such-file")}, {QStringLiteral("callIn"), false}})));
    EXPECT_EQ(nav_->top(), before);
    // The fixture's recorder stays empty because the built-in action took its place at the start
    // of the test.
    EXPECT_TRUE(visitsOpened.isEmpty());
}

TEST_F(ApptActionsTest, RegisteringAWalkInLinksTheFoundFileAndKeepsTheTypedPhone) {
    const MedPatient p = addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0933123456"));
    MedAppt walkIn = addAppt(std::nullopt, 1, Clock::now(), Clock::now());
    walkIn.PatientName = QStringLiteral("rana h");
    walkIn.Phone = QStringLiteral("0933123456");
    // Saved once more because the name and phone were set after addAppt had stored the row, and
    // the stored copy is the one that counts.
    testing_support::run(MedStore::saveAppt(walkIn));
    QCoro::Task<> acting = picking(walkIn, QStringLiteral("med.apRegister"));
    // The second sheet has the same object name as the first, so its title is checked to tell the
    // choice of a file from the list of actions.
    QDialog* choice = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->windowTitle(), L::t(QStringLiteral("med.apLinkPatient")));
    EXPECT_TRUE(choice->findChild<QWidget*>(QStringLiteral("sheet-destructive")));
    answer(choice, QStringLiteral("sheet-item-0"));
    testing_support::run(std::move(acting));
    const MedAppt after = stored(walkIn.Id);
    EXPECT_EQ(after.PatientId, p.Id);
    // The typed "rana h" gives way to the name in the linked file.
    EXPECT_EQ(after.PatientName, "Rana Haddad");
    EXPECT_EQ(after.Phone, "0933123456");
    EXPECT_EQ(reloads, 1);
    // The row is const, and operator[] on a const JSON object requires the key to exist, so
    // contains comes first.
    EXPECT_TRUE(servedAs(walkIn.Id, [&](const OJson& row) {
        return row.contains("PatientId") && row["PatientId"] == p.Id.toStdString();
    }));
}

TEST_F(ApptActionsTest, RegisteringAWalkInThatMovedMeanwhileIsRefused) {
    addPatient(QStringLiteral("Rana Haddad"), QStringLiteral("0933123456"));
    MedAppt walkIn = addAppt(std::nullopt, 1, Clock::now(), Clock::now());
    walkIn.Phone = QStringLiteral("0933123456");
    testing_support::run(MedStore::saveAppt(walkIn));
    QCoro::Task<> acting = picking(walkIn, QStringLiteral("med.apRegister"));
    QDialog* choice = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(choice);
    // The row changes while the choice is still open, so the check has to come after the answer
    // and not just when the sheet opens.
    MedAppt done = stored(walkIn.Id);
    done.Status = 3;
    testing_support::run(MedStore::saveAppt(done));
    answer(choice, QStringLiteral("sheet-item-0"));
    QDialog* alert = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(messageOf(alert), L::t(QStringLiteral("med.apChanged")));
    answer(alert, QStringLiteral("alert-ok"));
    testing_support::run(std::move(acting));
    EXPECT_FALSE(stored(walkIn.Id).PatientId);
}

TEST_F(ApptActionsTest, TheReminderOpensAnEncodedLinkWithTheFilesPhoneOrSaysThereIsNone) {
    MedEssentials med = AppSession::med();
    // The "&" is there on purpose: left unencoded, it would end the text parameter in the middle
    // of the clinic's name.
    med.clinic.name = QStringLiteral("Care & Cure");
    med.clinic.country = QStringLiteral("SY");
    AppSession::setMed(med);
    const MedPatient p = addPatient(QStringLiteral("Rana"), QStringLiteral("0933 123 456"));
    MedAppt booked = addAppt(p, 0, QDateTime(QDate(2026, 12, 20), QTime(9, 30)));
    // Set on the shown copy and never saved, with spaces around it that the message must not have.
    booked.DoctorName = QStringLiteral(" Dr Sami ");
    ApptLinkCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    testing_support::run(picking(booked, QStringLiteral("wa.remind")));
    // Unset before the first ASSERT, which may leave the test early, so that no later link in this
    // process goes to the catcher.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.opened.size(), 1);
    const QUrl url = catcher.opened[0];
    // The file's "0933 123 456" loses its spaces and the leading 0 and gets 963 for the clinic's
    // country: 963933123456.
    EXPECT_EQ(url.path(), "/963933123456");
    EXPECT_EQ(
        QUrlQuery(url).queryItemValue("text", QUrl::FullyDecoded),
        "Hello Rana, a reminder of your appointment at Care & Cure on 2026-12-20 at 09:30 with Dr Sami.");
    // The decoded text above would not show how the link was written; %26 in the raw form proves
    // that the "&" was encoded.
    EXPECT_TRUE(url.toEncoded().contains("Care%20%26%20Cure")) << url.toEncoded().constData();
    EXPECT_EQ(reloads, 0);

    // Sara's file has no phone number, so an alert takes the place of the link.
    MedAppt noPhone = addAppt(addPatient(QStringLiteral("Sara")), 0, Clock::now());
    QCoro::Task<> reminding = picking(noPhone, QStringLiteral("wa.remind"));
    QDialog* alert = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(messageOf(alert), L::t(QStringLiteral("wa.noPhone")));
    answer(alert, QStringLiteral("alert-ok"));
    testing_support::run(std::move(reminding));
}

TEST_F(ApptActionsTest, TheMainPagesActionMovesTheStoredAppointmentAndSaysSo) {
    main_screens::provideBuiltIns();
    const MedPatient p = addPatient(QStringLiteral("Rana"));
    const MedAppt booked = addAppt(p, 0, Clock::now());
    // Gets the id alone, so the appointment itself has to come from the store.
    QCoro::Task<bool> acting =
        main_screens::run(QStringLiteral("apptActions"), host, {{QStringLiteral("id"), booked.Id}});
    QDialog* sheet = dialog(QStringLiteral("actionSheet"));
    ASSERT_TRUE(sheet);
    answer(sheet, QStringLiteral("sheet-item-%1").arg(labelsOf(booked).indexOf(L::t("med.apNoShow"))));
    EXPECT_TRUE(testing_support::run(std::move(acting)));
    EXPECT_EQ(stored(booked.Id).Status, 4);
    // An unknown id gives false and opens no sheet, so the task ends without an answer.
    EXPECT_FALSE(testing_support::run(main_screens::run(QStringLiteral("apptActions"), host,
                                                        {{QStringLiteral("id"), QStringLiteral("none")}})));
}

}  // namespace

#include "appt_actions_test.moc"
