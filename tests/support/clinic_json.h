#pragma once
// Small JSON and text helpers shared by the clinic server stand-in's record keepers.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/clinic_server.h"

namespace testing_support::clinic_json {

using OJson = nlohmann::ordered_json;

// The clinic code of a signed-in user (any letter case); "" when the user is unknown.
using ClinicOf = std::function<QString(const QString& userName)>;

inline std::string str(const QString& text) {
    return text.toStdString();
}

// The text of a member: strings as they are, numbers and booleans by their JSON text, "" when absent
// or null.
inline QString text(const OJson& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

inline double number(const OJson& object, const char* key, double fallback = 0) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(it->get<std::string>()).toDouble(&ok);
        return ok ? v : fallback;
    }
    return fallback;
}

inline long long whole(const OJson& object, const char* key) {
    return static_cast<long long>(number(object, key));
}

// A form field, "" when absent.
inline QString field(const ClinicRequest& request, const char* name) {
    return request.field(QString::fromLatin1(name)).value_or(QString());
}

inline double fieldNumber(const ClinicRequest& request, const char* name) {
    return field(request, name).toDouble();
}

// Local time as the clinic's records write it: yyyy-MM-ddTHH:mm:ss, without zone.
inline QString isoNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Cents, as money is kept on the server.
inline double cents(double amount) {
    return std::round(amount * 100) / 100;
}

}  // namespace testing_support::clinic_json
