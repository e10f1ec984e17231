#include "data/records/ref_fields.h"

namespace ref_fields {

QString text(const OJson& entry, const char* key) {
    const auto it = entry.find(key);
    return it == entry.end() ? QString() : Js::textOf(*it);
}

QStringList texts(const OJson& entry, const char* key) {
    QStringList out;
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return out;
    if (!it->is_array()) throw JsTypeError(std::string("expected a list under ") + key);
    out.reserve(static_cast<qsizetype>(it->size()));
    for (const OJson& e : *it) {
        if (!e.is_string()) throw JsTypeError(std::string("expected texts under ") + key);
        out.append(QString::fromStdString(e.get_ref<const std::string&>()));
    }
    return out;
}

}  // namespace ref_fields
