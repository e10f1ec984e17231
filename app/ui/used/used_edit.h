#pragma once
// The edits of a materials-used list, each giving a new list of new items: choosing a usual material
// or taking it off, adding one by name, stepping or typing its amount, and the cap on the list.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/used_item.h"

namespace used_edit {

// Names are the same material when they match trimmed and in any letter case.
NUV_APP_EXPORT bool sameName(const QString& a, const QString& b);
NUV_APP_EXPORT bool has(const QList<UsedItem>& items, const QString& name);
// Without every item of the known material's name when it is chosen; else with it appended, at its
// usual amount ("1" when it has none) and unit.
NUV_APP_EXPORT QList<UsedItem> toggled(const QList<UsedItem>& items, const UsedItem& known);
// With the trimmed name appended at amount "1"; none when the name is blank or already chosen.
NUV_APP_EXPORT std::optional<QList<UsedItem>> added(const QList<UsedItem>& items, const QString& name);
// The item at `index` with its amount raised or lowered by `step` (an amount that does not read
// counts as 0); without it once the amount is 0 or less.
NUV_APP_EXPORT QList<UsedItem> stepped(const QList<UsedItem>& items, qsizetype index, int step);
// The item with an amount and unit split from a typed text ("5g", "٥ مل"); a text that does not
// start with a digit or separator is the amount as a whole. The Arabic decimal separator counts as
// one, so that "١٫٥ مل" keeps its amount whole.
NUV_APP_EXPORT UsedItem typed(const UsedItem& item, const QString& text);
// An amount as text: whole numbers without decimals, others in their shortest form.
NUV_APP_EXPORT QString amountOf(double value);
// The first `UsedItem::maxItems` items.
NUV_APP_EXPORT QList<UsedItem> capped(const QList<UsedItem>& items);

}  // namespace used_edit
