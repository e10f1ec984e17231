#pragma once
// Decoding JSON text that comes from outside: nesting is bounded before any value is built, so that
// no later copy, walk or free of the value recurses without bound, and a complaint about the text
// quotes at most a short piece of it.
#include <string_view>

#include "app_export.h"
#include "core/text/js.h"

namespace bounded_json {

// Deeper than any reply or stored document of the clinic (a print design nests about ten levels),
// shallow enough for every recursive step on any thread's stack.
inline constexpr int maxDepth = 256;

// The decoded value. Throws nlohmann's parse_error for text that is not JSON (a number out of range
// included) or that nests more than maxDepth lists and objects; its text is cut as outside_text::cut
// cuts.
NUV_APP_EXPORT OJson parse(std::string_view text);

}  // namespace bounded_json
