#pragma once
// Custom .NET number formats: sections, placeholders, grouping, scaling, percent and literals.
#include <QString>

// value is finite.
QString netCustomNumber(const QString& format, double value);
