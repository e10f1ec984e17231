// ApiClient: what a session reads of its clinic and the sync paths that are not outbox payloads: the
// essentials, the change feed and the issue of a bill.
#include "net/api_client.h"

QCoro::Task<Js> ApiClient::essentials() {
    return postForm(QStringLiteral("Med/Essentials"));
}

QCoro::Task<Js> ApiClient::changes(long long since, long long sinceVisits, long long sinceAttach,
                                   long long sinceAppt, QString epoch, long long sinceResult, Timeout timeout,
                                   AsyncContext context) {
    return postForm(QStringLiteral("Med/Changes"),
                    {{QStringLiteral("since"), QString::number(since)},
                     {QStringLiteral("sinceVisits"), QString::number(sinceVisits)},
                     {QStringLiteral("sinceAttach"), QString::number(sinceAttach)},
                     {QStringLiteral("sinceAppt"), QString::number(sinceAppt)},
                     {QStringLiteral("epoch"), epoch},
                     {QStringLiteral("sinceResult"), QString::number(sinceResult)}},
                    timeout, context);
}

QCoro::Task<Js> ApiClient::visitBill(QString visitId, QString approvalNo, QString coverId) {
    FormFields fields{{QStringLiteral("visitId"), visitId}};
    // Without a cover the server bills the patient alone.
    if (!coverId.isEmpty()) fields.append({QStringLiteral("coverId"), coverId});
    if (!approvalNo.isEmpty()) fields.append({QStringLiteral("approvalNo"), approvalNo});
    return postForm(QStringLiteral("Med/VisitBill"), fields);
}
