#pragma once
// How the entries of the reference catalogues read their fields.
#include <QString>
#include <QStringList>

#include "core/text/js.h"

namespace ref_fields {

// The text form of the value under the key; empty when absent or null.
QString text(const OJson& entry, const char* key);
// The texts of the list under the key; empty when absent or null. Throws JsTypeError when the value
// is not a list or holds anything but texts.
QStringList texts(const OJson& entry, const char* key);

}  // namespace ref_fields
