// ApiClient: the form texts of amounts, prices, dates and flags, shared by every operation and by the
// outbox push.
#include <QDate>
#include <cmath>

#include "core/text/format.h"
#include "core/text/value_text.h"
#include "net/api_client.h"

QString ApiClient::_num(double amount) {
    // Zero of either sign is "0", never "-0".
    if (amount == 0) return QStringLiteral("0");
    const QString text = shortestDouble(amount);
    if (std::isfinite(amount) && amount == std::trunc(amount) && text.endsWith(QLatin1String(".0")))
        return text.chopped(2);
    return text;
}

QString ApiClient::_price(double price) {
    return shortestDouble(price);
}

QString ApiClient::_ymd(const QDate& date) {
    return format::ymd(date);
}

QString ApiClient::_flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
