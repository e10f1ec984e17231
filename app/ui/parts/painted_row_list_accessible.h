#pragma once
// PaintedRowList: its accessibility, one button per row under the list's own node.
#include "app_export.h"

namespace painted_row_list_accessible {
// Registers the factory once per process.
NUV_APP_EXPORT void install();
}  // namespace painted_row_list_accessible
