/*
 * Builds a checkbox and a date box in one row from the caller's arguments. Neither flag is kept
 * here: a tick only goes out through onToggle, and the new state shows once the owner builds the
 * widget again with the other `on`.
 */
#include "ui/fields/optional_date.h"

#include <QHBoxLayout>

OptionalDate::OptionalDate(OptionalDateArgs args, QWidget* parent) : KitWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* holder = new QWidget(this);
    holder->setFixedSize(32, 32);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    check_ = new QCheckBox(holder);
    check_->setObjectName(QStringLiteral("optionalDate-check"));
    check_->setChecked(args.on);
    // The screen owns the flag: a click only reports the new state and the screen rebuilds.
    check_->setEnabled(args.enabled);
    QObject::connect(check_, &QCheckBox::clicked, this,
                     [this, on = args.on, onToggle = args.onToggle](bool now) {
                         // Qt has already flipped the box when clicked arrives, so it is put back
                         // first. setChecked does not emit clicked, so this cannot loop.
                         check_->setChecked(on);
                         if (onToggle) onToggle(now);
                     });
    centre->addWidget(check_, 0, Qt::AlignCenter);
    row->addWidget(holder);
    // With enabled true and on false the checkbox stays live while the date is locked.
    box_ = new DateBox(args.date, args.onPicked, args.enabled && args.on, args.first, args.last, this);
    row->addWidget(box_, 1);
}
