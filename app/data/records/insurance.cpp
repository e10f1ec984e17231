/*
 * Converts insurance companies with their per-service rules, patients' covers and the bill's tax
 * rule between JSON and plain structs. Most reads go through at(), which rests on insjson::value
 * and so accepts a key with a small or a capital first letter; BillRule has its own lookup. A
 * number field of the wrong kind throws JsTypeError, and only InsCover::listOf catches it, one
 * element at a time. The copy() methods are a toJson and fromJson round trip, so a field missing
 * from either side is lost in copies too.
 */
#include "data/records/insurance.h"

#include "core/text/format.h"
#include "core/text/whole_number.h"

namespace {

// What a missing key resolves to, so that lookups can return a reference instead of a pointer.
const OJson kNull;

// The result refers into `map` or to kNull, so `map` must outlive it.
const OJson& at(const OJson& map, const char* key) {
    const OJson* v = insjson::value(map, key);
    return v ? *v : kNull;
}

QString text(const OJson& map, const char* key) {
    return Js::textOf(at(map, key));
}

// A missing or null key gives 0, as does a number that whole_number::ofJson has no value for; any
// other kind, a text "5" included, throws.
template <class Int = long long>
Int whole(const OJson& map, const char* key) {
    const OJson& v = at(map, key);
    if (v.is_null()) return 0;
    if (!v.is_number()) throw JsTypeError(std::string("expected a number under ") + key);
    return whole_number::ofJson<Int>(v).value_or(0);
}

// Missing and null both give none, which keeps an unset limit distinct from a limit of 0.
std::optional<double> optDecimal(const OJson& map, const char* key) {
    const OJson& v = at(map, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number()) throw JsTypeError(std::string("expected a number under ") + key);
    return v.get<double>();
}

double decimal(const OJson& map, const char* key) {
    return optDecimal(map, key).value_or(0);
}

// Only an explicit false switches a record off; a missing key, null, 0 or the text "false" leaves
// it active.
bool activeFlag(const OJson& map, const char* key) {
    const OJson& v = at(map, key);
    return !(v.is_boolean() && !v.get<bool>());
}

// The opposite default of activeFlag: anything but a JSON true is false, the number 1 included.
bool exactTrue(const OJson& v) {
    return v.is_boolean() && v.get<bool>();
}

OJson orNull(const std::optional<double>& v) {
    return v ? OJson(*v) : OJson();
}

std::string s(const QString& t) {
    return t.toStdString();
}

}  // namespace

const OJson* insjson::value(const OJson& map, const char* key) {
    if (!map.is_object()) return nullptr;
    // The key as given wins even when its value is null; the capitalised one is tried only when it
    // is absent.
    if (auto it = map.find(key); it != map.end()) return &*it;
    std::string upper(key);
    // std::toupper is undefined for negative values, hence the cast to unsigned char.
    if (!upper.empty()) upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
    if (auto it = map.find(upper); it != map.end()) return &*it;
    return nullptr;
}

InsRule InsRule::fromJson(const OJson& map) {
    InsRule r;
    r.srv = whole(map, "srv");
    r.price = optDecimal(map, "price");
    r.out = exactTrue(at(map, "out"));
    r.appr = exactTrue(at(map, "appr"));
    return r;
}

OJson InsRule::toJson() const {
    OJson j = OJson::object();
    j["srv"] = srv;
    j["price"] = orNull(price);
    j["out"] = out;
    j["appr"] = appr;
    return j;
}

InsCompany InsCompany::fromJson(const OJson& map) {
    InsCompany c;
    // Lower-cased here and in InsCover::compId, so that the two match whatever case each was
    // stored in.
    c.id = text(map, "id").toLower();
    c.name = text(map, "name");
    c.nameEn = text(map, "nameEn");
    c.phone = text(map, "phone");
    c.note = text(map, "note");
    c.shareKind = whole<int>(map, "shareKind");
    c.sharePct = decimal(map, "sharePct");
    c.shareFixed = decimal(map, "shareFixed");
    c.shareMax = optDecimal(map, "shareMax");
    c.coverMax = optDecimal(map, "coverMax");
    c.discPct = decimal(map, "discPct");
    const OJson& rules = at(map, "rules");
    // No list means no rules. Elements that are not objects are skipped, but a rule with a wrongly
    // typed number throws and fails the whole company.
    if (!rules.is_null()) {
        if (!rules.is_array()) throw JsTypeError("expected a list under rules");
        for (const OJson& r : rules)
            if (r.is_object()) c.rules.push_back(InsRule::fromJson(r));
    }
    c.active = activeFlag(map, "active");
    c.sort = whole<int>(map, "sort");
    c.policies = whole<int>(map, "policies");
    return c;
}

OJson InsCompany::toJson() const {
    OJson j = OJson::object();
    j["id"] = s(id);
    j["name"] = s(name);
    j["nameEn"] = s(nameEn);
    j["phone"] = s(phone);
    j["note"] = s(note);
    j["shareKind"] = shareKind;
    j["sharePct"] = sharePct;
    j["shareFixed"] = shareFixed;
    j["shareMax"] = orNull(shareMax);
    j["coverMax"] = orNull(coverMax);
    j["discPct"] = discPct;
    OJson list = OJson::array();
    for (const InsRule& r : rules) list.push_back(r.toJson());
    j["rules"] = list;
    j["active"] = active;
    j["sort"] = sort;
    return j;
}

QString InsCompany::shareLabel() const {
    // Every kind other than 1 is labelled as a percentage.
    if (shareKind == 1) return format::n0(shareFixed);
    return format::fmtNum(sharePct) + u'%';
}

InsCompany InsCompany::copy() const {
    InsCompany c = fromJson(toJson());
    // toJson leaves this count out, so the round trip alone would reset it to 0.
    c.policies = policies;
    return c;
}

InsCover InsCover::fromJson(const OJson& map) {
    InsCover c;
    c.id = text(map, "id").toLower();
    c.compId = text(map, "compId").toLower();
    c.memberNo = text(map, "memberNo");
    c.plan = text(map, "plan");
    c.sharePct = optDecimal(map, "sharePct");
    const QString valid = text(map, "validTo");
    // A blank date leaves validTo unset, which validOn and expired take as a cover without an end.
    if (!valid.isEmpty()) c.validTo = format::parseIso(valid);
    c.holder = text(map, "holder");
    c.relation = text(map, "relation");
    c.active = activeFlag(map, "active");
    c.sort = whole<int>(map, "sort");
    return c;
}

OJson InsCover::toJson() const {
    OJson j = OJson::object();
    j["Id"] = s(id);
    j["CompId"] = s(compId);
    j["MemberNo"] = s(memberNo);
    j["Plan"] = s(plan);
    j["SharePct"] = orNull(sharePct);
    // An unset date is written as null, which reads back just like a missing key.
    j["ValidTo"] = validTo ? OJson(s(format::ymd(*validTo))) : OJson();
    j["Holder"] = s(holder);
    j["Relation"] = s(relation);
    j["Active"] = active;
    j["Sort"] = sort;
    return j;
}

QList<InsCover> InsCover::listOf(const std::optional<QString>& text) {
    QList<InsCover> out;
    // "[]" has two characters, so shorter text than three cannot hold an element and needs no
    // parse.
    if (!text || text->trimmed().size() < 3) return out;
    // With exceptions off, malformed text gives a discarded value, which is not an array and so
    // ends in an empty list.
    const OJson list = OJson::parse(text->toStdString(), nullptr, false);
    if (!list.is_array()) return out;
    for (const OJson& e : list) {
        if (!e.is_object()) continue;
        try {
            out.push_back(fromJson(e));
        } catch (const std::exception&) {
            // One damaged policy must not drop the others: they would be lost at the next save.
        }
    }
    return out;
}

QString InsCover::jsonOf(const QList<InsCover>& covers) {
    OJson list = OJson::array();
    for (const InsCover& c : covers) list.push_back(c.toJson());
    return QString::fromStdString(list.dump());
}

bool InsCover::validOn(const QDateTime& when) const {
    if (!active) return false;
    if (!validTo) return true;
    // Dates are compared without their time: a cover ending on 31 March holds at 23:00 that day
    // and fails at 00:00 on 1 April.
    return validTo->date() >= when.date();
}

InsCover InsCover::copy() const {
    return fromJson(toJson());
}

bool InsCover::expired() const {
    // Looks at the date alone, so an inactive cover is not expired merely for being inactive.
    return validTo && validTo->date() < format::today().date();
}

std::optional<BillRule> BillRule::fromJson(const OJson& value) {
    if (!value.is_object()) return std::nullopt;
    // Unlike insjson::value, a null under the small key falls through to the capitalised one:
    // {"std": null, "Std": 14} gives 14.
    auto pick = [&](const char* lower, const char* upper) -> const OJson& {
        auto it = value.find(lower);
        if (it != value.end() && !it->is_null()) return *it;
        auto up = value.find(upper);
        return up != value.end() ? *up : kNull;
    };
    BillRule r;
    const OJson& rate = pick("std", "Std");
    if (!rate.is_null()) {
        if (!rate.is_number()) throw JsTypeError("expected a number under std");
        r.std = rate.get<double>();
    }
    r.inc = exactTrue(pick("inc", "Inc"));
    return r;
}

OJson BillRule::toJson() const {
    OJson j = OJson::object();
    j["std"] = std;
    j["inc"] = inc;
    return j;
}
