#pragma once
// The form encoding of request bodies: letters, digits and "-._~" kept, a space as "+", every other
// character as upper-case %XX of each of its UTF-8 bytes.
#include <QByteArray>
#include <QString>

#include "app_export.h"
#include "net/form_fields.h"

namespace form_encoder {

// One key or value, encoded.
NUV_APP_EXPORT QByteArray component(const QString& text);
// "key=value" pairs in the fields' order, joined by "&"; empty for no fields.
NUV_APP_EXPORT QByteArray encode(const FormFields& fields);

}  // namespace form_encoder
