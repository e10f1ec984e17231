/*
 * Holds a label and a field in one grid and moves them between two arrangements as the window's
 * width class changes. The row listens to its window's resizes through an event filter, and renews
 * that filter whenever it is shown or gets a new parent, since either may mean another window.
 * Both paths end in arrange().
 */
#include "nuv_ui/controls/form_row.h"

#include <QEvent>
#include <QGridLayout>

#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/look.h"

FormRow::FormRow(const QString& label, QWidget* field, QWidget* parent)
    : QWidget(parent),
      label_(new KitText(
          label, [] { return T::reg(13, C::muted()); }, this)),
      field_(field) {
    label_->setObjectName(QStringLiteral("formRowLabel"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    field_->setParent(this);
    arrange();
}

bool FormRow::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) {
        watchWindow();
        arrange();
    }
    return QWidget::event(e);
}

void FormRow::watchWindow() {
    QWidget* w = window();
    if (w == window_) return;
    // The pointer clears itself when the old window is destroyed, so only a living one is let go.
    if (window_) window_->removeEventFilter(this);
    window_ = w;
    if (w != this) w->installEventFilter(this);
}

bool FormRow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_ && e->type() == QEvent::Resize) arrange();
    return QWidget::eventFilter(watched, e);
}

void FormRow::arrange() {
    const bool narrow = look::isNarrow(this);
    // Resizes come in streams; the grid is rebuilt only when the arrangement really changes.
    if (arranged_ && narrow == stacked_) return;
    arranged_ = true;
    stacked_ = narrow;
    grid_->removeWidget(label_);
    grid_->removeWidget(field_);
    // The grid keeps its stretches when widgets leave, so column 1 must be reset or it could claim
    // width in the stacked form.
    grid_->setColumnStretch(1, 0);
    grid_->setColumnMinimumWidth(0, 0);
    grid_->setRowMinimumHeight(1, 0);
    if (narrow) {
        // Undoes setFixedWidth(), which had set both the minimum and the maximum.
        label_->setMinimumWidth(0);
        label_->setMaximumWidth(QWIDGETSIZE_MAX);
        grid_->setHorizontalSpacing(0);
        grid_->setVerticalSpacing(3);
        grid_->addWidget(label_, 0, 0);
        grid_->addWidget(field_, 1, 0);
        grid_->setColumnStretch(0, 1);
    } else {
        // With the gap of 8, the fields of all wide rows start 118 from the row's start side and
        // line up.
        label_->setFixedWidth(110);
        grid_->setHorizontalSpacing(8);
        grid_->setVerticalSpacing(0);
        grid_->addWidget(label_, 0, 0, Qt::AlignVCenter);
        grid_->addWidget(field_, 0, 1);
        grid_->setColumnStretch(0, 0);
        grid_->setColumnStretch(1, 1);
    }
}
