/*
 * Turns the charge rows as typed into charge lines and derives from them what the rest of the
 * visit needs: the total, a comparison key, the refusal of unreadable amounts and the lines to
 * add. Typed text becomes lines in read(), and total() goes through it too, so both follow the
 * same defaults and caps. ChargeRow::of() goes the other way, from a charge back to field text.
 * The functions keep no state.
 */
#include "ui/pages/visit/visit_charges.h"

#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "core/text/num_text.h"

ChargeRow ChargeRow::of(const MedCharge& charge) {
    ChargeRow row;
    row.srvId = charge.SrvId;
    row.text = charge.Text;
    row.qty = format::fmtNum(charge.Qty);
    row.price = format::fmtNum(charge.Price);
    row.discount = charge.Discount > 0 ? format::fmtNum(charge.Discount) : QString();
    return row;
}

namespace visit_charges {

QList<MedCharge> read(const QList<ChargeRow>& rows) {
    QList<MedCharge> out;
    for (const ChargeRow& row : rows) {
        MedCharge c;
        c.SrvId = row.srvId;
        c.Text = row.text.trimmed();
        // A row without text is dropped even when it has a price, so positions in the result can
        // differ from those in the rows.
        if (c.Text.isEmpty()) continue;
        const double qty = NumText::parse(row.qty);
        // Set before the discount, whose cap multiplies by it: quantity 2 at price 50 lets a typed
        // discount of 120 count as 100.
        c.Qty = qty <= 0 ? 1 : std::max(qty, 0.01);
        // In cents as read, so the total line, the stored total and the bill's split of each price
        // are one figure.
        c.Price = std::max(AmountText::cents(row.price).value_or(0), 0.0);
        // A discount beyond its own line would quietly lower the rest of the bill.
        c.Discount = std::clamp(AmountText::cents(row.discount).value_or(0), 0.0, c.Qty * c.Price);
        out.append(c);
    }
    return out;
}

double total(const QList<ChargeRow>& rows) {
    return MedCharge::totalOf(read(rows));
}

QString key(const QList<MedCharge>& charges) {
    QStringList lines;
    for (const MedCharge& c : charges)
        lines << QString::number(c.SrvId) + u';' + c.Text + u';' + format::fmtNum(c.Qty) + u';' +
                     format::fmtNum(c.Price) + u';' + format::fmtNum(c.Discount);
    return lines.join(u'|');
}

bool billFixed(const MedVisit& visit) {
    return visit.BillIid >= 1 || visit.BillQueued;
}

bool locked(const MedVisit& visit, bool viewOnly) {
    return viewOnly || billFixed(visit);
}

// read() turns an unreadable amount into 0 without a word, so this has to look at the typed text
// itself. Rows are taken in order, price before discount.
std::optional<QString> misread(const QList<ChargeRow>& rows) {
    for (const ChargeRow& row : rows) {
        // The same rows that read() drops, so a bad price beside an empty text causes no refusal.
        if (row.text.trimmed().isEmpty()) continue;
        const auto unread = [&row](const QString& typed, const char* label) -> std::optional<QString> {
            if (AmountText::blank(typed) || AmountText::read(typed)) return std::nullopt;
            return AmountText::refusal(L::t(QString::fromLatin1(label)) + QStringLiteral(" (") +
                                       row.text.trimmed() + u')');
        };
        if (auto why = unread(row.price, "med.txCost")) return why;
        if (auto why = unread(row.discount, "med.chDis")) return why;
    }
    return std::nullopt;
}

MedCharge freeLine(const QString& description, std::optional<double> cost) {
    MedCharge c;
    c.Text = description.trimmed();
    c.Price = std::max(cost.value_or(0), 0.0);
    return c;
}

QList<MedCharge> planLines(const QList<DentalDoneRow>& done, const QList<ChargeRow>& rows) {
    QStringList held;
    // The texts are compared exactly as they stand in the rows, untrimmed.
    for (const ChargeRow& row : rows) held << row.text;
    QList<MedCharge> out;
    for (const DentalDoneRow& d : done) {
        const QString text = d.text();
        if (held.contains(text)) continue;
        // Two done entries with the same text, such as one procedure entered twice without a
        // tooth, thus add a single line.
        held << text;
        MedCharge c;
        c.Text = text;
        c.Price = d.cost;
        out.append(c);
    }
    return out;
}

}  // namespace visit_charges
