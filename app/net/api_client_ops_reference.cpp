// ApiClient: the clinic's reference data and settings: lab tests, consent forms and the signature,
// pictures, departments, working hours, the doctor's application, letterhead, equipment and print
// designs.
#include "net/api_client.h"

// Sends no fields of its own and leaves the rest to postForm's defaults.
QCoro::Task<Js> ApiClient::labTests() {
    return postForm(QStringLiteral("Med/LabTests"));
}

// The text is posted as the body and is not parsed here, so the caller must hand over finished
// JSON. It is moved, as nothing reads it afterwards.
QCoro::Task<Js> ApiClient::labTestSave(QString json) {
    return postRawJson(QStringLiteral("Med/LabTestSave"), std::move(json));
}

QCoro::Task<Js> ApiClient::labTestDelete(QString id) {
    return postForm(QStringLiteral("Med/LabTestDelete"), {{QStringLiteral("id"), id}});
}

// Takes a JSON value rather than a finished text, hence postJson and not postRawJson.
QCoro::Task<Js> ApiClient::consentSave(OJson form) {
    return postJson(QStringLiteral("Med/ConsentSave"), std::move(form));
}

QCoro::Task<Js> ApiClient::signatureSave(QString png) {
    return postForm(QStringLiteral("Med/SignatureSave"), {{QStringLiteral("png"), png}});
}

// Saves one picture entry. The kind, item, icon, color and photoMode are sent on every call, the
// numbers in decimal.
QCoro::Task<Js> ApiClient::picSave(QString kind, QString item, long long color, QString icon,
                                   std::optional<QString> photo, int photoMode) {
    FormFields fields{{QStringLiteral("kind"), kind},
                      {QStringLiteral("item"), item},
                      {QStringLiteral("icon"), icon},
                      {QStringLiteral("color"), QString::number(color)},
                      {QStringLiteral("photoMode"), QString::number(photoMode)}};
    // An absent photo and an empty one differ: without a value the form has five fields, while a
    // present but empty text adds a sixth, "photo" with nothing in it. Callers must not swap one
    // for the other.
    if (photo) fields.append({QStringLiteral("photo"), *photo});
    return postForm(QStringLiteral("Med/PicSave"), fields);
}

// Takes finished JSON text, as labTestSave does; nothing here looks into it.
QCoro::Task<Js> ApiClient::deptSave(QString json) {
    return postRawJson(QStringLiteral("Med/DeptSave"), std::move(json));
}

QCoro::Task<Js> ApiClient::deptDelete(QString id) {
    return postForm(QStringLiteral("Med/DeptDelete"), {{QStringLiteral("id"), id}});
}

// The flag's text form comes from _flag, which userUpdate uses as well, so flags are written alike
// across requests.
QCoro::Task<Js> ApiClient::deptSettings(bool queuePerDept) {
    return postForm(QStringLiteral("Med/DeptSettings"),
                    {{QStringLiteral("queuePerDept"), _flag(queuePerDept)}});
}

// The three numbers are sent in decimal exactly as given. Neither their order nor their range is
// checked here, so a caller that needs from to be below to must see to it first.
QCoro::Task<Js> ApiClient::hoursSave(QString days, int from, int to, int slot) {
    return postForm(QStringLiteral("Med/HoursSave"), {{QStringLiteral("days"), days},
                                                      {QStringLiteral("from"), QString::number(from)},
                                                      {QStringLiteral("to"), QString::number(to)},
                                                      {QStringLiteral("slot"), QString::number(slot)}});
}

// All five texts are sent even when empty, so the server can't tell an omitted one from a blank
// one.
QCoro::Task<Js> ApiClient::doctorApply(QString fullName, QString specialty, QString licenseNo,
                                       QString syndicate, QString image) {
    return postForm(QStringLiteral("Med/DoctorApply"), {{QStringLiteral("fullName"), fullName},
                                                        {QStringLiteral("specialty"), specialty},
                                                        {QStringLiteral("licenseNo"), licenseNo},
                                                        {QStringLiteral("syndicate"), syndicate},
                                                        {QStringLiteral("image"), image}});
}

QCoro::Task<Js> ApiClient::letterheadSave(QString json) {
    return postRawJson(QStringLiteral("Med/LetterheadSave"), std::move(json));
}

QCoro::Task<Js> ApiClient::deviceSave(QString json) {
    return postRawJson(QStringLiteral("Med/DeviceSave"), std::move(json));
}

QCoro::Task<Js> ApiClient::deviceDelete(QString id) {
    return postForm(QStringLiteral("Med/DeviceDelete"), {{QStringLiteral("id"), id}});
}

// The overload without a limit: it posts to the same path as the one taking a Timeout, but leaves
// the timeout to postForm's default.
QCoro::Task<Js> ApiClient::printDesigns() {
    return postForm(QStringLiteral("Med/PrintDesigns"));
}
