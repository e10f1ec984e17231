/*
 * Picks the text by whether the session is a demo at the time of the call; the key is not chosen
 * again later.
 */
#include "ui/parts/devices_none_hint.h"

#include "data/local/app_session.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

HintText* devicesNoneHint() {
    const QString key = AppSession::demo() ? QStringLiteral("dev.noneDemo") : QStringLiteral("dev.noneYet");
    auto* hint = new HintText(key, [] { return T::reg(12.5, C::muted()); });
    hint->setObjectName(QStringLiteral("devNoneYet"));
    return hint;
}
