#pragma once
// One charge line of a visit or a department ticket.
#include <QList>
#include <QString>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT MedCharge {
    long long SrvId = 0;  // 0 for a free-text line
    QString Text;
    double Qty = 1;
    double Price = 0;
    double Discount = 0;  // an amount, not a percentage

    // Raises JsTypeError when a numeric key holds another type.
    static MedCharge fromJson(const OJson& map);
    // Stored form, under "SrvId".
    OJson toJson() const;
    // Outbox form: the same values with the service id under "SrvID".
    OJson toPayload() const;

    // The stored ChargesJson list; a damaged line is skipped.
    static QList<MedCharge> listOf(const QString& text);
    static QString jsonOf(const QList<MedCharge>& charges);
    static OJson payloadOf(const QList<MedCharge>& charges);
    // Sum of Qty x Price - Discount, no bound per line, rounded to cents.
    static double totalOf(const QList<MedCharge>& charges);
};
