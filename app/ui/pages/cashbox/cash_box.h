#pragma once
// A day's cash box as the server answers it, read leniently, and the last days' totals: what the cash
// page draws and prints.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "print/docs/documents.h"

struct NUV_APP_EXPORT CashItem {
    QString at;  // the receipt's local time as sent
    QString patient;
    QString fileNo;
    long long receipt = 0;
    QString name;  // the collecting user
    QString note;
    double amount = 0;
};

struct NUV_APP_EXPORT CashUser {
    QString name;
    long long count = 0;
    double total = 0;
};

struct NUV_APP_EXPORT CashBox {
    QString day;
    bool all = false;  // the whole clinic's collections, not only the signed-in user's
    double total = 0;
    QList<CashUser> users;
    QList<CashItem> items;  // the server's order

    static CashBox fromReply(const Js& reply);
    // The receipts by their time text, the latest first.
    QList<CashItem> newestFirst() const;
    // The collecting user is named on the receipts when more than one collected or the box is the clinic's.
    bool namesCollectors() const { return users.size() >= 2 || all; }
};

struct NUV_APP_EXPORT CashWeekDay {
    QDate day;
    double total = 0;
    long long count = 0;
};

namespace cash_box {

// A time text of the server: the exact ISO forms first, then any date form; none when it reads as none.
NUV_APP_EXPORT std::optional<QDateTime> readTime(const QString& text);
// The days of a "Med/CashDays" reply in its order; an element without a readable day is left out.
NUV_APP_EXPORT QList<CashWeekDay> week(const Js& reply);
// The printed day's box: the receipts in the server's order.
NUV_APP_EXPORT QString html(const CashBox& box);
// The chart's label of a day's total: thousands, with the decimals a day below ten thousand needs to
// show what its bar draws ("0.1" for 100); "—" for nothing.
NUV_APP_EXPORT QString thousands(double total);
// The per-user bar's weight of a total: whole, within 1 and 2^40 so that nothing still shows.
NUV_APP_EXPORT int weightOf(double total);

}  // namespace cash_box
