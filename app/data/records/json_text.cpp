#include "data/records/json_text.h"

namespace jsontext {

QString dump(const OJson& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, OJson::error_handler_t::replace));
}

std::optional<OJson> parse(const QString& text) {
    OJson value = OJson::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

OJson str(const QString& text) {
    return OJson(text.toStdString());
}

OJson strOrNull(const std::optional<QString>& text) {
    return text ? str(*text) : OJson();
}

}  // namespace jsontext
