#pragma once
// Reader of a decoded JSON reply: keys matched without regard to case, values read leniently.
#include <QList>
#include <QMap>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "app_export.h"

using OJson = nlohmann::ordered_json;

class NUV_APP_EXPORT JsTypeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class NUV_APP_EXPORT Js {
  public:
    Js() : Js(OJson()) {}
    // An object is kept as given; anything else (null included) counts as an empty object.
    explicit Js(const OJson& object);

    const OJson& raw() const { return raw_; }
    const OJson& lower() const { return lower_; }

    OJson operator[](const QString& key) const;
    bool has(const QString& key) const;
    bool b(const QString& key) const;
    long long i(const QString& key) const;
    std::optional<long long> iN(const QString& key) const;
    double d(const QString& key) const;
    QString s(const QString& key) const;
    std::optional<QString> sn(const QString& key) const;
    std::optional<QString> message() const { return sn(QStringLiteral("message")); }
    Js o(const QString& key) const;
    QList<Js> list(const QString& key) const;
    QMap<QString, QString> strMap() const;

    // The text form of a JSON value: strings unchanged, 5 as "5", 5.0 as "5.0", true as "true".
    static QString textOf(const OJson& value);

  private:
    const OJson* find(const QString& key) const;
    OJson raw_;
    OJson lower_;
};
