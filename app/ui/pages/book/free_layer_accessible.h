#pragma once
// FreeLayer: its accessibility, one button per free cell under the layer's own node.
#include "app_export.h"

namespace free_layer_accessible {
// Registers the factory once per process.
NUV_APP_EXPORT void install();
}  // namespace free_layer_accessible
