// ApiClient: attachment files kept by the server, patient cards and the shared patient registry.
#include "net/api_client.h"

// Posts the id as the only field and hands postForm's task straight back, so the reply or the
// failure reaches the caller just as postForm gives it.
QCoro::Task<Js> ApiClient::attachGet(QString id) {
    return postForm(QStringLiteral("Med/AttachGet"), {{QStringLiteral("id"), id}});
}

// The reason goes out even when it is empty; this method does not insist on one.
QCoro::Task<Js> ApiClient::attachRemove(QString id, QString reason) {
    return postForm(QStringLiteral("Med/AttachRemove"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("reason"), reason}});
}

QCoro::Task<Js> ApiClient::cardIssue(QString patientId) {
    return postForm(QStringLiteral("Med/CardIssue"), {{QStringLiteral("patientId"), patientId}});
}

// Both texts are sent as given, neither trimmed nor checked.
QCoro::Task<Js> ApiClient::registryCard(QString cardNo, QString pin) {
    return postForm(QStringLiteral("Med/RegistryCard"),
                    {{QStringLiteral("cardNo"), cardNo}, {QStringLiteral("pin"), pin}});
}

// The form carries texts only, so idType goes out in decimal: 2 becomes "2".
QCoro::Task<Js> ApiClient::registryLookup(QString country, int idType, QString number) {
    return postForm(QStringLiteral("Med/RegistryLookup"),
                    {{QStringLiteral("country"), country},
                     {QStringLiteral("idType"), QString::number(idType)},
                     {QStringLiteral("number"), number}});
}

QCoro::Task<Js> ApiClient::registryOtp(QString ref) {
    return postForm(QStringLiteral("Med/RegistryOtp"), {{QStringLiteral("ref"), ref}});
}

// Like registryOtp, it names its subject by ref; method and value are passed on unchecked.
QCoro::Task<Js> ApiClient::registryReveal(QString ref, QString method, QString value) {
    return postForm(
        QStringLiteral("Med/RegistryReveal"),
        {{QStringLiteral("ref"), ref}, {QStringLiteral("method"), method}, {QStringLiteral("value"), value}});
}
