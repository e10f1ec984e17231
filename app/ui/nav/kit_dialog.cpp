#include "ui/nav/kit_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"

KitDialog::KitDialog(QWidget* context, const QString& key, const QString& title)
    : QDialog(context ? context->window() : nullptr) {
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

void KitDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), C::coat());
}
