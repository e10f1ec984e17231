#pragma once
// The ticket screen against the clinic server stand-in: omar signed in online (administrator, all
// rights, the stand-in's "lab" service department and "gen" clinical one), a patient on the device,
// helpers that store tickets and results, open the screen and wait for its loads, and keep pictures
// of it in the three languages.
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <functional>
#include <optional>

#include "core/env/clock.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "support/clinic_bills.h"
#include "support/clinic_records.h"
#include "sync/sync_service.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/patient/clinic_patient_fixture.h"
#include "ui/pages/ticket/ticket_page.h"
#include "ui/quick/quick_mode.h"

class TicketUiTest : public ClinicPatientUiTest {
  protected:
    void SetUp() override {
        ClinicPatientUiTest::SetUp();
        signInForPatient();
        patient.Phone = QStringLiteral("0944 123 456");
        run(MedStore::save(patient));
        settleSync();
        clearLog();
    }
    void TearDown() override {
        closeDialogs();
        if (QuickMode::on()) run(QuickMode::set(false));
        AppSession::setOffline(false);
        ClinicPatientUiTest::TearDown();
    }
    // Every queued entry on the server and the outbox empty.
    void settleSync() {
        EXPECT_TRUE(testing_support::waitUntil(
            [] {
                run(SyncService::waitIdle());
                run(SyncService::trySync());
                run(SyncService::refreshPending());
                return SyncService::pendingCount() == 0;
            },
            15000));
    }
    // A ticket of the patient (none: a walk-in without a file) to `dept`, today, stored on this device.
    MedAppt addTicket(int status, const QString& dept = QStringLiteral("lab"), QList<MedCharge> charges = {},
                      std::optional<MedPatient> who = std::nullopt, bool withPatient = true) {
        const MedPatient p = who.value_or(patient);
        MedAppt a;
        a.Id = MedStore::newId();
        if (withPatient) a.PatientId = p.Id;
        a.PatientName = p.Name;
        a.Phone = p.Phone;
        a.Status = status;
        a.StartAt = QDateTime(QDate::currentDate(), QTime(9, 30));
        a.DeptId = dept;
        a.Charges = std::move(charges);
        run(MedStore::saveAppt(a));
        return a;
    }
    static MedCharge charge(long long service, const QString& text, double qty, double price,
                            double discount = 0) {
        MedCharge c;
        c.SrvId = service;
        c.Text = text;
        c.Qty = qty;
        c.Price = price;
        c.Discount = discount;
        return c;
    }
    TicketPage* openTicket(const QString& id) {
        auto* page = open(new TicketPage(id));
        EXPECT_TRUE(waitFor([page] { return !page->loading(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // Until the page has loaded again after `loads` loads.
    bool reloaded(TicketPage* page, int loads) {
        return waitFor([page, loads] { return page->loads() > loads && !page->busy(); });
    }
    // Until the screen shows the ticket in that status, its own work ended.
    bool showsStatus(TicketPage* page, int status) {
        return waitFor(
            [page, status] { return page->appt() && page->appt()->Status == status && !page->busy(); });
    }
    std::optional<MedAppt> stored(const QString& id) { return run(MedStore::getAppt(id)); }
    bool has(const QString& key) {
        QCoreApplication::processEvents();
        // A redraw deletes the old body later: its controls are no longer on the screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* w = nav->top() ? nav->top()->findChild<QWidget*>(key) : nullptr;
        return w != nullptr;
    }
    // Answers the open prompt with `text`; returns its message and initial text.
    std::pair<QString, QString> answerPrompt(const QString& text) {
        QDialog* d = dialog(QStringLiteral("prompt"));
        if (!d) return {QStringLiteral("<no prompt>"), {}};
        auto* shown = d->findChild<KitText*>(QStringLiteral("prompt-message"));
        auto* f = d->findChild<Field*>(QStringLiteral("prompt-field"));
        const std::pair<QString, QString> seen{shown ? shown->text() : QString(), f ? f->text() : QString()};
        if (f) f->setText(text);
        tapIn(d, QStringLiteral("prompt-ok"));
        testing_support::waitUntil([] { return !dialogOpen(QStringLiteral("prompt")); });
        return seen;
    }
    // Saves the window as pictures/ticket/<name>-<lang>.png in English, Arabic and French.
    void shots(const QString& name) {
        pictureEveryLang(QStringLiteral("ticket"), name, 60);
        QTest::qWait(20);
    }
};
