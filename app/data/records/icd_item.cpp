#include "data/records/icd_item.h"

#include "core/l10n/l10n.h"
#include "data/records/ref_fields.h"

IcdItem IcdItem::fromJson(const OJson& entry) {
    return IcdItem{ref_fields::text(entry, "c"), ref_fields::text(entry, "en"), ref_fields::text(entry, "ar"),
                   ref_fields::texts(entry, "s")};
}

QString IcdItem::label() const {
    const bool arabic = L::lang() == QLatin1String("ar") && !ar.isEmpty();
    return code + QStringLiteral("  ") + (arabic ? ar : en);
}
