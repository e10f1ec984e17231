#pragma once
// The cash totals of the last days as the main page keeps them: the server's day list with the time
// the copy was written, stored per owner so that the figures show at once on the next start.
#include <QDateTime>
#include <QList>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT CashDays {
    QDateTime at;
    QList<double> days;
    double todayTotal = 0;
    int todayCount = 0;
    int todayIndex = -1;

    // The key of the signed-in owner's copy in the local store.
    static QString key();
    // The copy of a "Med/CashDays" reply written now: its "days" (key in any letter case) as received.
    static OJson entryOf(const Js& reply);
    // None unless the value is an object whose "at" parses and whose "days" is a list. Elements that
    // are not objects take no position; a later element of today overrides an earlier one.
    static std::optional<CashDays> fromJson(const OJson& value);
    // The copy with payments taken on this device and not yet on the server added to today.
    CashDays withHeld(double amount, int count) const;
    // At least 2 whole minutes since the copy was written.
    bool stale() const;
    // Today against the mean of the other days, in whole percent (halves away from zero); none
    // without another day, without today or with a mean of 0 or below.
    std::optional<int> trendPct() const;
};
