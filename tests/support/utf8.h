#pragma once
// Texts in the tests' own source encoding: u8("ريف دمشق") is that text as a QString.
#include <QString>

inline QString u8(const char* s) {
    return QString::fromUtf8(s);
}
