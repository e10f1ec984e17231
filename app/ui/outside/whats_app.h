#pragma once
// A patient's phone as an international number and the messaging service's click-to-chat link.
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT WhatsApp {
  public:
    // The international number (8 to 15 digits) of a phone typed for a clinic of the given
    // two-letter country, or nothing.
    static std::optional<QString> number(const QString& phone, const QString& country);
    // The click-to-chat address of the number with the message prefilled.
    static QUrl link(const QString& number, const QString& message);
    // Opens the link in an outside application; false when the phone gives no number or the
    // system could not open it. Never throws.
    static QCoro::Task<bool> send(QString phone, QString country, QString message);
};
