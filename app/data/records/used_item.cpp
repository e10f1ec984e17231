/*
 * Converts a list of materials to its compact JSON text and back, with the same limits both ways:
 * parse and encode each pass the fields through bounded and stop at maxItems. An item without a
 * name is dropped in both directions, while a blank amount or unit is only left out of the JSON.
 */
#include "data/records/used_item.h"

#include <QStringList>

#include "data/records/json_text.h"

namespace {

// Trims before it cuts, so leading blanks do not use up the limit.
QString cut(const QString& text, int max) {
    return text.trimmed().left(max);
}

UsedItem bounded(const QString& name, const QString& amount, const QString& unit) {
    return UsedItem{cut(name, UsedItem::maxName), cut(amount, UsedItem::maxAmount),
                    cut(unit, UsedItem::maxUnit)};
}

}  // namespace

QList<UsedItem> UsedItem::parse(const QString& text) {
    QList<UsedItem> out;
    if (text.trimmed().isEmpty()) return out;
    const auto value = jsontext::parse(text);
    if (!value || !value->is_array()) return out;
    for (const auto& e : *value) {
        // The limit counts the items kept: skipped elements take no place.
        if (out.size() >= maxItems) break;
        if (!e.is_object()) continue;
        const Js j(e);
        UsedItem item = bounded(j.s(QStringLiteral("n")), j.s(QStringLiteral("a")), j.s(QStringLiteral("u")));
        if (item.name.isEmpty()) continue;
        out.append(item);
    }
    return out;
}

QString UsedItem::encode(const QList<UsedItem>& items) {
    OJson a = OJson::array();
    for (const auto& i : items) {
        if (a.size() >= static_cast<size_t>(maxItems)) break;
        if (i.name.trimmed().isEmpty()) continue;
        a.push_back(bounded(i.name, i.amount, i.unit).toJson());
    }
    // An empty array is never written; parse reads the empty text back as an empty list.
    return a.empty() ? QString() : jsontext::dump(a);
}

OJson UsedItem::toJson() const {
    OJson o = OJson::object();
    o["n"] = jsontext::str(name);
    if (const QString a = amount.trimmed(); !a.isEmpty()) o["a"] = jsontext::str(a);
    if (const QString u = unit.trimmed(); !u.isEmpty()) o["u"] = jsontext::str(u);
    return o;
}

QString UsedItem::amountText() const {
    QStringList parts;
    if (const QString a = amount.trimmed(); !a.isEmpty()) parts.append(a);
    if (const QString u = unit.trimmed(); !u.isEmpty()) parts.append(u);
    return parts.join(QLatin1Char(' '));
}

// Name "Gauze", amount "2" and unit "pcs" give "Gauze 2 pcs"; with neither amount nor unit the
// name stands alone.
QString UsedItem::text() const {
    const QString at = amountText();
    return at.isEmpty() ? name : name + QLatin1Char(' ') + at;
}
