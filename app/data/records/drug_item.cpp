/*
 * Fills a catalogue drug from JSON, one key at a time, and builds its display line. Text keys go
 * through setText and the tag list through setList.
 */
#include "data/records/drug_item.h"

#include "data/records/ref_fields.h"

DrugItem DrugItem::fromJson(const OJson& entry) {
    return ref_fields::fill<DrugItem>(entry);
}

void DrugItem::setText(std::string_view key, const QString* text) {
    QString* field = key == "n"      ? &name
                     : key == "f"    ? &f
                     : key == "st"   ? &st
                     : key == "ar"   ? &ar
                     : key == "dose" ? &dose
                     : key == "freq" ? &freq
                     : key == "dur"  ? &dur
                                     : nullptr;
    // A null text empties the field.
    if (field) {
        *field = text ? *text : QString();
    } else if (key == "g") {
        // Thrown before anything changes, so the tags already held are kept; a null text clears
        // them.
        if (text) throw JsTypeError("expected a list under g");
        g.clear();
    }
}

void DrugItem::setList(std::string_view key, QStringList texts) {
    if (key == "g") g = std::move(texts);
}

QString DrugItem::label() const {
    return (name + u' ' + st + QStringLiteral(" · ") + f).trimmed();
}
