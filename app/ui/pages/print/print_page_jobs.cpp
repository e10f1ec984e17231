// The print screens of a ready document, the cash box, a claim batch, the debtors list, a prescription,
// a report, a patient card, an invoice, a claim form and a department result.
#include <QDate>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "data/records/med_debtor.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "print/designs/med_print.h"
#include "print/docs/documents.h"
#include "print/docs/print_jobs.h"
#include "print/engine/print_font.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/print/print_rules.h"

namespace {

// Only the built-in HTML is filled; scalars, rows, error and file tag keep their defaults.
// document() is its caller, for papers whose HTML is finished before the screen opens.
PrintSource builtInOnly(const QString& html) {
    PrintSource source;
    source.builtIn = PrintFont::apply(html);
    return source;
}

// The Base64 PNG of a QR code of `text`, or "" for none.
QString qrBase64(const QString& text, int module) {
    // An empty text and an encoder that returns nothing both end as an empty string, so a caller
    // has a single case to handle when there is no code to draw.
    if (text.isEmpty()) return {};
    const std::optional<QByteArray> png = MedPrint::qrPng(text, module);
    // Base64 is plain ASCII, so fromLatin1 loses nothing.
    return png ? QString::fromLatin1(png->toBase64()) : QString();
}

// A coroutine of its own: the id and labels live in its frame, so the print screen may close while
// the document is fetched.
QCoro::Task<PrintSource> printInvoiceSource(QString id, PrintValues labels) {
    PrintSource source;
    auto fetching = ApiClient::billDoc(id);
    const Js reply = co_await fetching;
    // A reply that is not ok ends the job with an error and no document. The server's own message
    // is used when it has one; a missing or empty message becomes the general "svc.unexpected"
    // text.
    if (!reply.b(QStringLiteral("ok"))) {
        const QString message = reply.message().value_or(QString());
        source.error = message.isEmpty() ? L::t(QStringLiteral("svc.unexpected")) : message;
        co_return source;
    }
    // The patient is only a help for the labels: a visit or patient that cannot be read leaves none.
    std::optional<MedPatient> patient;
    // The awaits rethrow what the store throws. The bill is already in hand at this point, so a
    // failed patient read must not cost the user the invoice.
    try {
        auto finding = MedStore::getVisit(id);
        const std::optional<MedVisit> visit = co_await finding;
        if (visit) {
            auto reading = MedStore::get(visit->PatientId);
            patient = co_await reading;
        }
    } catch (...) {
        patient.reset();
    }
    // Without a patient the values are made from the reply and labels alone. The pointer refers to
    // the copy in this frame, which outlives the call.
    std::tie(source.scalars, source.rows) =
        MedPrint::invoiceValues(reply, patient ? &*patient : nullptr, labels);
    // The built-in layout draws on the reply only, never on the patient read above. An empty "qr"
    // field gives an empty picture string.
    source.builtIn =
        PrintFont::apply(documents::invoiceHtml(reply, qrBase64(reply.s(QStringLiteral("qr")), 5)));
    source.fileTag = reply.s(QStringLiteral("invNo"));
    co_return source;
}

}  // namespace

// The HTML is ready, so the job has nothing to fetch and hands back its captured copy; the labels
// it is called with are ignored.
PrintPage* PrintPage::document(const QString& title, const QString& jobName, const QString& html) {
    const PrintSource source = builtInOnly(html);
    return new PrintPage(title, jobName, std::nullopt,
                         [source](PrintValues) -> QCoro::Task<PrintSource> { co_return source; });
}

// The day goes into the job name as given: "2030-05-01" makes "NUV-Clinic-Cash-2030-05-01".
PrintPage* PrintPage::cash(const QString& day, const QString& cashHtml) {
    return document(L::t(QStringLiteral("cash.title")),
                    print_rules::jobBase() + QStringLiteral("Cash-") + day, cashHtml);
}

PrintPage* PrintPage::claimBatch(const Js& reply, const QString& company) {
    // The batch number sits in the reply's nested "claim" object; number 12 makes the job name end
    // in "ClaimBatch-12".
    const QString no = QString::number(reply.o(QStringLiteral("claim")).i(QStringLiteral("no")));
    return document(L::t(QStringLiteral("clm.print")),
                    print_rules::jobBase() + QStringLiteral("ClaimBatch-") + no,
                    documents::claimBatchHtml(reply, company));
}

// The list has no date of its own, so the job name takes today from Clock. The rows become HTML
// here, and later changes to the debts do not reach the open screen.
PrintPage* PrintPage::debtors(const QList<MedDebtor>& rows, bool filtered, bool oldestFirst) {
    return document(L::t(QStringLiteral("due.title")),
                    print_rules::jobBase() + QStringLiteral("Owed-") +
                        Clock::now().date().toString(QStringLiteral("yyyyMMdd")),
                    documents::debtorsHtml(rows, filtered, oldestFirst));
}

PrintPage* PrintPage::rx(const MedPatient& patient, const MedVisit& visit,
                         std::optional<MedLetterhead> letterhead) {
    // The job holds copies, because the page runs it after the caller's references may be gone.
    // The letterhead pointer handed to rxHtml below points into that copy, or is null when there
    // is none.
    auto job = [patient, visit, letterhead](PrintValues) -> QCoro::Task<PrintSource> {
        PrintSource source;
        std::tie(source.scalars, source.rows) = MedPrint::rxValues(patient, visit);
        const QString code = visit.Rx ? visit.Rx->VerifyCode : QString();
        // The code is tested before the prefix is added: "AB12" is encoded as "TMRX-AB12", but an
        // empty code would become the bare "TMRX-", which qrBase64 would not see as empty and
        // would draw.
        const QString qr = code.isEmpty() ? QString() : qrBase64(QStringLiteral("TMRX-") + code, 6);
        source.builtIn =
            PrintFont::apply(documents::rxHtml(patient, visit, qr, letterhead ? &*letterhead : nullptr));
        source.fileTag = patient.Name;
        co_return source;
    };
    // The visit time is turned to local time before its date is taken, or a visit near midnight
    // could get the wrong day: 22:30 UTC on 3 May is already 4 May at UTC+3.
    return new PrintPage(L::t(QStringLiteral("med.rxPrint")),
                         print_rules::jobBase() + QStringLiteral("Rx-") +
                             visit.VisitDate.toLocalTime().date().toString(QStringLiteral("yyyyMMdd")),
                         QStringLiteral("MEDRX"), std::move(job));
}

PrintPage* PrintPage::report(const MedPatient& patient, const MedVisit& visit) {
    auto job = [patient, visit](PrintValues) -> QCoro::Task<PrintSource> {
        PrintSource source;
        // Two functions share the name reportValues: the MedPrint one fills the scalars and rows,
        // the documents one feeds the built-in HTML. Check both when a report value changes.
        std::tie(source.scalars, source.rows) = MedPrint::reportValues(patient, visit);
        source.builtIn = PrintFont::apply(documents::reportHtml(documents::reportValues(patient, visit)));
        source.fileTag = patient.Name;
        co_return source;
    };
    return new PrintPage(L::t(QStringLiteral("med.reportPrint")),
                         print_rules::jobBase() + QStringLiteral("Report-") +
                             visit.VisitDate.toLocalTime().date().toString(QStringLiteral("yyyyMMdd")),
                         QStringLiteral("MEDREPORT"), std::move(job));
}

PrintPage* PrintPage::result(const MedPatient& patient, const MedAppt& ticket, const MedResult& result) {
    // The making of the document is left to print_jobs::result; this job only waits for it. The
    // date in the job name below is that of the result, not of the ticket.
    auto job = [patient, ticket, result](PrintValues) -> QCoro::Task<PrintSource> {
        QCoro::Task<PrintSource> making = print_jobs::result(patient, ticket, result);
        co_return co_await making;
    };
    return new PrintPage(L::t(QStringLiteral("tk.print")),
                         print_rules::jobBase() + QStringLiteral("Result-") +
                             result.CreatedAt.toLocalTime().date().toString(QStringLiteral("yyyyMMdd")),
                         std::nullopt, std::move(job));
}

// The document is made at once, while the PIN is at hand, and the job returns that same copy each
// time it runs. The job name carries the card number but not the PIN. This is the one screen here
// that passes two further texts to the page.
PrintPage* PrintPage::card(const MedPatient& patient, const QString& cardNo, const QString& pin) {
    const PrintSource source = print_jobs::card(patient, cardNo, pin);
    return new PrintPage(
        L::t(QStringLiteral("med.cardTitle")), print_rules::jobBase() + QStringLiteral("Card-") + cardNo,
        std::nullopt, [source](PrintValues) -> QCoro::Task<PrintSource> { co_return source; },
        L::t(QStringLiteral("med.cardPinOnce")), L::t(QStringLiteral("med.cardLeave")));
}

PrintPage* PrintPage::invoice(const QString& id) {
    // The lambda is no coroutine itself: it copies the id into printInvoiceSource, whose frame
    // then owns it. Of the jobs here it is the only one that uses the labels.
    auto job = [id](PrintValues labels) { return printInvoiceSource(id, std::move(labels)); };
    // The invoice number is unknown until the reply arrives, so the job name uses the first eight
    // characters of the id, or all of a shorter one.
    return new PrintPage(L::t(QStringLiteral("med.billPrint")),
                         print_rules::jobBase() + QStringLiteral("Invoice-") + id.left(8),
                         QStringLiteral("MEDINV"), std::move(job));
}

PrintPage* PrintPage::claimForm(const MedVisit& visit, const MedPatient& patient) {
    // claimForm takes the visit before the patient, the reverse of rx and report.
    auto job = [visit, patient](PrintValues) { return print_jobs::claimForm(visit, patient); };
    return new PrintPage(L::t(QStringLiteral("ins.claimForm")),
                         print_rules::jobBase() + QStringLiteral("Claim-") +
                             visit.VisitDate.toLocalTime().date().toString(QStringLiteral("yyyyMMdd")),
                         std::nullopt, std::move(job));
}
