/*
 * Debts are gathered by _owed from two sources, visits and referral tickets, and wrapped in Owe so
 * that the pay sheet can treat them alike. quickPaySheet hands that list to the sheet's body,
 * waits for it to close and reads the outcome from a value shared with the body's callback. Where
 * bills are issued online only and the session is not offline, it then opens a print screen for
 * each billed debt that has its invoice number. A failure in that printing is logged and shown,
 * but the sum taken is still returned.
 */
#include "ui/quick/quick_pay.h"

#include <QPointer>
#include <algorithm>
#include <limits>
#include <memory>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "data/records/ins_bill.h"
#include "data/store/med_store.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/bottom_sheet.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/quick/quick_screens.h"

namespace {

// Blank texts are dropped so that no stray separator appears: "Exam", "" and "X-ray" give "Exam +
// X-ray".
QString qpChargeTexts(const QList<MedCharge>& charges) {
    QStringList texts;
    for (const MedCharge& c : charges)
        if (!c.Text.trimmed().isEmpty()) texts << c.Text;
    return texts.join(QStringLiteral(" + "));
}

}  // namespace

namespace quick_pay {

bool quickCanPay(const MedEssentials& med) {
    return med.clinic.state == 2 && med.canBill();
}

// Like the other accessors, this reads the ticket unchecked whenever there is no visit, so an Owe
// with neither set must not be created.
QString Owe::id() const {
    return visit ? visit->Id : ticket->Id;
}

double Owe::due() const {
    return visit ? visit->due() : ticket->due();
}

QString Owe::what() const {
    if (visit) return qpChargeTexts(visit->Charges);
    return format::joinDot({AppSession::med().deptName(ticket->DeptId), qpChargeTexts(ticket->Charges)});
}

QDateTime Owe::time() const {
    return visit ? visit->VisitDate : ticket->StartAt;
}

bool Owe::billed() const {
    return (visit ? visit->BillIid : ticket->BillIid) >= 1;
}

bool Owe::queued() const {
    return visit ? visit->BillQueued : ticket->BillQueued;
}

QCoro::Task<QList<Owe>> _owed(QString patientId) {
    QCoro::Task<QList<MedVisit>> readingVisits =
        MedStore::visitsForPatient(patientId, std::numeric_limits<int>::max());
    const QList<MedVisit> visits = co_await readingVisits;
    QList<Owe> out;
    // The threshold keeps floating-point residue out of the list: a due of 0.01 is kept, one of
    // 0.003 is not.
    for (const MedVisit& v : visits)
        if (v.Status != 2 && v.due() > kOwedFrom) out << Owe{v, std::nullopt};
    QCoro::Task<QList<MedAppt>> readingTickets = MedStore::ticketsForPatient(patientId);
    const QList<MedAppt> tickets = co_await readingTickets;
    for (const MedAppt& t : tickets)
        if (appt_rights::isReferral(t, AppSession::med()) && t.Status != 4 && t.Status != 5 &&
            t.due() > kOwedFrom)
            out << Owe{std::nullopt, t};
    // Stable, so debts with the same time keep the order they were added in: visits before
    // tickets.
    std::stable_sort(out.begin(), out.end(), [](const Owe& a, const Owe& b) { return a.time() < b.time(); });
    co_return out;
}

// With dues of 30, 50 and 20, an amount of 60 gives 30, 30 and 0; an amount of 120 gives 30, 50
// and 20, and 20 goes unused. The result is as long as `dues`, with zeros for debts not reached,
// so parts and debts can be matched by index. A zero or negative amount gives only zeros.
QList<double> splitOldestFirst(const QList<double>& dues, double amount) {
    double remaining = InsBill::roundCents(amount);
    QList<double> parts;
    for (const double due : dues) {
        const double part = remaining > kOwedFrom ? InsBill::roundCents(std::min(remaining, due)) : 0.0;
        parts << part;
        // Rounded after each subtraction, so that binary fractions do not add up to a false
        // remainder over many dues.
        remaining = InsBill::roundCents(remaining - part);
    }
    return parts;
}

QCoro::Task<std::optional<double>> quickPaySheet(QWidget* context, MedPatient patient) {
    QPointer<QWidget> from(context);
    QCoro::Task<QList<Owe>> reading = _owed(patient.Id);
    QList<Owe> owed = co_await reading;
    if (!from) co_return std::nullopt;
    if (owed.isEmpty()) {
        QCoro::Task<> telling = dialogs::alert(from, L::t(QStringLiteral("med.billPay")),
                                               L::f(QStringLiteral("qk.payNothing"), {patient.Name}));
        co_await telling;
        co_return std::nullopt;
    }
    auto* sheet = new BottomSheet(
        from, QStringLiteral("qkPaySheet"), [] { return C::coat(); }, 0.8);
    // Shared between this coroutine and the callback held by the sheet's body, so the value exists
    // as long as either needs it.
    auto taken = std::make_shared<std::optional<QuickPayTaken>>();
    sheet->setContent(quick_screens::paySheet(std::move(patient), std::move(owed),
                                              [sheet, taken](std::optional<QuickPayTaken> t) {
                                                  *taken = std::move(t);
                                                  // The outcome is stored above before the sheet
                                                  // closes, because closing ends the wait below and
                                                  // the value is read right after it.
                                                  if (*taken)
                                                      sheet->accept();
                                                  else
                                                      sheet->reject();
                                              }));
    QCoro::Task<int> closing = dialog_wait::openAndWait(sheet);
    const int code = co_await closing;
    // Both are needed: a dismissed sheet does not return Accepted, and the value is dereferenced
    // next.
    if (code != QDialog::Accepted || !*taken) co_return std::nullopt;
    const QuickPayTaken done = **taken;
    // The invoices the server has just issued, one print screen after another. They open once the
    // sheet is gone: a page cannot show above a modal sheet.
    if (AppSession::med().billOnlineOnly && !AppSession::offline()) {
        // C++ does not allow co_await inside a catch block, so the exception is carried out of it
        // and reported afterwards.
        std::exception_ptr failure;
        try {
            // The take left only ids, so each record is read again from the store for its invoice
            // number. An exception ends the loop and the remaining invoices are not opened.
            for (const auto& [id, isVisit] : done.billed) {
                long long iid = 0;
                if (isVisit) {
                    QCoro::Task<std::optional<MedVisit>> rereading = MedStore::getVisit(id);
                    const std::optional<MedVisit> v = co_await rereading;
                    iid = v ? v->BillIid : 0;
                } else {
                    QCoro::Task<std::optional<MedAppt>> rereading = MedStore::getAppt(id);
                    const std::optional<MedAppt> t = co_await rereading;
                    iid = t ? t->BillIid : 0;
                }
                // A record that is gone or has no invoice number yet is passed over, and so is
                // every print screen once the starting widget has closed.
                if (iid < 1 || !from) continue;
                QCoro::Task<QVariant> printing = dialogs::push(from, quick_screens::invoicePrint(id));
                co_await printing;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            Crash::log(failure, QStringLiteral("QuickPay.Take"));
            if (from) {
                QCoro::Task<> telling =
                    dialogs::alert(from, L::t(QStringLiteral("error")), Crash::describe(failure));
                co_await telling;
            }
        }
    }
    // A take with no sum counts as none for the caller, even if it queued bills that were printed
    // above.
    if (done.sum <= 0) co_return std::nullopt;
    co_return done.sum;
}

}  // namespace quick_pay
