#pragma once
// One material used for a department result, and the compact text a list of them is stored in.
#include <QList>
#include <QString>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT UsedItem {
    QString name;
    QString amount;
    QString unit;

    static constexpr int maxName = 150;
    static constexpr int maxAmount = 30;
    static constexpr int maxUnit = 20;
    static constexpr int maxItems = 40;

    // Never fails: bad input gives an empty list, bad elements are skipped.
    static QList<UsedItem> parse(const QString& text);
    // The empty text when no item has a name.
    static QString encode(const QList<UsedItem>& items);
    OJson toJson() const;
    QString amountText() const;
    QString text() const;

    bool operator==(const UsedItem&) const = default;
};
