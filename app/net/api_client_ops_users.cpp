// ApiClient: the clinic's user accounts, their departments and access rights.
#include "net/api_client.h"

// The "deleted" field is fixed at "1", so a caller has no way to ask without it.
QCoro::Task<Js> ApiClient::users() {
    return postForm(QStringLiteral("Med/Users"), {{QStringLiteral("deleted"), QStringLiteral("1")}});
}

// The three texts go out as typed; neither length nor emptiness is checked here.
QCoro::Task<Js> ApiClient::userAdd(QString userName, QString displayName, QString password) {
    return postForm(QStringLiteral("Med/UserAdd"), {{QStringLiteral("userName"), userName},
                                                    {QStringLiteral("displayName"), displayName},
                                                    {QStringLiteral("password"), password}});
}

// Changes one account, named by its uid. An optional that holds an empty text still counts as
// given and is sent as an empty field.
QCoro::Task<Js> ApiClient::userUpdate(long long uid, std::optional<bool> active,
                                      std::optional<QString> displayName, std::optional<QString> password) {
    // The active field is sent on every call, with "-1" when the caller gave no value. The two
    // texts below have no such mark and are left out instead.
    FormFields fields{{QStringLiteral("uid"), QString::number(uid)},
                      {QStringLiteral("active"), active ? _flag(*active) : QStringLiteral("-1")}};
    // What is not given stays as the server has it.
    if (password) fields.append({QStringLiteral("password"), *password});
    if (displayName) fields.append({QStringLiteral("displayName"), *displayName});
    return postForm(QStringLiteral("Med/UserUpdate"), fields);
}

QCoro::Task<Js> ApiClient::userDelete(long long uid) {
    return postForm(QStringLiteral("Med/UserDelete"), {{QStringLiteral("uid"), QString::number(uid)}});
}

// Takes the same uid as userDelete, so a caller has to keep it to undo a deletion.
QCoro::Task<Js> ApiClient::userRestore(long long uid) {
    return postForm(QStringLiteral("Med/UserRestore"), {{QStringLiteral("uid"), QString::number(uid)}});
}

// The account is named by userName here, not by uid as in userUpdate.
QCoro::Task<Js> ApiClient::doctorDept(QString userName, QString deptId) {
    return postForm(QStringLiteral("Med/DoctorDept"),
                    {{QStringLiteral("userName"), userName}, {QStringLiteral("deptId"), deptId}});
}

// Sends the whole set of access values in one request, with both the userName and the uid.
QCoro::Task<Js> ApiClient::userAccess(QString userName, long long uid, int role, QStringList depts,
                                      long long rights) {
    return postForm(QStringLiteral("Med/UserAccess"),
                    {{QStringLiteral("userName"), userName},
                     {QStringLiteral("uid"), QString::number(uid)},
                     {QStringLiteral("role"), QString::number(role)},
                     {QStringLiteral("depts"), depts.join(QLatin1Char(','))},
                     {QStringLiteral("rights"), QString::number(rights)}});
}
