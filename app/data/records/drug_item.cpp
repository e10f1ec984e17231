#include "data/records/drug_item.h"

#include "data/records/ref_fields.h"

DrugItem DrugItem::fromJson(const OJson& entry) {
    using ref_fields::text;
    return DrugItem(text(entry, "n"), text(entry, "f"), text(entry, "st"), text(entry, "ar"),
                    text(entry, "dose"), text(entry, "freq"), text(entry, "dur"),
                    ref_fields::texts(entry, "g"));
}

QString DrugItem::label() const {
    return (name + u' ' + st + QStringLiteral(" · ") + f).trimmed();
}
