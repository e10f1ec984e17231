/*
 * Works out the squares and chips of the fee card from plain lists, without keeping state of its
 * own. squaresOf() ranks and cuts the services, and chipsOf() takes such a cut list to leave out
 * the charges a square already shows. toggle() and merge() change the caller's charges in place
 * and match them to services by SrvId.
 */
#include "ui/pages/quick_visit/quick_fees.h"

#include <algorithm>

#include "core/text/format.h"

namespace {

QString qfQty(double qty) {
    // Two decimals, then trailing zeros and a bare point go: 1.5 turns from "1.50" into "1.5", 10
    // from "10.00" into "10". The point stops the loop before it reaches the zero of 10.
    QString text = QString::number(qty, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

bool qfListed(const QList<MedServiceItem>& services, long long id) {
    return std::any_of(services.begin(), services.end(),
                       [id](const MedServiceItem& s) { return s.id == id; });
}

}  // namespace

namespace quick_fees {

Squares squaresOf(const QList<MedServiceItem>& services, const QHash<long long, long long>& use, bool wide) {
    QList<MedServiceItem> ranked = services;
    std::stable_sort(ranked.begin(), ranked.end(), [&use](const MedServiceItem& a, const MedServiceItem& b) {
        return use.value(a.id, 0) > use.value(b.id, 0);
    });
    const int limit = wide ? kWideSquares : kNarrowSquares;
    Squares out;
    // One place is given up for the "more" square: 20 services in the wide layout give 17 squares
    // and "more", while exactly 18 all fit.
    if (ranked.size() > limit) {
        out.services = ranked.mid(0, limit - 1);
        out.more = true;
    } else {
        out.services = ranked;
    }
    return out;
}

QList<Chip> chipsOf(const QList<MedCharge>& charges, const QList<MedServiceItem>& services,
                    const QList<MedServiceItem>& squared) {
    QList<Chip> listed, other;
    for (int i = 0; i < charges.size(); ++i) {
        const MedCharge& c = charges[i];
        // Quantity 2 at 50 less a discount of 10 gives 90.
        const QString amount = format::n0(c.Qty * c.Price - c.Discount);
        if (c.SrvId >= 1 && qfListed(services, c.SrvId)) {
            if (qfListed(squared, c.SrvId)) continue;
            QString label = c.Text;
            if (c.Qty > 1) label += QStringLiteral(" ×") + qfQty(c.Qty);
            // The index is the position in charges, so it still leads to the right charge after
            // the two groups are joined. It holds until the charges change.
            listed.append({i, label + QStringLiteral(" · ") + amount});
        } else {
            other.append({i, c.Text + QStringLiteral(" · ") + amount});
        }
    }
    return listed + other;
}

bool has(const QList<MedCharge>& charges, long long serviceId) {
    return std::any_of(charges.begin(), charges.end(),
                       [serviceId](const MedCharge& c) { return c.SrvId == serviceId; });
}

void toggle(QList<MedCharge>& charges, const MedServiceItem& service) {
    if (has(charges, service.id)) {
        charges.removeIf([&service](const MedCharge& c) { return c.SrvId == service.id; });
        return;
    }
    MedCharge c;
    c.SrvId = service.id;
    c.Text = service.label();
    c.Qty = 1;
    c.Price = service.price;
    c.Discount = 0;
    charges.append(c);
}

void merge(QList<MedCharge>& charges, const QList<MedCharge>& picked) {
    for (const MedCharge& p : picked) {
        // The id test keeps free-text lines apart, which would otherwise merge on a shared id of
        // 0. The search covers lines appended earlier in this loop, so a service picked twice ends
        // as one charge.
        auto same = std::find_if(charges.begin(), charges.end(),
                                 [&p](const MedCharge& c) { return p.SrvId > 0 && c.SrvId == p.SrvId; });
        if (same != charges.end())
            same->Qty += p.Qty;
        else
            charges.append(p);
    }
}

}  // namespace quick_fees
