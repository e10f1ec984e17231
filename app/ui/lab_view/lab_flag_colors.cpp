/*
 * Picks a flag's colours, testing for critical first because the non-empty case would catch those
 * flags too.
 */
#include "ui/lab_view/lab_flag_colors.h"

#include "data/records/lab.h"
#include "nuv_ui/theme/c.h"

std::pair<QColor, QColor> lab_view::labFlagColors(const QString& flag) {
    if (Lab::critical(flag)) return {C::danger(), C::dangerSoft()};
    if (!flag.isEmpty()) return {C::amber(), C::amberSoft()};
    return {C::ink(), C::coat()};
}
