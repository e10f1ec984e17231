#pragma once
// Server-made HTML made inert before it is shown: no script elements, no event attributes and no
// script addresses. The print view runs no document script anyway; this keeps it so wherever the HTML
// goes next.
#include <QString>

#include "app_export.h"

namespace html_scrub {

NUV_APP_EXPORT QString inert(const QString& html);

}  // namespace html_scrub
