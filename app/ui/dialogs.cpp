/*
 * Builds a window-modal message box with one button and suspends the caller until it is finished.
 */
#include "ui/dialogs.h"

#include <QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/l10n.h"

namespace dialogs {

QCoro::Task<> alert(QWidget* context, QString title, QString message) {
    auto* dlg = new QDialog(context ? context->window() : nullptr);
    dlg->setObjectName(QStringLiteral("alert"));
    // The dialog frees itself on closing, so nothing here deletes it and the pointer must not be
    // used after the wait.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(title);
    auto* box = new QVBoxLayout(dlg);
    auto* head = new QLabel(title, dlg);
    // Keeps Qt from reading markup in the title; the message gets the same, so names or typed text
    // appear literally.
    head->setTextFormat(Qt::PlainText);
    QFont hf = head->font();
    hf.setPixelSize(18);
    hf.setWeight(QFont::DemiBold);
    head->setFont(hf);
    auto* body = new QLabel(message, dlg);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(dlg);
    QPushButton* ok = buttons->addButton(L::t(QStringLiteral("ok")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("alert-ok"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    box->addWidget(head);
    box->addWidget(body);
    box->addWidget(buttons);
    dlg->setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    QPointer<QDialog> guard(dlg);
    dlg->open();
    // Skips the wait if the dialog is already gone when open() returns.
    if (guard) co_await qCoro(dlg, &QDialog::finished);
}

}  // namespace dialogs
