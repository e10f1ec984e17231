/*
 * Turns the JSON value under one catalogue key into a list of texts, refusing any other kind of
 * value.
 */
#include "data/records/ref_fields.h"

#include <string>

namespace ref_fields {

QStringList texts(const OJson& value, std::string_view key) {
    QStringList out;
    if (value.is_null()) return out;
    if (!value.is_array()) throw JsTypeError("expected a list under " + std::string(key));
    out.reserve(static_cast<qsizetype>(value.size()));
    for (const OJson& e : value) {
        // One wrong element fails the whole list, so a caller never gets half of it.
        if (!e.is_string()) throw JsTypeError("expected texts under " + std::string(key));
        out.append(QString::fromStdString(e.get_ref<const std::string&>()));
    }
    return out;
}

}  // namespace ref_fields
