#pragma once
// The hint under a devices list while the clinic has no devices.
#include "app_export.h"
#include "ui/parts/hint_text.h"

// Where the clinic's devices come from (the administrator's menu); in the demo, whose menu has no
// devices page, that the demo has none. UI thread.
NUV_APP_EXPORT HintText* devicesNoneHint();
