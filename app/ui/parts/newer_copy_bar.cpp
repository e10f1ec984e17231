/*
 * Keeps a bar whose own visibility is its state: announce shows it and clear hides it. A press on
 * its button starts a coroutine that asks for confirmation, and a yes runs the callback. Agreeing
 * does not hide the bar; that is left to clear.
 */
#include "ui/parts/newer_copy_bar.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"

NewerCopyBar::NewerCopyBar(std::function<void()> onShow, QWidget* parent)
    : QWidget(parent), onShow_(std::move(onShow)) {
    setObjectName(QStringLiteral("newerCopy"));
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    text_ = new KitText(QString(), [] { return T::reg(14, C::amber()); });
    text_->setObjectName(QStringLiteral("newerCopyText"));
    col->addWidget(text_);
    show_ = new Btn(QString(), BtnKind::plain);
    show_->setObjectName(QStringLiteral("newerCopyShow"));
    show_->setFill(C::coat());
    show_->setTextColor(C::accent());
    // The button's handler holds the bar weakly and checks it before starting the question.
    QPointer<NewerCopyBar> self(this);
    show_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->ask());
    });
    col->addWidget(show_, 0, Qt::AlignLeading);
    auto* card = new CoatCard(
        body,
        CoatCardOptions{QMargins(16, 12, 16, 12), C::amber(), C::amberSoft(), 1, 16, QMargins(), false, {}});
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 10, 16, 6);
    box->addWidget(card);
    // Both texts were created empty; filling them here uses the same path as a language change.
    retext();
    // An explicit hide keeps the bar down when its parent is shown. It also sets the flag that
    // announced reads, which does not depend on whether the parent is on screen.
    hide();
}

void NewerCopyBar::announce() {
    show();
}

void NewerCopyBar::clear() {
    hide();
}

void NewerCopyBar::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) retext();
    QWidget::changeEvent(e);
}

void NewerCopyBar::retext() {
    text_->setText(L::t(QStringLiteral("med.newerCopy")));
    show_->setLabel(L::t(QStringLiteral("med.newerCopyShow")));
}

QCoro::Task<> NewerCopyBar::ask() {
    // A second tap while the question is open would ask twice.
    if (asking_) co_return;
    asking_ = true;
    // The bar may be destroyed while the question is open, so no member may be touched after the
    // await until this pointer has been checked.
    QPointer<NewerCopyBar> self(this);
    dialogs::ConfirmOptions options;
    options.yes = L::t(QStringLiteral("med.newerCopyDrop"));
    options.no = L::t(QStringLiteral("med.newerCopyKeep"));
    auto asking = dialogs::confirm(this, L::t(QStringLiteral("med.newerCopyShow")),
                                   L::t(QStringLiteral("med.newerCopyAsk")), options);
    const bool drop = co_await asking;
    if (!self) co_return;
    asking_ = false;
    // A yes counts only while the bar is still up: if clear ran during the question, the screen
    // already shows the stored copy and there is nothing to replace.
    if (drop && announced()) onShow_();
}
