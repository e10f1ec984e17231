#pragma once
// The JSON text of stored columns and payloads, with key order kept.
#include <QList>
#include <QString>
#include <exception>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

namespace jsontext {

// Compact JSON text; never throws (text that is not valid UTF-8 is replaced).
NUV_APP_EXPORT QString dump(const OJson& value);
// The decoded value, or none for bad JSON or JSON nested deeper than bounded_json::maxDepth.
NUV_APP_EXPORT std::optional<OJson> parse(const QString& text);
// A JSON string of the text.
NUV_APP_EXPORT OJson str(const QString& text);
NUV_APP_EXPORT OJson strOrNull(const std::optional<QString>& text);

// The elements of a stored JSON list of objects. Blank text, bad JSON or a value that is not an
// array give an empty list; an element that is not an object, or that `read` rejects by throwing,
// is skipped so that one damaged entry never costs the others.
template <class T, class Read>
QList<T> objects(const QString& text, Read read) {
    QList<T> out;
    const QString t = text.trimmed();
    // The empty list, which most rows hold, needs no parse.
    if (t.isEmpty() || t == QLatin1String("[]")) return out;
    const auto value = parse(t);
    if (!value || !value->is_array()) return out;
    for (const auto& e : *value) {
        if (!e.is_object()) continue;
        try {
            out.append(read(e));
        } catch (const std::exception&) {
            continue;
        }
    }
    return out;
}

}  // namespace jsontext
