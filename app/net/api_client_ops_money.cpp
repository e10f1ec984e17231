// ApiClient: bills and the cash box, insurance claims and companies, the service and material
// catalogues, and the statistics. The paths that add a record without an id of their own are sent
// again only when they never left (ApiClient::resendFor), so a lost reply cannot make a second batch.
#include <QDate>

#include "net/api_client.h"

// Typed arguments become a form body or a JSON body for a fixed server path, which postForm,
// postJson or postRawJson then sends. None of these functions is a coroutine itself: they build
// the body, start the call and return its task, so framing, repeats, session renewal and failures
// all come from those three. Amounts, dates and flags mostly pass through the shared text helpers,
// with the exceptions noted where they occur. No call names a time-out, so the default limit
// bounds each attempt.
QCoro::Task<Js> ApiClient::billDoc(QString visitId) {
    return postForm(QStringLiteral("Med/BillDoc"), {{QStringLiteral("visitId"), visitId}});
}

QCoro::Task<Js> ApiClient::cashDays() {
    return postForm(QStringLiteral("Med/CashDays"), {{QStringLiteral("days"), QStringLiteral("7")}});
}

// The day goes out as the caller wrote it, without passing through _ymd, so its format is the
// caller's responsibility.
QCoro::Task<Js> ApiClient::cashbox(QString day) {
    return postForm(QStringLiteral("Med/Cashbox"), {{QStringLiteral("day"), day}});
}

QCoro::Task<Js> ApiClient::claims() {
    return postForm(QStringLiteral("Med/Claims"));
}

QCoro::Task<Js> ApiClient::claimsCompany(QString compId) {
    return postForm(QStringLiteral("Med/ClaimsCompany"), {{QStringLiteral("compId"), compId}});
}

QCoro::Task<Js> ApiClient::claim(QString id, bool csv) {
    FormFields fields{{QStringLiteral("id"), id}};
    // The field is left out when no CSV is wanted, not sent as "0".
    if (csv) fields.append({QStringLiteral("csv"), QStringLiteral("1")});
    return postForm(QStringLiteral("Med/Claim"), fields);
}

// Nothing in the fields identifies the new batch. After a failure with the request already sent,
// the batch may therefore exist on the server, so read the claims again before creating it a
// second time.
QCoro::Task<Js> ApiClient::claimCreate(QString compId, QDate from, QDate to) {
    return postForm(QStringLiteral("Med/ClaimCreate"), {{QStringLiteral("compId"), compId},
                                                        {QStringLiteral("from"), _ymd(from)},
                                                        {QStringLiteral("to"), _ymd(to)}});
}

QCoro::Task<Js> ApiClient::claimAct(QString id, QString act) {
    return postForm(QStringLiteral("Med/ClaimAct"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("act"), act}});
}

// The payment id comes from the caller and is fixed in the fields before sending, so repeats by
// the transport carry the same one. A caller that tries again itself must pass the same id too. An
// amount of 150.0 is sent as "150", and 12.5 as "12.5".
QCoro::Task<Js> ApiClient::claimPay(QString id, QString payId, double amount, QDate date, QString reference,
                                    QString note) {
    return postForm(QStringLiteral("Med/ClaimPay"), {{QStringLiteral("id"), id},
                                                     {QStringLiteral("payId"), payId},
                                                     {QStringLiteral("amount"), _num(amount)},
                                                     {QStringLiteral("date"), _ymd(date)},
                                                     {QStringLiteral("reference"), reference},
                                                     {QStringLiteral("note"), note}});
}

QCoro::Task<Js> ApiClient::claimPayRemove(QString id, QString payId) {
    return postForm(QStringLiteral("Med/ClaimPayRemove"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("payId"), payId}});
}

// The fields name the claim and the visit but not the rejection itself, which is why resendFor
// allows a repeat only when the request never left.
QCoro::Task<Js> ApiClient::claimReject(QString id, QString visitId, double amount, bool toPatient,
                                       QString note) {
    return postForm(QStringLiteral("Med/ClaimReject"), {{QStringLiteral("id"), id},
                                                        {QStringLiteral("visitId"), visitId},
                                                        {QStringLiteral("amount"), _num(amount)},
                                                        {QStringLiteral("toPatient"), _flag(toPatient)},
                                                        {QStringLiteral("note"), note}});
}

// An empty approval number still goes into the form, whereas visitBill leaves an empty one out.
QCoro::Task<Js> ApiClient::insBillEdit(QString visitId, QString approvalNo) {
    return postForm(QStringLiteral("Med/InsBillEdit"),
                    {{QStringLiteral("visitId"), visitId}, {QStringLiteral("approvalNo"), approvalNo}});
}

QCoro::Task<Js> ApiClient::insCompanies() {
    return postForm(QStringLiteral("Med/InsCompanies"));
}

// postJson reads the object's own "id" to choose the repeat rule: "" or "0" counts as a new
// company, while "7" follows the path's rule. Keep that member when editing an existing company.
QCoro::Task<Js> ApiClient::insCompanySave(OJson company) {
    return postJson(QStringLiteral("Med/InsCompanySave"), std::move(company));
}

QCoro::Task<Js> ApiClient::services() {
    return postForm(QStringLiteral("Med/Services"));
}

QCoro::Task<Js> ApiClient::serviceSave(long long id, QString name, QString nameEn, double price, bool active,
                                       int taxClass, std::optional<QString> deptId) {
    // An id of 0 becomes the text "0", which postForm recognises as a new service. The price keeps
    // its decimal point (150 gives "150.0", where _num would give "150"), and "active" is spelled
    // "true" or "false", not the "1" or "0" of _flag.
    FormFields fields{{QStringLiteral("id"), QString::number(id)},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("nameEn"), nameEn},
                      {QStringLiteral("price"), _price(price)},
                      {QStringLiteral("active"), active ? QStringLiteral("true") : QStringLiteral("false")},
                      {QStringLiteral("taxClass"), QString::number(taxClass)}};
    // An empty department moves the service to every department; none leaves it where it is.
    if (deptId) fields.append({QStringLiteral("deptId"), *deptId});
    return postForm(QStringLiteral("Med/ServiceSave"), fields);
}

// The text is not parsed or checked here, so the caller must supply complete, valid JSON.
QCoro::Task<Js> ApiClient::materialSave(QString json) {
    return postRawJson(QStringLiteral("Med/MaterialSave"), std::move(json));
}

QCoro::Task<Js> ApiClient::materialDelete(QString id) {
    return postForm(QStringLiteral("Med/MaterialDelete"), {{QStringLiteral("id"), id}});
}

QCoro::Task<Js> ApiClient::stats(QDate from, QDate to, QString q, QString view, bool withData) {
    FormFields fields{{QStringLiteral("from"), _ymd(from)},
                      {QStringLiteral("to"), _ymd(to)},
                      {QStringLiteral("q"), q},
                      {QStringLiteral("view"), view}};
    // The search text and the view are in the form even when empty; only this field depends on a
    // condition, and it is absent when the data is not wanted.
    if (withData) fields.append({QStringLiteral("data"), QStringLiteral("1")});
    return postForm(QStringLiteral("Med/Stats"), fields);
}
