/*
 * Offers a larger page to sign on, with a controller of its own in place of the pad's. The pad's
 * ink is copied in when the page is built and copied back only by done(), so leaving the page
 * another way does not change the pad. open() is the way in: it builds the page, pushes it and
 * waits for the push to finish.
 */
#include "ui/signature/signature_full_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_pad.h"

SignatureFullPage::SignatureFullPage(SignatureController* padController, QString hint, QWidget* parent)
    : QWidget(parent), padController_(padController), own_(new SignatureController(this)) {
    setObjectName(QStringLiteral("sigFullPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, C::bg());
    setPalette(pal);
    // The page keeps the pad's space, so its ink shows stretched to the larger box.
    if (padController) own_->copyFrom(*padController);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(L::t(QStringLiteral("consent.signHere")));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(T::bold(16).font());
    QPalette headingPal = heading->palette();
    headingPal.setColor(QPalette::WindowText, C::title());
    heading->setPalette(headingPal);
    top->addWidget(heading, 1);
    auto* doneBtn = new Btn(L::t(QStringLiteral("consent.done")), BtnKind::primary);
    doneBtn->setObjectName(QStringLiteral("sigFullDone"));
    doneBtn->setIcon(glyph::kTick);
    doneBtn->setOnPressed([this] { done(); });
    top->addWidget(doneBtn);
    column->addLayout(top);

    SignaturePadOptions options;
    options.hint = std::move(hint);
    options.height = 0;
    options.key = QStringLiteral("sigFullPad");
    options.allowFull = false;
    column->addWidget(new SignaturePad(own_, std::move(options)), 1);
}

// Replaces the pad's strokes, space and shown image with the page's, even when nothing was drawn
// here. The copy comes before the pop, while the page and its own controller surely still exist.
void SignatureFullPage::done() {
    if (padController_) padController_->copyFrom(*own_);
    // Pops only while this page is on top, so a repeated press cannot take away another page.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop();
}

QCoro::Task<> SignatureFullPage::open(QPointer<QWidget> context, QPointer<SignatureController> controller,
                                      QString hint) {
    // Both are checked before the page is created, so no page is built for a widget or controller
    // that is already gone.
    if (!context || !controller) co_return;
    QCoro::Task<QVariant> showing =
        dialogs::push(context, new SignatureFullPage(controller, std::move(hint)));
    co_await showing;
}
