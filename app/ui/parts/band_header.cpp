/*
 * Stacks the header row and an optional bottom part in one column on a deep band. The caller's
 * action and bottom widgets are made once and moved into the new column at each build, while the
 * column, the row and the band are made anew.
 */
#include "ui/parts/band_header.h"

#include <QVBoxLayout>

#include "nuv_ui/cards/deep_band.h"
#include "ui/parts/header_row.h"

BandHeader::BandHeader(QString title, std::optional<QString> subtitle, QList<QWidget*> actions,
                       QWidget* bottom, QWidget* parent)
    : BuiltWidget(parent),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      actions_(std::move(actions)),
      bottom_(bottom) {
    setObjectName(QStringLiteral("bandHeader"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

QWidget* BandHeader::build() {
    // The actions and the bottom part outlive a rebuild: take them out of the old band first.
    for (QWidget* a : std::as_const(actions_)) a->setParent(nullptr);
    if (bottom_) bottom_->setParent(nullptr);
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(headerRow(title_, subtitle_, actions_, true));
    if (bottom_) {
        col->addSpacing(12);
        col->addWidget(bottom_);
        // Changing its parent hid the widget, so it has to be shown again to appear with the new
        // column.
        bottom_->show();
    }
    return new DeepBand(column, QMargins(14, 10, 14, 12), 150, 70, -34);
}
