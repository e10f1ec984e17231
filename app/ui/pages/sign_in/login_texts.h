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
// "Windows" and the version and build found in the system's version text, the processor (the last
// "_" part of the ABI name, first letter upper case) and the device name without its final
// parenthesised part, the non-empty ones joined by " · ".
NUV_APP_EXPORT QString deviceLine(const QString& osVersion, const QString& abi, const QString& deviceName);
// The line for this machine; empty when anything fails.
NUV_APP_EXPORT QString currentDeviceLine();
// "Ver:", the first two dot-separated parts of the version, " (", the build, ")  ·  " and the device line.
NUV_APP_EXPORT QString versionLine(const QString& version, const QString& build, const QString& device);
}  // namespace login_texts
