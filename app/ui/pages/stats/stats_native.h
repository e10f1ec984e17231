#pragma once
// The statistics as native cards, from the structured "data" object of the server's reply: the
// condition looked for, the network's figures and the clinic's own, each only when the reply has it.
#include <QDate>
#include <QWidget>

#include "app_export.h"
#include "core/text/js.h"

namespace stats_native {

// Narrow below this screen width: two tiles a row and cards one under another.
inline constexpr int narrowBelow = 700;

// Whether `data` holds any section the cards show (a condition, the network's or the clinic's
// figures); without one the cards would be an empty page.
NUV_APP_EXPORT bool hasSections(const Js& data);

// The scrolling view of the sections (key "statsNative"); `thisMonth` is the running month, whose
// column of the clinic's months is a month still running.
NUV_APP_EXPORT QWidget* view(const Js& data, int width, QDate thisMonth);

}  // namespace stats_native
