/*
 * Sets the variable only for effective user 0; an existing one, even if empty, is left alone.
 */
#include "web_sandbox.h"

namespace web_sandbox {

QString offForRoot(unsigned euid) {
    if (euid != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return {};
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return QStringLiteral("NUVClinic: running as root: the web engine's sandbox is turned off");
}

}  // namespace web_sandbox
