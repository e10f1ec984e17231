/*
 * Chooses glyphs by the current language, not by a widget's layout direction.
 */
#include "ui/parts/back_icon.h"

#include "core/l10n/l10n.h"

int backIcon() {
    return L::lang() == QLatin1String("ar") ? 58824 : 58820;
}

int endChevron() {
    return L::lang() == QLatin1String("ar") ? 58827 : 58828;
}
