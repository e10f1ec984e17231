// ApiClient: the accounts paths besides the sign-in itself: sign-out, the session check, the clinic
// list, and the registration with its status.
#include "net/api_client.h"
#include "net/device_ident.h"

QCoro::Task<Js> ApiClient::logout(Timeout timeout) {
    return postForm(QStringLiteral("MedAccount/Logout"), {}, timeout);
}

QCoro::Task<Js> ApiClient::ping(Timeout timeout, AsyncContext context) {
    return postForm(QStringLiteral("MedAccount/Ping"), {}, timeout, context);
}

QCoro::Task<Js> ApiClient::stores(Timeout timeout) {
    return postForm(QStringLiteral("MedAccount/Stores"), {}, timeout);
}

QCoro::Task<Js> ApiClient::regStatus(long long regId, QString token) {
    return postForm(QStringLiteral("MedAccount/Status"),
                    {{QStringLiteral("regId"), QString::number(regId)},
                     {QStringLiteral("token"), token},
                     {QStringLiteral("deviceId"), DeviceIdent::deviceId()}});
}

QCoro::Task<Js> ApiClient::register_(OJson form) {
    return postJson(QStringLiteral("MedAccount/Register"), std::move(form));
}
