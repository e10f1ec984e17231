#pragma once
// The sign-in page's words for what went wrong and the version line under it.
#include <QString>
#include <exception>

#include "app_export.h"

namespace login_texts {
// Whether the failure means the server was not reached (the client's network fault).
NUV_APP_EXPORT bool isNetwork(std::exception_ptr failure);
// "login.timeout" for a time-out, "login.unreachable" for another network failure, else
// "login.connectFail" followed by the described failure.
NUV_APP_EXPORT QString netMsg(std::exception_ptr failure);
// The system's name, the processor's architecture and the device name without its final
// parenthesised part, each trimmed, the non-empty ones joined by " · ".
NUV_APP_EXPORT QString deviceLine(const QString& system, const QString& cpu, const QString& deviceName);
// The line for this machine, as the system names itself; empty when anything fails.
NUV_APP_EXPORT QString currentDeviceLine();
// "Ver:", the first two dot-separated parts of the version, " (", the build, ")  ·  " and the device line.
NUV_APP_EXPORT QString versionLine(const QString& version, const QString& build, const QString& device);
}  // namespace login_texts
