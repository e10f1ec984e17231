/*
 * Turns the server's cash replies into plain values, and those values into the texts, weights and
 * printed page that the cash screen needs. A day's reply becomes a CashBox and a reply of several
 * days becomes a list of day totals; both read their lists through one helper, so malformed
 * elements are dropped in the same way. Time texts stay in the box as sent and are parsed only on
 * use, through readTime. The functions share no state and need no order of calls.
 */
#include "ui/pages/cashbox/cash_box.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/text/format.h"

namespace {

// The objects of a reply's list (its key in any letter case); other elements are left out.
QList<Js> cashObjects(const Js& reply, const QString& key) {
    QList<Js> out;
    const OJson list = reply[key];
    // A missing list or one of another type counts as empty, so the rest of the reply can still be
    // read.
    if (!list.is_array()) return out;
    for (const OJson& e : list)
        if (e.is_object()) out.append(Js(e));
    return out;
}

}  // namespace

CashBox CashBox::fromReply(const Js& reply) {
    CashBox box;
    box.day = reply.s(QStringLiteral("day"));
    box.all = reply.b(QStringLiteral("all"));
    box.total = reply.d(QStringLiteral("total"));
    for (const Js& u : cashObjects(reply, QStringLiteral("users")))
        box.users.append({u.s(QStringLiteral("name")), u.i<long long>(QStringLiteral("count")),
                          u.d(QStringLiteral("total"))});
    for (const Js& i : cashObjects(reply, QStringLiteral("items")))
        box.items.append({i.s(QStringLiteral("at")), i.s(QStringLiteral("patient")),
                          i.s(QStringLiteral("fileNo")), i.i<long long>(QStringLiteral("receipt")),
                          i.s(QStringLiteral("name")), i.s(QStringLiteral("note")),
                          i.d(QStringLiteral("amount"))});
    return box;
}

QList<CashItem> CashBox::newestFirst() const {
    QList<CashItem> out = items;
    // Times are compared as text, which gives time order only while the server sends them in one
    // sortable format. The stable sort keeps receipts with equal times in the server's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const CashItem& a, const CashItem& b) { return a.at > b.at; });
    return out;
}

namespace cash_box {

std::optional<QDateTime> readTime(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    // The attempts run from strict to loose. A text that only the last one reads has no time of
    // its own and stands for the start of that day.
    if (const std::optional<QDateTime> exact = format::parseIso(text)) return exact;
    const QDateTime loose = QDateTime::fromString(text.trimmed(), Qt::TextDate);
    if (loose.isValid()) return loose;
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (date.isValid()) return date.startOfDay();
    return std::nullopt;
}

QList<CashWeekDay> week(const Js& reply) {
    QList<CashWeekDay> out;
    for (const Js& d : cashObjects(reply, QStringLiteral("days"))) {
        const std::optional<QDateTime> day = readTime(d.s(QStringLiteral("day")));
        if (!day) continue;
        out.append({day->date(), d.d(QStringLiteral("total")), d.i<long long>(QStringLiteral("count"))});
    }
    return out;
}

QString html(const CashBox& box) {
    QList<documents::CashReceipt> receipts;
    // A receipt whose time cannot be read is passed on with an empty time, so its amount is not
    // lost from the list.
    for (const CashItem& i : box.items)
        receipts.append({readTime(i.at), i.patient, i.fileNo, i.receipt, i.name, i.amount});
    QList<documents::CashCollector> collectors;
    for (const CashUser& u : box.users) collectors.append({u.name, u.count, u.total});
    return documents::cashBoxHtml(box.all, box.day, receipts, collectors, box.total);
}

QString thousands(double total) {
    // Written as a negation so that NaN gets the dash too, along with zero and negative totals.
    if (!(total > 0)) return QStringLiteral("—");
    // A bar is drawn for every amount: its label must not read 0 above it, so small days keep the
    // decimals that make them show.
    const double k = total / 1000;
    // 100 gives 0.1 and may use three decimals, 2500 gives 2.5 with one, and 12000 goes to the
    // whole-number form as 12.
    if (k < 1) return format::fmtNum(k, 3);
    if (k < 10) return format::fmtNum(k, 1);
    return format::n0(k);
}

int weightOf(double total) {
    // The bar's weights are ints: the upper bound is the smaller of 2^40 and what an int holds.
    const double whole = std::round(total);
    // Also catches NaN and negative totals; 0.4 rounds to 0 and so gets weight 1.
    if (!(whole >= 1)) return 1;
    // The limit is tested on the double, because converting a value that does not fit an int is
    // undefined.
    return whole >= double(INT_MAX) ? INT_MAX : int(whole);
}

}  // namespace cash_box
