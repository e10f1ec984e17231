/*
 * Stacks a title, the content and a row of buttons, and closes with the code of the button
 * pressed. WA_DeleteOnClose makes the dialog delete itself, so it must live on the heap and its
 * pointer must not be used once it has closed. When shown, it moves off the field it was opened
 * from.
 */
#include "ui/nav/kit_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"

// Only a context that is itself a Field sets field_; for other widgets it stays null and
// keepClearOfField does nothing.
KitDialog::KitDialog(QWidget* context, const QString& key, const QString& title)
    : QDialog(context ? context->window() : nullptr), field_(qobject_cast<Field*>(context)) {
    setObjectName(key);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    setMaximumWidth(420);
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(24, 24, 24, 16);
    box_->setSpacing(16);
    auto* head = new KitText(
        title, [] { return T::bold(16); }, this);
    head->setObjectName(key + QStringLiteral("-title"));
    box_->addWidget(head);
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    buttons_->addStretch();
    box_->addLayout(buttons_);
}

// Index 1 lies between the title and the button row. Call it once: a second call inserts another
// widget and does not replace the first.
void KitDialog::setContent(QWidget* content) {
    box_->insertWidget(1, content, 1);
}

Btn* KitDialog::addButton(const QString& key, const QString& caption, int code) {
    auto* b = new Btn(caption, BtnKind::plain, this);
    b->setObjectName(key);
    b->setTextColor(C::accent());
    b->setOnPressed([this, code] { done(code); });
    buttons_->addWidget(b);
    return b;
}

// The base class runs first because it places the dialog, and only then is there a position to
// test against the field.
void KitDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    keepClearOfField();
}

void KitDialog::keepClearOfField() {
    if (!field_ || !field_->isVisible()) return;
    const QRect field(field_->mapToGlobal(QPoint(0, 0)), field_->size());
    const QRect shown = frameGeometry();
    if (!shown.intersects(field)) return;
    // The room is the outermost window's: a field on a sheet has the window behind the sheet too.
    QWidget* outer = field_->window();
    while (outer->parentWidget()) outer = outer->parentWidget()->window();
    const QRect room(outer->mapToGlobal(QPoint(0, 0)), outer->size());
    constexpr int gap = 8;
    QPoint at = shown.topLeft();
    // Below is tried first. With the field's bottom at 299, a height of 200 and the room's bottom
    // at 799, 507 fits and the dialog goes to y = 308, leaving rows 300 to 307 free.
    if (field.bottom() + gap + shown.height() <= room.bottom())
        at.setY(field.bottom() + 1 + gap);
    else if (field.top() - gap - shown.height() >= room.top())
        at.setY(field.top() - gap - shown.height());
    else
        return;  // no room on either side: centred, as any dialog
    move(at);
}

void KitDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), C::coat());
}
