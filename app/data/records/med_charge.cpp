#include "data/records/med_charge.h"

#include <cmath>

#include "core/text/whole_number.h"
#include "data/records/ins_bill.h"
#include "data/records/json_text.h"

namespace {

double numberOr(const Js& j, const char* key, double fallback) {
    const OJson v = j[QString::fromLatin1(key)];
    if (v.is_null()) return fallback;
    if (!v.is_number()) throw JsTypeError(std::string("charge ") + key + " is not a number");
    return v.get<double>();
}

OJson lineJson(const MedCharge& c, const char* idKey) {
    OJson o = OJson::object();
    o[idKey] = c.SrvId;
    o["Text"] = jsontext::str(c.Text);
    o["Qty"] = c.Qty;
    o["Price"] = c.Price;
    o["Discount"] = c.Discount;
    return o;
}

}  // namespace

MedCharge MedCharge::fromJson(const OJson& map) {
    const Js j(map);
    MedCharge c;
    const OJson id = j[QStringLiteral("SrvId")];
    if (!id.is_null()) {
        if (!id.is_number()) throw JsTypeError("charge SrvId is not a number");
        c.SrvId = whole_number::ofJson(id).value_or(0);
    }
    c.Text = j.s(QStringLiteral("Text"));
    c.Qty = numberOr(j, "Qty", 1);
    c.Price = numberOr(j, "Price", 0);
    c.Discount = numberOr(j, "Discount", 0);
    return c;
}

OJson MedCharge::toJson() const {
    return lineJson(*this, "SrvId");
}

OJson MedCharge::toPayload() const {
    return lineJson(*this, "SrvID");
}

QList<MedCharge> MedCharge::listOf(const QString& text) {
    return jsontext::objects<MedCharge>(text, [](const OJson& e) { return fromJson(e); });
}

QString MedCharge::jsonOf(const QList<MedCharge>& charges) {
    OJson a = OJson::array();
    for (const auto& c : charges) a.push_back(c.toJson());
    return jsontext::dump(a);
}

OJson MedCharge::payloadOf(const QList<MedCharge>& charges) {
    OJson a = OJson::array();
    for (const auto& c : charges) a.push_back(c.toPayload());
    return a;
}

double MedCharge::totalOf(const QList<MedCharge>& charges) {
    double sum = 0;
    for (const auto& c : charges) sum += c.Qty * c.Price - c.Discount;
    return InsBill::roundCents(sum);
}
