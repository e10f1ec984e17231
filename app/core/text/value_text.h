#pragma once
// The standard text form of values: integers in decimal, doubles in their shortest exact form.
#include <QString>
#include <QVariant>

#include "app_export.h"

// Shortest text that reads back as the same double; whole numbers keep ".0" ("5.0"),
// magnitudes below 1e-6 or from 1e21 on use an exponent ("1e-7", "1e+21").
NUV_APP_EXPORT QString shortestDouble(double value);

// The text form of a value: null gives "", text unchanged, numbers as above, booleans "true"/"false".
NUV_APP_EXPORT QString valueText(const QVariant& value);
