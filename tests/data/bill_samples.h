/*
 * Two inline builders copy their arguments into a record and leave its other fields as the record
 * makes them.
 */
#pragma once
// Small charge lines and insurance policies for the store's money tests.
#include <QDate>
#include <QString>
#include <optional>

#include "data/records/insurance.h"
#include "data/records/med_charge.h"

inline MedCharge charge(long long srv, double qty, double price, double discount = 0,
                        const QString& text = QStringLiteral("Service")) {
    MedCharge c;
    c.SrvId = srv;
    c.Text = text;
    c.Qty = qty;
    c.Price = price;
    c.Discount = discount;
    return c;
}

inline InsCover cover(const QString& id, const QString& compId, std::optional<QDate> validTo = {}) {
    InsCover c;
    c.id = id;
    c.compId = compId;
    // A given date becomes midnight at its start; without one, validTo keeps the record's own
    // initial value.
    if (validTo) c.validTo = QDateTime(*validTo, QTime(0, 0));
    return c;
}
