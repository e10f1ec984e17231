/*
 * Builds a hint line from a localisation key, passing a longer text along only when quick mode is
 * on and the key has a short form.
 */
#include "ui/parts/hint_text.h"

#include "core/l10n/l10n.h"

HintText::HintText(const QString& key, KitText::Style style, Qt::Alignment align, int maxLines,
                   QWidget* parent)
    : MoreText(L::t(key), longTextOf(key), L::t(QStringLiteral("more.how")), std::move(style), align,
               maxLines, parent) {}

std::optional<QString> HintText::longTextOf(const QString& key) {
    if (L::quick() && L::hasShort(key)) return L::long_(key);
    return std::nullopt;
}
