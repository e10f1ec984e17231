#pragma once
// Quick pay against the clinic server stand-in: omar signed in online with a patient on the device
// (the ticket screen's set-up), open visits and tickets stored owing given amounts, the pay sheet
// started over the home page and driven by its keys, and the outbox as it stands.
#include <QTest>
#include <memory>

#include "data/local/local_store.h"
#include "data/local/pending_op.h"
#include "data/store/med_store_internal.h"
#include "nuv_ui/controls/btn.h"
#include "session/sign_in.h"
#include "ui/nav/bottom_sheet.h"
#include "ui/pages/quick/quick_pay_sheet.h"
#include "ui/pages/ticket/ticket_fixture.h"
#include "ui/quick/quick_pay.h"

class QuickPayUiTest : public TicketUiTest {
  protected:
    struct Outcome {
        bool done = false;
        std::optional<double> taken;
    };

    void TearDown() override {
        closeDialogs();
        if (sheetRun) testing_support::waitUntil([this] { return outcome->done; }, 3000);
        sheetRun.reset();
        TicketUiTest::TearDown();
    }
    // A draft visit of the patient `daysAgo` days back owing `amount`, on the stand-in.
    MedVisit owingVisit(int daysAgo, double amount, const std::function<void(MedVisit&)>& edit = {}) {
        MedVisit v;
        v.Id = MedStore::newId();
        v.PatientId = patient.Id;
        v.VisitDate = v.CreatedAt = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(10, 0));
        v.Complaint = QStringLiteral("cough");
        v.Charges = {charge(1, QStringLiteral("Consultation"), 1, amount)};
        if (edit) edit(v);
        run(MedStore::saveVisit(v));
        return v;
    }
    // A referral ticket of the patient `daysAgo` days back owing `amount`.
    MedAppt owingTicket(int daysAgo, double amount, const QString& dept = QStringLiteral("lab"),
                        int status = 3, const QString& doctor = {}) {
        MedAppt a;
        a.Id = MedStore::newId();
        a.PatientId = patient.Id;
        a.PatientName = patient.Name;
        a.Phone = patient.Phone;
        a.Status = status;
        a.StartAt = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(9, 0));
        a.DeptId = dept;
        a.DoctorUser = doctor;
        a.Charges = {charge(2, QStringLiteral("Blood count"), 1, amount)};
        run(MedStore::saveAppt(a));
        return a;
    }
    // Changes the stored row as a pull from another device would.
    void behindThePage(const QString& sql, const QVariantList& args) {
        run(run(LocalStore::db())->exec(sql, args));
        med_store::clearMemory();
    }
    void onlineOnlyBilling() {
        OJson e = standIn.reference().essentials();
        e["billOnlineOnly"] = true;
        standIn.reference().setEssentials(e);
        run(SignIn::loadEssentials());
        ASSERT_TRUE(AppSession::med().billOnlineOnly);
    }
    // Opens the pay sheet of the patient over the home page; null when no sheet opened.
    QuickPaySheet* openSheet() {
        outcome = std::make_shared<Outcome>();
        auto job = [](std::shared_ptr<Outcome> o, QWidget* context, MedPatient p) -> QCoro::Task<> {
            QCoro::Task<std::optional<double>> paying = quick_pay::quickPaySheet(context, p);
            o->taken = co_await paying;
            o->done = true;
        };
        sheetRun = std::make_unique<QCoro::Task<>>(job(outcome, nav->top(), patient));
        QDialog* d = dialog(QStringLiteral("qkPaySheet"));
        return d ? d->findChild<QuickPaySheet*>() : nullptr;
    }
    static void typeAmount(QuickPaySheet* sheet, const QString& text) {
        typeInto(sheet, "qkPayAmount", text);
    }
    static QString takeLabel(QuickPaySheet* sheet) {
        QCoreApplication::processEvents();
        for (Btn* b : sheet->findChildren<Btn*>(QStringLiteral("qkPayTake")))
            if (b->isVisible()) return b->accessibleName();
        return QStringLiteral("<none>");
    }
    void take(QuickPaySheet* sheet) {
        QCoreApplication::processEvents();
        for (Btn* b : sheet->findChildren<Btn*>(QStringLiteral("qkPayTake")))
            if (b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                break;
            }
        QCoreApplication::processEvents();
    }
    bool finished() {
        return waitFor([this] { return outcome && outcome->done; });
    }
    // The outbox's bills and payments in queue order: "bill <id>" and "pay <id> <amount>".
    QStringList money() {
        QStringList out;
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope()))) {
            const Js p(nlohmann::ordered_json::parse(op.payloadJson.toStdString()));
            if (op.kind == QLatin1String("bill"))
                out << QStringLiteral("bill ") + p.s(QStringLiteral("VisitId"));
            else if (op.kind == QLatin1String("pay"))
                out << QStringLiteral("pay %1 %2")
                           .arg(p.s(QStringLiteral("VisitId")))
                           .arg(p.d(QStringLiteral("Amount")));
        }
        return out;
    }

    std::shared_ptr<Outcome> outcome;
    std::unique_ptr<QCoro::Task<>> sheetRun;
};
