/*
 * Looks a width up in two steps, by font and then by text, and measures only on a miss.
 */
#include "nuv_ui/controls/text_widths.h"

#include <algorithm>

#include "nuv_ui/controls/text_block.h"

double TextWidths::of(const QString& text, const TextStyle& style) {
    const QFont font = style.font();
    auto kept =
        std::find_if(fonts_.begin(), fonts_.end(), [&font](const auto& f) { return f.first == font; });
    if (kept == fonts_.end()) {
        fonts_.append({font, {}});
        // Appending may move the list's storage, so the iterator is taken again.
        kept = fonts_.end() - 1;
    }
    QHash<QString, double>& widths = kept->second;
    if (const auto found = widths.constFind(text); found != widths.cend()) return *found;
    const double width = text_block::naturalWidth(text, style);
    widths.insert(text, width);
    return width;
}
