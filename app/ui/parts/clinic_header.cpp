/*
 * Puts a header row on a deep band of fixed height. The height is worked out from the current font
 * at each build, so a rebuild after a change of font corrects it as well. The caller's action
 * widgets are made once and move from the old row to the new one.
 */
#include "ui/parts/clinic_header.h"

#include "nuv_ui/cards/deep_band.h"
#include "nuv_ui/theme/app_fonts.h"
#include "ui/parts/header_row.h"

ClinicHeader::ClinicHeader(QString title, std::optional<QString> subtitle, QList<QWidget*> actions, bool back,
                           QWidget* parent)
    : BuiltWidget(parent),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      actions_(std::move(actions)),
      back_(back) {
    setObjectName(QStringLiteral("clinicHeader"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

int ClinicHeader::preferredHeight() {
    return AppFonts::current().id == QLatin1String("plex") ? 64 : 68;
}

QWidget* ClinicHeader::build() {
    // The actions outlive a rebuild: take them out of the old row before it goes.
    for (QWidget* a : std::as_const(actions_)) a->setParent(nullptr);
    setFixedHeight(preferredHeight());
    return new DeepBand(headerRow(title_, subtitle_, actions_, back_), QMargins(14, 10, 14, 10), 120, 70,
                        -34);
}
