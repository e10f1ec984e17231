#pragma once
// Puts the application's default palette back when a test that changed it ends.
#include "nuv_ui/theme/nuv_theme.h"

struct ThemeGuard {
    ~ThemeGuard() { NuvTheme::use(NuvTheme::appDefault()); }
};
