/*
 * Reads a catalogue lab test from JSON, writes it back in two key styles and turns it into the
 * LabValue that a result sheet starts from. Reading is lenient about limits and service ids, where
 * a bad entry counts as absent, but a service list of the wrong kind throws. toValue() settles the
 * normal range by sex, so the value it returns carries a single range.
 */
#include "data/records/lab_test.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/text/whole_number.h"
#include "data/records/json_text.h"
#include "data/records/med_clinic_parts.h"

namespace {

OJson limitOrNull(const std::optional<double>& value) {
    return value ? OJson(*value) : OJson(nullptr);
}

// A JSON labLimit, or a non-blank text that parses as one; anything else is no value.
std::optional<double> labLimit(const OJson& raw) {
    // An unreadable limit gives none instead of throwing as the lab sheet's reader does, so one
    // bad limit does not cost the whole test.
    if (raw.is_number()) return raw.get<double>();
    if (!raw.is_string()) return std::nullopt;
    const QString t = QString::fromStdString(raw.get<std::string>()).trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QList<long long> labServiceIds(const Js& j) {
    QList<long long> out;
    const OJson raw = j[QStringLiteral("srv")];
    if (raw.is_null()) return out;
    if (!raw.is_array()) throw JsTypeError("expected a list under srv");
    for (const OJson& e : raw) {
        // Elements that whole_number::ofJson has no value for are dropped and the rest keep their
        // order.
        if (const std::optional<long long> id = whole_number::ofJson(e)) out.append(*id);
    }
    return out;
}

// A side missing from either range is open there, so the combined range must be open too.
std::optional<double> lowerOfBoth(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return std::nullopt;
    return std::min(*a, *b);
}

std::optional<double> higherOfBoth(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return std::nullopt;
    return std::max(*a, *b);
}

OJson serviceIdsJson(const QList<long long>& list) {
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
    // Any kind other than 1 is read as 0, the numeric kind.
    t.kind = j.i(QStringLiteral("kind")) == 1 ? 1 : 0;
    t.low = labLimit(j[QStringLiteral("low")]);
    t.high = labLimit(j[QStringLiteral("high")]);
    t.lowF = labLimit(j[QStringLiteral("lowF")]);
    t.highF = labLimit(j[QStringLiteral("highF")]);
    t.critLow = labLimit(j[QStringLiteral("critLow")]);
    t.critHigh = labLimit(j[QStringLiteral("critHigh")]);
    t.choices = medjs::texts(j, QStringLiteral("choices")).value_or(QStringList{});
    t.srv = labServiceIds(j);
    t.sort = j.i(QStringLiteral("sort"));
    return t;
}

OJson LabTest::toJson() const {
    OJson o = OJson::object();
    o["id"] = jsontext::str(id);
    o["name"] = jsontext::str(name);
    o["nameEn"] = jsontext::str(nameEn);
    o["grp"] = jsontext::str(grp);
    o["unit"] = jsontext::str(unit);
    o["kind"] = kind;
    o["low"] = limitOrNull(low);
    o["high"] = limitOrNull(high);
    o["lowF"] = limitOrNull(lowF);
    o["highF"] = limitOrNull(highF);
    o["critLow"] = limitOrNull(critLow);
    o["critHigh"] = limitOrNull(critHigh);
    o["normal"] = jsontext::str(normal);
    o["choices"] = medjs::textsJson(choices);
    o["srv"] = serviceIdsJson(srv);
    o["sort"] = sort;
    return o;
}

// The same fields as toJson under capitalised keys, but without `sort`. A new field has to be
// added to both.
OJson LabTest::payload() const {
    OJson o = OJson::object();
    o["Id"] = jsontext::str(id);
    o["Name"] = jsontext::str(name);
    o["NameEn"] = jsontext::str(nameEn);
    o["Grp"] = jsontext::str(grp);
    o["Unit"] = jsontext::str(unit);
    o["Kind"] = kind;
    o["Low"] = limitOrNull(low);
    o["High"] = limitOrNull(high);
    o["LowF"] = limitOrNull(lowF);
    o["HighF"] = limitOrNull(highF);
    o["CritLow"] = limitOrNull(critLow);
    o["CritHigh"] = limitOrNull(critHigh);
    o["Normal"] = jsontext::str(normal);
    o["Choices"] = medjs::textsJson(choices);
    o["Srv"] = serviceIdsJson(srv);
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
        // A text test returns before the limits are set, so none of them reach the value.
        v.nt = normal;
        return v;
    }
    // One limit is enough to make the second range count. For sex 2 both its sides are then used
    // as they are: with only highF set there is no lower limit, and `low` does not step in.
    const bool womensRange = lowF || highF;
    if (womensRange && sex == 2) {
        v.lo = lowF;
        v.hi = highF;
    } else if (!womensRange || sex == 1) {
        v.lo = low;
        v.hi = high;
    } else {
        // The sex is neither 1 nor 2, so the widest span of both ranges applies: 13 to 17 and 12
        // to 15 give 12 to 17, and only a value outside both is flagged.
        v.lo = lowerOfBoth(low, lowF);
        v.hi = higherOfBoth(high, highF);
    }
    // Critical limits do not depend on sex.
    v.cl = critLow;
    v.ch = critHigh;
    return v;
}
