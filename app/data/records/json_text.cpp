/*
 * Converts between OJson values and QString text; bad JSON comes back from parse as an empty
 * optional, so callers test the result instead of catching a parse_error.
 */
#include "data/records/json_text.h"

#include "core/text/bounded_json.h"

namespace jsontext {

QString dump(const OJson& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, OJson::error_handler_t::replace));
}

std::optional<OJson> parse(const QString& text) {
    try {
        return bounded_json::parse(text.toStdString());
    } catch (const OJson::parse_error&) {
        return std::nullopt;
    }
}

OJson str(const QString& text) {
    return OJson(text.toStdString());
}

OJson strOrNull(const std::optional<QString>& text) {
    return text ? str(*text) : OJson();
}

}  // namespace jsontext
