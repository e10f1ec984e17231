#include "ui/pages/visit/visit_billing_block.h"

#include <QSizePolicy>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/billing/payer_panel.h"
#include "ui/pages/visit/visit_bill_rules.h"
#include "ui/pages/visit/visit_billing.h"
#include "ui/pages/visit/visit_charges.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/page_parts.h"
#include "ui/quick/quick_pay.h"

namespace {

constexpr int kBillIssueGlyph = 59568;  // "receipt"
constexpr int kBillPayGlyph = 59553;    // "payment"
constexpr int kBillPrintGlyph = 59565;  // "print"

}  // namespace

VisitBillingBlock::VisitBillingBlock(VisitPage* page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(QStringLiteral("billBlock"));
    screen_ = visit_charges::read(page_->form_.chargeRows);
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(8);
    PayerPanelArgs args = panelArgs();
    panelDrawn_ = panelInputs(args);
    panel_ = new PayerPanel(std::move(args));
    box_->addWidget(panel_);
    state_ = new KitText(QString(), [] { return T::reg(13, C::muted()); });
    state_->setObjectName(QStringLiteral("billState"));
    box_->addWidget(state_);
    busy_ = page_parts::busyBar(QStringLiteral("billBusy"));
    // Its place stays while it is hidden: a sync starting or ending then repaints the bar alone
    // rather than moving everything below it, and the buttons do not jump under the finger.
    QSizePolicy keepPlace = busy_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    busy_->setSizePolicy(keepPlace);
    box_->addWidget(busy_);
    refreshState();
    QPointer<VisitBillingBlock> self(this);
    connect(page_->billing_, &VisitBilling::changed, this, [self] {
        if (!self) return;
        self->followPanel();
        self->refreshState();
    });
}

PayerPanelArgs VisitBillingBlock::panelArgs() {
    const MedVisit& v = page_->visit_;
    const bool canPay = quick_pay::quickCanPay(AppSession::med());
    PayerPanelArgs a;
    a.bill = &page_->visit_;
    a.patient = &page_->patient_;
    a.charges = &screen_;
    a.approval = page_->billing_->approval();
    a.billDate = page_->form_.date;
    a.billed = v.BillIid > 0;
    a.queued = v.BillQueued;
    a.readOnly = visit_bill_rules::payerReadOnly(v, canPay);
    a.stored = page_->stored_;
    QPointer<VisitBillingBlock> self(this);
    // A payer choice changes the estimate and so the due; the panel keeps its own fields.
    a.onChange = [self] {
        if (self) self->refreshState();
    };
    if (visit_bill_rules::offersClaimForm(v, AppSession::med(), AppSession::demo())) {
        QPointer<VisitBilling> billing(page_->billing_);
        a.onClaimForm = [billing] {
            if (billing && !billing->acting()) Uncaught::spawn(billing->printClaimForm());
        };
    }
    return a;
}

VisitBillingBlock::PanelInputs VisitBillingBlock::panelInputs(const PayerPanelArgs& a) const {
    return {a.billed,
            a.queued,
            a.readOnly,
            a.stored,
            bool(a.onClaimForm),
            a.billDate,
            page_->visit_.insRow().toMap()};
}

void VisitBillingBlock::followPanel() {
    // Most changes of the billing are an action starting or ending or the queued money: the panel,
    // a card of its own, is made again only when what it draws changed.
    PayerPanelArgs args = panelArgs();
    PanelInputs inputs = panelInputs(args);
    if (inputs == panelDrawn_) return;
    panelDrawn_ = std::move(inputs);
    panel_->setArgs(std::move(args));
}

void VisitBillingBlock::chargesTyped() {
    screen_ = visit_charges::read(page_->form_.chargeRows);
    panel_->redraw();
}

void VisitBillingBlock::refreshState() {
    const MedVisit& v = page_->visit_;
    // Each change of the line lays the card out again and repaints it: only when it shows something
    // else (an action's start and end leave it as it was).
    if (const QString line = visit_bill_rules::stateLine(v); line != state_->text()) state_->setText(line);
    if (const bool settled = visit_bill_rules::settled(v); settled != settledShown_) {
        settledShown_ = settled;
        state_->setStyle([settled] { return T::reg(13, settled ? C::mean(0xFF1E9E6A) : C::muted()); });
    }
    busy_->setVisible(page_->billing_->awaiting());
    const QList<visit_bill_rules::BillButton> shown =
        visit_bill_rules::buttons(v, quick_pay::quickCanPay(AppSession::med()), AppSession::demo());
    const bool held = page_->billing_->acting();
    if (!drawn_ || drawn_->first != shown || (!buttons_ && !shown.isEmpty())) {
        // The old buttons may hold the tap that got here: they go once it is handled.
        if (buttons_) {
            buttons_->hide();
            buttons_->deleteLater();
        }
        actions_.clear();
        buttons_ = buttons(shown);
        if (buttons_) box_->addWidget(buttons_);
    } else if (drawn_->second == held) {
        return;
    }
    drawn_.emplace(shown, held);
    holdButtons(held);
}

void VisitBillingBlock::holdButtons(bool held) {
    // The same buttons only change their look: nothing below them moves, and the block is not laid
    // out again when an action starts or ends.
    QPointer<VisitBilling> billing(page_->billing_);
    for (const auto& [b, action] : std::as_const(actions_)) {
        if (!b) continue;
        if (held)
            b->setOnPressed({});
        else
            b->setOnPressed([billing, action] {
                if (billing && !billing->acting()) Uncaught::spawn((billing->*action)());
            });
    }
}

QWidget* VisitBillingBlock::buttons(const QList<visit_bill_rules::BillButton>& shown) {
    using visit_bill_rules::BillButton;
    if (shown.isEmpty()) return nullptr;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("billButtons"));
    auto* flow = new FlowLayout(row, 8, 8);
    const auto button = [&](const QString& key, const char* label, BtnKind kind, int icon,
                            BillAction action) {
        auto* b = new Btn(L::t(QString::fromLatin1(label)), kind);
        b->setObjectName(key);
        b->setIcon(icon);
        actions_.append({b, action});
        flow->addWidget(b);
    };
    for (BillButton which : shown) {
        switch (which) {
            case BillButton::issue:
                button(QStringLiteral("billIssue"), "med.billIssue", BtnKind::primary, kBillIssueGlyph,
                       &VisitBilling::issue);
                break;
            case BillButton::pay:
                button(QStringLiteral("billPay"), "med.billPay", BtnKind::success, kBillPayGlyph,
                       &VisitBilling::takePayment);
                break;
            case BillButton::print:
                button(QStringLiteral("billPrint"), "med.billPrint", BtnKind::ghost, kBillPrintGlyph,
                       &VisitBilling::printBill);
                break;
        }
    }
    return row;
}
