/*
 * Fills a diagnosis from a catalogue entry, with setText taking the single texts and setList the
 * specialties, and builds its label for the interface language.
 */
#include "data/records/icd_item.h"

#include "core/l10n/l10n.h"
#include "data/records/ref_fields.h"

IcdItem IcdItem::fromJson(const OJson& entry) {
    return ref_fields::fill<IcdItem>(entry);
}

void IcdItem::setText(std::string_view key, const QString* text) {
    const QString value = text ? *text : QString();
    if (key == "c") {
        code = value;
    } else if (key == "en") {
        en = value;
    } else if (key == "ar") {
        ar = value;
    } else if (key == "s") {
        // Only a null is accepted here, and it means no specialties.
        if (text) throw JsTypeError("expected a list under s");
        specialties.clear();
    }
}

void IcdItem::setList(std::string_view key, QStringList texts) {
    if (key == "s") specialties = std::move(texts);
}

QString IcdItem::label() const {
    // The Arabic title needs both the Arabic interface and a non-empty text.
    const bool arabic = L::lang() == QLatin1String("ar") && !ar.isEmpty();
    return code + QStringLiteral("  ") + (arabic ? ar : en);
}
