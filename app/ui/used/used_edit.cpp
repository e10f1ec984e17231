/*
 * Works out edited lists of materials without touching the list passed in: callers get a copy with
 * the change made. Names are compared trimmed and lower-cased, and the toggle, the free add and
 * the membership test share that comparison. Amounts stay text and become numbers just for
 * stepping.
 */
#include "ui/used/used_edit.h"

#include <QRegularExpression>
#include <cmath>

#include "core/text/num_text.h"
#include "core/text/value_text.h"

namespace used_edit {

bool sameName(const QString& a, const QString& b) {
    return a.trimmed().toLower() == b.trimmed().toLower();
}

bool has(const QList<UsedItem>& items, const QString& name) {
    for (const UsedItem& i : items)
        if (sameName(i.name, name)) return true;
    return false;
}

QList<UsedItem> toggled(const QList<UsedItem>& items, const UsedItem& known) {
    if (!has(items, known.name)) {
        QList<UsedItem> out = items;
        out.append(
            UsedItem{known.name, known.amount.isEmpty() ? QStringLiteral("1") : known.amount, known.unit});
        return out;
    }
    QList<UsedItem> out;
    for (const UsedItem& i : items)
        if (!sameName(i.name, known.name)) out.append(i);
    return out;
}

std::optional<QList<UsedItem>> added(const QList<UsedItem>& items, const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty() || has(items, n)) return std::nullopt;
    QList<UsedItem> out = items;
    out.append(UsedItem{n, QStringLiteral("1"), QString()});
    return out;
}

QList<UsedItem> stepped(const QList<UsedItem>& items, qsizetype index, int step) {
    if (index < 0 || index >= items.size()) return items;
    QList<UsedItem> out = items;
    const UsedItem& item = items[index];
    // An amount of 1.5 stepped by -1 gives 0.5 and the item stays; stepped again it reaches -0.5
    // and the item goes. An index outside the list has already returned it unchanged.
    const double next = NumText::parse(item.amount) + step;
    if (next <= 0)
        out.removeAt(index);
    else
        out[index] = UsedItem{item.name, amountOf(next), item.unit};
    return out;
}

UsedItem typed(const UsedItem& item, const QString& text) {
    static const QRegularExpression split(
        QStringLiteral("\\A\\s*([0-9\\x{0660}-\\x{0669}\\x{066B}.,]+)\\s*(.*)\\z"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = split.match(text);
    // "5g" splits into "5" and "g" with no space needed. "half" has no leading digit or separator,
    // so it becomes the amount whole and the old unit is dropped.
    if (!m.hasMatch()) return UsedItem{item.name, text.trimmed(), QString()};
    return UsedItem{item.name, m.captured(1).trimmed(), m.captured(2).trimmed()};
}

QString amountOf(double value) {
    // Below 1e15 a whole double fits a long long exactly, so 3.0 becomes "3"; the bound also keeps
    // infinity out of the cast.
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return shortestDouble(value);
}

QList<UsedItem> capped(const QList<UsedItem>& items) {
    return items.mid(0, UsedItem::maxItems);
}

}  // namespace used_edit
