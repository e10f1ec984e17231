#pragma once
// Direction-dependent glyphs of the shared screen parts. Glyphs are never mirrored, so the
// right-to-left language gets the opposite arrow instead.
#include "app_export.h"

// The glyph of every back button: 58824 in Arabic, else 58820.
NUV_APP_EXPORT int backIcon();
// The chevron toward the end of the reading direction: 58827 in Arabic, else 58828.
NUV_APP_EXPORT int endChevron();
