#pragma once
// The short weekday captions of the book's day pickers.
#include <QString>

#include "app_export.h"

namespace book_views {
// 1 Monday … 7 Sunday: in Arabic the name without its leading article, else its first 3 letters.
NUV_APP_EXPORT QString shortDayName(int weekday);
}  // namespace book_views
