#pragma once
// The workstation's identity sent with every request.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT DeviceIdent {
  public:
    static QString deviceId();
    static QString installId();
    static QString deviceName();
    static QString client();
    // Computes the four values once; fails only when the preferences store fails.
    static QCoro::Task<> init();

    // Sources of the platform facts, replaceable by tests.
    static void setMachineIdSource(std::function<std::optional<QString>()> source);
    static void setHostNameSource(std::function<QString()> source);
    static void setVersionSource(std::function<std::optional<std::pair<QString, QString>>()> source);

    static QString productPrefix() { return QStringLiteral("NUVClinic-device:"); }
};
