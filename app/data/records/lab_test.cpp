#include "data/records/lab_test.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/records/med_clinic_parts.h"

namespace {

OJson text(const QString& s) {
    return OJson(s.toStdString());
}

OJson numberOrNull(const std::optional<double>& value) {
    return value ? OJson(*value) : OJson(nullptr);
}

// A JSON number, or a non-blank text that parses as one; anything else is no value.
std::optional<double> number(const OJson& raw) {
    if (raw.is_number()) return raw.get<double>();
    if (!raw.is_string()) return std::nullopt;
    const QString t = QString::fromStdString(raw.get<std::string>()).trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QList<long long> serviceIds(const Js& j) {
    QList<long long> out;
    const OJson raw = j[QStringLiteral("srv")];
    if (raw.is_null()) return out;
    if (!raw.is_array()) throw JsTypeError("expected a list under srv");
    for (const OJson& e : raw) {
        if (e.is_number()) out.append(static_cast<long long>(std::trunc(e.get<double>())));
    }
    return out;
}

std::optional<double> smaller(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return std::nullopt;
    return std::min(*a, *b);
}

std::optional<double> larger(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return std::nullopt;
    return std::max(*a, *b);
}

OJson idsOf(const QList<long long>& list) {
    OJson out = OJson::array();
    for (long long id : list) out.push_back(id);
    return out;
}

}  // namespace

LabTest LabTest::fromJs(const Js& j) {
    LabTest t;
    t.id = j.s(QStringLiteral("id"));
    t.name = j.s(QStringLiteral("name"));
    t.nameEn = j.s(QStringLiteral("nameEn"));
    t.grp = j.s(QStringLiteral("grp"));
    t.unit = j.s(QStringLiteral("unit"));
    t.normal = j.s(QStringLiteral("normal"));
    t.kind = j.i(QStringLiteral("kind")) == 1 ? 1 : 0;
    t.low = number(j[QStringLiteral("low")]);
    t.high = number(j[QStringLiteral("high")]);
    t.lowF = number(j[QStringLiteral("lowF")]);
    t.highF = number(j[QStringLiteral("highF")]);
    t.critLow = number(j[QStringLiteral("critLow")]);
    t.critHigh = number(j[QStringLiteral("critHigh")]);
    t.choices = medjs::texts(j, QStringLiteral("choices")).value_or(QStringList{});
    t.srv = serviceIds(j);
    t.sort = j.i(QStringLiteral("sort"));
    return t;
}

OJson LabTest::toJson() const {
    OJson o = OJson::object();
    o["id"] = text(id);
    o["name"] = text(name);
    o["nameEn"] = text(nameEn);
    o["grp"] = text(grp);
    o["unit"] = text(unit);
    o["kind"] = kind;
    o["low"] = numberOrNull(low);
    o["high"] = numberOrNull(high);
    o["lowF"] = numberOrNull(lowF);
    o["highF"] = numberOrNull(highF);
    o["critLow"] = numberOrNull(critLow);
    o["critHigh"] = numberOrNull(critHigh);
    o["normal"] = text(normal);
    o["choices"] = medjs::textsJson(choices);
    o["srv"] = idsOf(srv);
    o["sort"] = sort;
    return o;
}

OJson LabTest::payload() const {
    OJson o = OJson::object();
    o["Id"] = text(id);
    o["Name"] = text(name);
    o["NameEn"] = text(nameEn);
    o["Grp"] = text(grp);
    o["Unit"] = text(unit);
    o["Kind"] = kind;
    o["Low"] = numberOrNull(low);
    o["High"] = numberOrNull(high);
    o["LowF"] = numberOrNull(lowF);
    o["HighF"] = numberOrNull(highF);
    o["CritLow"] = numberOrNull(critLow);
    o["CritHigh"] = numberOrNull(critHigh);
    o["Normal"] = text(normal);
    o["Choices"] = medjs::textsJson(choices);
    o["Srv"] = idsOf(srv);
    return o;
}

LabValue LabTest::toValue(int sex) const {
    LabValue v;
    v.id = id;
    v.n = name;
    v.ne = nameEn;
    v.g = grp;
    v.u = unit;
    v.k = kind;
    if (kind == 1) {
        v.nt = normal;
        return v;
    }
    const bool womensRange = lowF || highF;
    if (womensRange && sex == 2) {
        v.lo = lowF;
        v.hi = highF;
    } else if (!womensRange || sex == 1) {
        v.lo = low;
        v.hi = high;
    } else {
        v.lo = smaller(low, lowF);
        v.hi = larger(high, highF);
    }
    v.cl = critLow;
    v.ch = critHigh;
    return v;
}
