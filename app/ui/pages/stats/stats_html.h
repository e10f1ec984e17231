#pragma once
// The statistics page the server writes, made inert before it is shown or printed: a reply that was
// tampered with on the way, or a server that was, must not run code on this device.
#include <QString>

#include "app_export.h"

namespace stats_html {

// The page without script and other active elements (script, iframe, object, embed, base, meta
// refresh), without event attributes (on…) and with "javascript:"/"vbscript:"/"data:text/html"
// addresses emptied; everything else is kept as the server wrote it.
NUV_APP_EXPORT QString inert(const QString& html);

}  // namespace stats_html
