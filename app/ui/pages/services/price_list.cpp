/*
 * Parses the services of a reply into price list entries, filters and sorts them for display, and
 * reads and rounds prices. Parsing puts active entries first, and `shown` keeps that order unless
 * sorting by use is asked for.
 */
#include "ui/pages/services/price_list.h"

#include <algorithm>
#include <cmath>

#include "core/text/amount_text.h"

PriceListEntry PriceListEntry::fromJs(const Js& j) {
    PriceListEntry e;
    e.id = j.i<long long>(QStringLiteral("id"));
    e.name = j.s(QStringLiteral("name"));
    e.nameEn = j.s(QStringLiteral("nameEn"));
    e.price = j.d(QStringLiteral("price"));
    const OJson active = j[QStringLiteral("active")];
    // Only a real JSON true counts as active; a missing field, the number 1 or the string "true"
    // makes the entry stopped.
    e.active = active.is_boolean() && active.get<bool>();
    e.taxClass = j.i<int>(QStringLiteral("taxClass"));
    e.deptId = j.s(QStringLiteral("deptId")).toLower();
    return e;
}

QString PriceListEntry::title(const QString& lang) const {
    return lang != QLatin1String("ar") && !nameEn.isEmpty() ? nameEn : name;
}

// Complements title(): it gives the name title() did not use, and is empty when title() had to
// fall back to `name`, so the same text is not shown twice.
QString PriceListEntry::second(const QString& lang) const {
    if (lang == QLatin1String("ar")) return nameEn;
    return nameEn.isEmpty() ? QString() : name;
}

namespace price_list {

QList<PriceListEntry> fromReply(const Js& reply) {
    QList<PriceListEntry> active, stopped;
    for (const Js& j : reply.list(QStringLiteral("services"))) {
        PriceListEntry e = PriceListEntry::fromJs(j);
        (e.active ? active : stopped).append(std::move(e));
    }
    return active + stopped;
}

QList<PriceListEntry> shown(const QList<PriceListEntry>& services, int filter, const QString& query,
                            bool byUse, const QHash<long long, long long>& uses) {
    const QString q = query.trimmed().toLower();
    // Keeps pointers into `services`, which stays unchanged here, together with each entry's
    // position for breaking ties.
    QList<std::pair<int, const PriceListEntry*>> kept;
    for (int i = 0; i < services.size(); ++i) {
        const PriceListEntry& s = services[i];
        if ((filter == 1 && !s.active) || (filter == 2 && s.active)) continue;
        if (!q.isEmpty() && !s.name.toLower().contains(q) && !s.nameEn.toLower().contains(q)) continue;
        kept.append({i, &s});
    }
    if (byUse)
        std::sort(kept.begin(), kept.end(), [&uses](const auto& a, const auto& b) {
            if (a.second->active != b.second->active) return a.second->active;
            // A service without a recorded use counts as 0. Equal counts fall back to the original
            // position, needed because std::sort does not keep the order of equal elements.
            const long long ua = uses.value(a.second->id), ub = uses.value(b.second->id);
            if (ua != ub) return ua > ub;
            return a.first < b.first;
        });
    QList<PriceListEntry> out;
    out.reserve(kept.size());
    for (const auto& [position, entry] : kept) out.append(*entry);
    return out;
}

std::optional<double> readPrice(const QString& text) {
    // Blank text means a price of 0, while nullopt is kept for text that is unreadable, negative
    // or not finite.
    if (text.trimmed().isEmpty()) return 0.0;
    const std::optional<double> typed = AmountText::read(text);
    if (!typed || *typed < 0 || !std::isfinite(*typed)) return std::nullopt;
    return *typed;
}

// Rounds to two decimals with halves away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double cents(double value) {
    return std::round(value * 100) / 100;
}

}  // namespace price_list
