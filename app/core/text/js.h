#pragma once
// Reader of a decoded JSON reply: keys matched without regard to case, values read leniently.
#include <QList>
#include <QMap>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "app_export.h"
#include "core/text/whole_number.h"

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
    // A number truncated toward zero, or a text of a whole number; 0 (none for iN) for anything else,
    // and for a value past the range of Int (a field read as int gives 0 for 2^40, not a wrapped value).
    template <class Int = long long>
    Int i(const QString& key) const {
        return iN<Int>(key).value_or(0);
    }
    template <class Int = long long>
    std::optional<Int> iN(const QString& key) const {
        const std::optional<long long> wide = wholeAt(key);
        return wide ? whole_number::fit<Int>(*wide) : std::nullopt;
    }
    double d(const QString& key) const;
    QString s(const QString& key) const;
    std::optional<QString> sn(const QString& key) const;
    // The server's "message", cut as outside_text::cut cuts: it is shown, logged and kept.
    std::optional<QString> message() const;
    Js o(const QString& key) const;
    QList<Js> list(const QString& key) const;
    QMap<QString, QString> strMap() const;

    // The text form of a JSON value: strings unchanged, 5 as "5", 5.0 as "5.0", true as "true".
    static QString textOf(const OJson& value);

  private:
    const OJson* find(const QString& key) const;
    std::optional<long long> wholeAt(const QString& key) const;
    OJson raw_;
    OJson lower_;
};
