/*
 * Turns batch and company fields, typed amounts and CSV text into captions, states, weights and
 * yes/no answers, keeping no state between calls. The money rules lean on each other: mayClose()
 * is the negation of mayPay(), and amountWithin() rounds through cents() before it compares.
 * neutralised() is the one routine with a small state machine, walking the text once with two
 * flags.
 */
#include "ui/pages/claims/claim_rules.h"

#include <algorithm>
#include <cmath>

#include "core/l10n/l10n.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/med_essentials.h"
#include "ui/fields/date_names.h"

namespace claim_rules {

namespace {

// Characters that make a spreadsheet read a cell as a formula when they lead it.
bool clmLeadsFormula(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

}  // namespace

QString monthLabel(const QString& text) {
    const std::optional<QDateTime> at = format::parseIso(text);
    if (!at) return text;
    return dash::monthName(at->date().month(), AppSession::med().clinic.country) + u' ' +
           QString::number(at->date().year());
}

QString companyName(const Js& company) {
    const QString en = company.s(QStringLiteral("nameEn"));
    if (!L::isRtl() && !en.isEmpty()) return en;
    return company.s(QStringLiteral("name"));
}

StateLook stateLook(const Js& batch) {
    // Only 0 and 2 have a fixed look; any other status is judged by its amounts below.
    switch (batch.i(QStringLiteral("status"))) {
        case 0:
            return {QStringLiteral("clm.st0"), 1};
        case 2:
            return {QStringLiteral("clm.st2"), 8};
        default:
            break;
    }
    // A rejection alone is enough: paid 0 and rejected 5 give "clm.stPart".
    const bool touched = batch.d(QStringLiteral("paid")) > 0 || batch.d(QStringLiteral("rejected")) > 0;
    return {touched ? QStringLiteral("clm.stPart") : QStringLiteral("clm.st1"), 7};
}

std::optional<long long> overdueDays(const QString& oldestSent, const QDateTime& now) {
    if (oldestSent.isEmpty()) return std::nullopt;
    const QDateTime sent = format::parseIso(oldestSent).value_or(now);
    // Whole days of elapsed time: 13 days and 23 hours are still 13.
    const long long days = sent.secsTo(now) / 86400;
    // A sent time later than `now` gives a negative count and ends here too.
    if (days < kOverdueDays) return std::nullopt;
    return days;
}

QList<BarPart> barParts(double owed, double unclaimed, double waiting) {
    if (owed <= 0) return {};
    const auto weight = [owed](double amount) {
        // Cut to whole thousandths, then clamped before the cast to int: owed 3000 and waiting 1
        // give 0.33, cut to 0 and raised to 1. The weights need not add up to 1000: shares of 100
        // and 200 in 300 give 333 and 666.
        const double share = std::trunc(amount * 1000 / owed);
        return int(std::clamp(share, 1.0, 1000.0));
    };
    QList<BarPart> out;
    if (unclaimed > 0) out.append({0, weight(unclaimed)});
    if (waiting > 0) out.append({1, weight(waiting)});
    return out;
}

bool mayPay(double remaining) {
    return remaining > kOwedAbove;
}

bool mayClose(double remaining) {
    return !mayPay(remaining);
}

double cents(double amount) {
    return std::round(amount * 100) / 100;
}

std::optional<double> amountWithin(const QString& typed, double ceiling, bool positive) {
    const std::optional<double> read = AmountText::read(typed);
    if (!read) return std::nullopt;
    const double amount = cents(*read);
    // Tested after rounding, so a read value of 0.004 has become 0 and is refused when `positive`
    // is set.
    if (positive ? amount <= 0 : amount < 0) return std::nullopt;
    if (amount > ceiling + kOverTolerance) return std::nullopt;
    return amount;
}

QString csvName(long long batchNo) {
    return QStringLiteral("NUVClinic-claim-") + QString::number(batchNo) + QStringLiteral(".csv");
}

// `cellStart` marks that the next character opens a cell, `quoted` that commas and line breaks are
// content. For example =A1,"-5" becomes '=A1,"'-5".
QString neutralised(const QString& csv) {
    QString out;
    out.reserve(csv.size() + csv.size() / 16);
    bool quoted = false;
    bool cellStart = true;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (cellStart) {
            cellStart = false;
            if (c == u'"') {
                out += c;
                quoted = true;
                // The apostrophe goes behind the opening quote; in front of it, the quote would no
                // longer open the cell.
                if (i + 1 < csv.size() && clmLeadsFormula(csv[i + 1]) && csv[i + 1] != u'"') out += u'\'';
                // Skips the quote test below, which would take this opening quote for the closing
                // one.
                continue;
            }
            // A carriage return that ends the line is no cell's content.
            const bool lineEnd = c == u'\r' && (i + 1 == csv.size() || csv[i + 1] == u'\n');
            if (clmLeadsFormula(c) && !lineEnd) out += u'\'';
        }
        out += c;
        if (quoted) {
            if (c == u'"') {
                // A doubled quote stays inside the cell.
                if (i + 1 < csv.size() && csv[i + 1] == u'"') {
                    // Takes both quotes of the pair at once, so the second is not read as the end
                    // of the cell.
                    out += csv[++i];
                } else {
                    quoted = false;
                }
            }
        } else if (c == u',' || c == u'\n') {
            cellStart = true;
        }
    }
    return out;
}

}  // namespace claim_rules
