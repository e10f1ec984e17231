#include "core/text/bounded_json.h"

#include "core/text/outside_text.h"

namespace {

// Thrown from the parser's callback: leaves the parser before the next level is built.
struct BoundedJsonTooDeep {};

// The parser's complaint without its quote of a token that may be the whole text; a number out of
// range (also the parser's) becomes a parse error like any other text that cannot be decoded.
OJson::parse_error shortened(const OJson::exception& error) {
    const std::string what = error.what();
    const size_t colon = what.find(": ");
    const std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
    const auto* parse = dynamic_cast<const OJson::parse_error*>(&error);
    return OJson::parse_error::create(error.id, parse ? parse->byte : 0, outside_text::cut(detail), nullptr);
}

}  // namespace

namespace bounded_json {

OJson parse(std::string_view text) {
    const auto bounded = [](int depth, OJson::parse_event_t event, OJson&) {
        // `depth` counts the lists and objects around the one that starts.
        if (depth >= maxDepth &&
            (event == OJson::parse_event_t::object_start || event == OJson::parse_event_t::array_start))
            throw BoundedJsonTooDeep{};
        return true;
    };
    try {
        return OJson::parse(text, bounded);
    } catch (const OJson::exception& error) {
        throw shortened(error);
    } catch (const BoundedJsonTooDeep&) {
        throw OJson::parse_error::create(
            101, 0, "nested deeper than " + std::to_string(maxDepth) + " lists and objects", nullptr);
    }
}

}  // namespace bounded_json
