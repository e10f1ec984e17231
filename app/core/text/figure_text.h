#pragma once
// Composite figures as people read them: a blood pressure, a range, a quantity times a price. Each
// comes back as one left-to-right isolate (format::ltrRun), so that inside right-to-left text it
// reads in the order it was entered, whatever the text around it; screens and documents take them
// from here rather than joining the parts themselves.
#include <QString>
#include <optional>

#include "app_export.h"

namespace figure_text {

// "130/85": the systolic, "/" and the diastolic as given; a missing part is left blank.
NUV_APP_EXPORT QString pressure(const QString& systolic, const QString& diastolic);
// The whole numbers of a stored pressure; a missing diastolic reads "—". Empty without a systolic.
NUV_APP_EXPORT QString pressure(std::optional<long long> systolic, std::optional<long long> diastolic);
// "3.5 – 5.1".
NUV_APP_EXPORT QString range(const QString& low, const QString& high);
// "1 × 150", and with a discount given "1 × 150 − 20".
NUV_APP_EXPORT QString times(const QString& quantity, const QString& price, const QString& less = {});

}  // namespace figure_text
