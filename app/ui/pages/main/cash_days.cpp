/*
 * Turns a server reply into a stored JSON entry and reads such an entry back as figures. entryOf
 * stamps the reply's list with the current time, fromJson checks the entry and picks out today's
 * element, and the other methods calculate on the result. Today is decided when the entry is read,
 * so a copy without an element for the current date keeps index -1 and zero totals.
 */
#include "ui/pages/main/cash_days.h"

#include <cmath>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/local/app_session.h"

QString CashDays::key() {
    return AppSession::scope() + QStringLiteral(":cash-days");
}

OJson CashDays::entryOf(const Js& reply) {
    OJson copy = OJson::object();
    copy["at"] = format::iso(Clock::now()).toStdString();
    const auto days = reply.raw().find("days");
    copy["days"] = days != reply.raw().end() ? *days : OJson::array();
    // Case-insensitive reply keys: "Days" counts as well.
    if (days == reply.raw().end()) {
        // If several spellings occur, the last one in iteration order wins.
        for (auto it = reply.raw().begin(); it != reply.raw().end(); ++it)
            if (QString::fromStdString(it.key()).compare(QStringLiteral("days"), Qt::CaseInsensitive) == 0)
                copy["days"] = it.value();
    }
    return copy;
}

std::optional<CashDays> CashDays::fromJson(const OJson& value) {
    if (!value.is_object()) return std::nullopt;
    const auto at = value.find("at");
    const auto days = value.find("days");
    if (at == value.end() || !at->is_string() || days == value.end() || !days->is_array())
        return std::nullopt;
    const std::optional<QDateTime> when = format::parseIso(QString::fromStdString(at->get<std::string>()));
    if (!when) return std::nullopt;

    CashDays out;
    out.at = *when;
    const QString today = format::ymd(Clock::now());
    for (const OJson& element : *days) {
        if (!element.is_object()) continue;
        const Js day(element);
        const double total = day.d(QStringLiteral("total"));
        out.days.append(total);
        if (day.s(QStringLiteral("day")) == today) {
            out.todayCount = int(std::llround(day.d(QStringLiteral("count"))));
            // The index counts accepted elements only: for a non-object, yesterday and today it is
            // 1, which matches the position in out.days.
            out.todayIndex = int(out.days.size()) - 1;
            out.todayTotal = total;
        }
    }
    return out;
}

CashDays CashDays::withHeld(double amount, int count) const {
    CashDays out = *this;
    // Rounding to two decimals drops binary residue: 0.1 + 0.2 gives 0.30000000000000004 and is
    // stored as 0.3.
    out.todayTotal = std::round((todayTotal + amount) * 100) / 100;
    out.todayCount += count;
    if (todayIndex >= 0) out.days[todayIndex] = out.todayTotal;
    return out;
}

bool CashDays::stale() const {
    // Integer division: 119 seconds give 1 and count as fresh, 120 give 2 and count as stale.
    return at.secsTo(Clock::now()) / 60 >= 2;
}

std::optional<int> CashDays::trendPct() const {
    if (todayIndex < 0) return std::nullopt;
    double sum = 0;
    int others = 0;
    for (int i = 0; i < days.size(); ++i) {
        if (i == todayIndex) continue;
        sum += days[i];
        ++others;
    }
    if (others == 0) return std::nullopt;
    // With days of 100, 200 and today's 180 the mean is 150 and the result 20.
    const double mean = sum / others;
    if (mean <= 0) return std::nullopt;
    // std::round rounds halves away from zero.
    return int(std::round((todayTotal - mean) / mean * 100));
}
