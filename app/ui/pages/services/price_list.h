#pragma once
// The price list as the catalogue screen reads it from the server: one entry per service, the order
// it is drawn in, and how a typed price is read.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT PriceListEntry {
    long long id = 0;
    QString name;
    QString nameEn;  // may be empty
    double price = 0;
    bool active = false;  // only a JSON true
    int taxClass = 0;     // 0 standard, 1 zero-rated, 2 exempt
    QString deptId;       // lower case; empty: every department

    static PriceListEntry fromJs(const Js& j);
    // The name for the interface language: the English one outside Arabic when there is one.
    QString title(const QString& lang) const;
    // The other name under the title; empty when there is none to show.
    QString second(const QString& lang) const;
};

namespace price_list {

// The reply's services, active ones first, each group in reply order.
NUV_APP_EXPORT QList<PriceListEntry> fromReply(const Js& reply);

// What the grid draws: those of the status filter (0 all, 1 active, 2 stopped) whose name or English
// name holds the trimmed query in any letter case; by this month's use (`uses` by id, missing = 0)
// after the active-first rule with the list position breaking ties, or in list order.
NUV_APP_EXPORT QList<PriceListEntry> shown(const QList<PriceListEntry>& services, int filter,
                                           const QString& query, bool byUse,
                                           const QHash<long long, long long>& uses);

// A typed price as the interface language writes amounts: none for text that is no amount ("12 kg",
// "1,50,0") or is below 0 ("-3"); blank text is a price of 0.
NUV_APP_EXPORT std::optional<double> readPrice(const QString& text);

// Rounded to cents, halves away from zero.
NUV_APP_EXPORT double cents(double value);

}  // namespace price_list
