/*
 * Wraps one decoded JSON object so that its fields can be read by name whatever their letter case.
 * The constructor builds a second copy with lower-cased keys, and the readers look their key up
 * there through find(). Scalar readers fall back to a default when the key is missing or holds
 * another kind, while o() and list() accept a missing or null value but throw JsTypeError on a
 * wrong kind. Only the top level is lower-cased: nested objects get the same treatment when o() or
 * list() wraps them.
 */
#include "core/text/js.h"

#include <QRegularExpression>

#include "core/text/outside_text.h"
#include "core/text/value_text.h"

namespace {

std::string lowerKey(const std::string& k) {
    return QString::fromStdString(k).toLower().toStdString();
}

// The whole text must match once trimmed, so "12 abc" and "7.5" give none, as does a decimal past
// the range of long long.
std::optional<long long> parseWhole(const QString& text) {
    static const QRegularExpression dec(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^([+-]?)0[xX]([0-9a-fA-F]+)$"));
    const QString t = text.trimmed();
    bool ok = false;
    if (dec.match(t).hasMatch()) {
        const long long v = t.toLongLong(&ok, 10);
        if (ok) return v;
        return std::nullopt;
    }
    if (const auto m = hex.match(t); m.hasMatch()) {
        const long long v = m.captured(2).toLongLong(&ok, 16);
        // The sign was captured apart, so v is never negative here and -v cannot overflow: "-0x10"
        // reads 16 and gives -16.
        if (ok) return m.captured(1) == QLatin1String("-") ? -v : v;
    }
    return std::nullopt;
}

}  // namespace

Js::Js(const OJson& object) : raw_(object.is_object() ? object : OJson::object()), lower_(OJson::object()) {
    // Keys that differ only in case fall together and the later one wins: {"Id":1,"ID":2} reads as
    // 2, while raw_ keeps both.
    for (const auto& [k, v] : raw_.items()) lower_[lowerKey(k)] = v;
}

const OJson* Js::find(const QString& key) const {
    const auto it = lower_.find(key.toLower().toStdString());
    return it == lower_.end() ? nullptr : &*it;
}

// A missing key and a stored null both come back as null; has() tells them apart.
OJson Js::operator[](const QString& key) const {
    const OJson* v = find(key);
    return v ? *v : OJson();
}

bool Js::has(const QString& key) const {
    return find(key) != nullptr;
}

bool Js::b(const QString& key) const {
    const OJson* v = find(key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<long long> Js::wholeAt(const QString& key) const {
    const OJson* v = find(key);
    if (!v) return std::nullopt;
    // The number 7.9 gives 7 here, but the text "7.9" gives none below.
    if (v->is_number()) return whole_number::ofJson(*v);
    if (v->is_string()) return parseWhole(QString::fromStdString(v->get<std::string>()));
    return std::nullopt;
}

double Js::d(const QString& key) const {
    const OJson* v = find(key);
    if (!v) return 0;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

QString Js::textOf(const OJson& v) {
    if (v.is_null()) return {};
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Must come before the integer test, which is also true for unsigned values: 2^63 and above
    // would not fit long long.
    if (v.is_number_unsigned()) return QString::number(v.get<unsigned long long>());
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number_float()) return shortestDouble(v.get<double>());
    return QString::fromStdString(v.dump());
}

QString Js::s(const QString& key) const {
    const OJson* v = find(key);
    return v ? textOf(*v) : QString();
}

std::optional<QString> Js::sn(const QString& key) const {
    const OJson* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    return textOf(*v);
}

std::optional<QString> Js::message() const {
    const OJson* v = find(QStringLiteral("message"));
    if (!v || v->is_null()) return std::nullopt;
    // Converted after the cut: a message of megabytes would take the UI thread that long.
    if (v->is_string()) return outside_text::cutUtf8(v->get_ref<const std::string&>());
    return outside_text::cut(textOf(*v));
}

Js Js::o(const QString& key) const {
    const OJson* v = find(key);
    if (!v || v->is_null()) return Js();
    if (!v->is_object()) throw JsTypeError("expected an object under " + key.toStdString());
    return Js(*v);
}

QList<Js> Js::list(const QString& key) const {
    const OJson* v = find(key);
    QList<Js> out;
    if (!v || v->is_null()) return out;
    if (!v->is_array()) throw JsTypeError("expected a list under " + key.toStdString());
    out.reserve(static_cast<qsizetype>(v->size()));
    for (const auto& e : *v) {
        if (!e.is_object()) throw JsTypeError("expected objects in the list under " + key.toStdString());
        out.push_back(Js(e));
    }
    return out;
}

QMap<QString, QString> Js::strMap() const {
    QMap<QString, QString> out;
    const OJson* v = find(QStringLiteral("scalars"));
    if (!v || !v->is_object()) return out;
    // The inner keys keep their own case, and a null value becomes an empty text.
    for (const auto& [k, val] : v->items()) out.insert(QString::fromStdString(k), textOf(val));
    return out;
}
