/*
 * Turns records into a PrintSource for the print screen. Each job builds its HTML through the
 * documents functions, passes it through PrintFont::apply and names the copy after the patient.
 * The two coroutines first wait for data, from the server or the local store; the other two finish
 * at once.
 */
#include "print/docs/print_jobs.h"

#include "core/l10n/l10n.h"
#include "core/rules/user_names.h"
#include "data/local/app_session.h"
#include "data/records/lab_sheet.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "print/designs/med_print.h"
#include "print/docs/documents.h"
#include "print/engine/print_font.h"

namespace print_jobs {

// The records are taken by value because the coroutine resumes after the wait, when the caller's
// objects may be gone.
QCoro::Task<PrintSource> claimForm(MedVisit visit, MedPatient patient) {
    auto fetching = ApiClient::billDoc(visit.Id);
    const Js reply = co_await fetching;
    PrintSource source;
    if (!reply.b(QStringLiteral("ok"))) {
        const QString message = reply.message().value_or(QString());
        source.error = message.isEmpty() ? L::t(QStringLiteral("svc.unexpected")) : message;
        co_return source;
    }
    const bool own = visit.DoctorUser.isEmpty() || UserNames::same(visit.DoctorUser, AppSession::userName());
    source.builtIn = PrintFont::apply(
        documents::claimFormHtml(reply, patient, visit, own ? AppSession::med().signature : QString()));
    source.fileTag = patient.Name;
    co_return source;
}

PrintSource report(const MedPatient& patient, const MedVisit& visit) {
    PrintSource source;
    // Design values and the built-in document come from two separate functions, so a new report
    // field may need adding to both.
    std::tie(source.scalars, source.rows) = MedPrint::reportValues(patient, visit);
    source.builtIn = PrintFont::apply(documents::reportHtml(documents::reportValues(patient, visit)));
    source.fileTag = patient.Name;
    return source;
}

QCoro::Task<PrintSource> result(MedPatient patient, MedAppt ticket, MedResult result) {
    const std::optional<LabSheet> sheet = result.sheet();
    QList<LabEntry> history;
    // resultHtml makes the same test, so the history is read exactly when a lab table will be
    // printed.
    if (sheet && !sheet->values.isEmpty()) {
        auto reading = MedStore::labHistory(patient.Id);
        history = co_await reading;
    }
    PrintSource source;
    source.builtIn = PrintFont::apply(documents::resultHtml(patient, ticket, result, history));
    source.fileTag = patient.Name;
    co_return source;
}

PrintSource card(const MedPatient& patient, const QString& cardNo, const QString& pin) {
    // A QR code that cannot be made does not stop the card: the picture is passed on as an empty
    // string.
    const std::optional<QByteArray> png = MedPrint::qrPng(QStringLiteral("TM-") + cardNo, 8);
    PrintSource source;
    source.builtIn = PrintFont::apply(
        documents::cardHtml(patient, cardNo, pin, png ? QString::fromLatin1(png->toBase64()) : QString()));
    source.fileTag = patient.Name;
    return source;
}

}  // namespace print_jobs
