/*
 * Shows the editor's charge rows as fields and changes that list in two ways. Typing writes
 * straight into the row and refreshes just the total and the billing block, so the field being
 * typed in survives. Adding or removing a row changes the list, marks the visit as edited and asks
 * the editor for a redraw, because the field handlers are tied to row positions. The card holds no
 * copy of the rows: the editor's form is the one place they live.
 */
#include "ui/pages/visit/visit_charges_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/billing/fees_picker.h"
#include "ui/fields/amount_prompt.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/visit/visit_billing_block.h"
#include "ui/pages/visit/visit_charges.h"
#include "ui/pages/visit/visit_page.h"

namespace {

constexpr int kChargeRemoveGlyph = 57676;  // "close"
constexpr int kChargePlanGlyph = 59511;    // "done_all"

QString chargesTotalText(const QList<ChargeRow>& rows) {
    return L::f(QStringLiteral("med.chTotal"), {format::n0(visit_charges::total(rows))});
}

}  // namespace

VisitChargesCard::VisitChargesCard(VisitPage* page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(QStringLiteral("chargesCard"));
    // Read once, while the card is built: the fields and buttons below keep this state until a new
    // card is made.
    const bool locked = visit_charges::locked(page_->visit_, page_->viewOnly_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    // typed() uses total_ and block_, which are set further down, so nothing may report a typed
    // change before the constructor is through.
    for (int i = 0; i < page_->form_.chargeRows.size(); ++i) box->addWidget(chargeRow(i, locked));
    if (!page_->viewOnly_ && !locked) {
        auto* buttons = new QWidget;
        auto* flow = new FlowLayout(buttons, 8, 8);
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("med.chAdd")), BtnKind::ghost);
        add->setObjectName(QStringLiteral("addCharge"));
        // The handlers hold the editor weakly and do nothing once it is gone.
        QPointer<VisitPage> editor(page_);
        add->setOnPressed([editor] {
            if (editor) Uncaught::spawn(addCharge(editor));
        });
        flow->addWidget(add);
        if (page_->dentalShown()) {
            auto* fromPlan = new Btn(L::t(QStringLiteral("med.chFromPlan")), BtnKind::ghost);
            fromPlan->setIcon(kChargePlanGlyph);
            fromPlan->setObjectName(QStringLiteral("addPlanCharges"));
            fromPlan->setOnPressed([editor] {
                if (editor) addPlanCharges(editor);
            });
            flow->addWidget(fromPlan);
        }
        box->addWidget(buttons);
    }
    total_ = new KitText(chargesTotalText(page_->form_.chargeRows), [] { return T::semi(14); });
    total_->setObjectName(QStringLiteral("chTotal"));
    box->addWidget(total_);
    // The block reads the rows from the editor itself, so it needs no lines handed over here.
    block_ = new VisitBillingBlock(page_);
    box->addWidget(block_);
}

QWidget* VisitChargesCard::chargeRow(int index, bool locked) {
    // This reference serves only while the widgets are made. The handlers look the row up again by
    // index, as the list may have changed by the time they run.
    const ChargeRow& row = page_->form_.chargeRows[index];
    const QString suffix = QStringLiteral("-") + QString::number(index);
    QPointer<VisitChargesCard> self(this);
    // Makes a field bound to one member of the row. The pointer to member lets a single handler
    // serve text, quantity, price and discount alike.
    const auto field = [&](const QString& key, QString ChargeRow::*member, const QString& hint, double size,
                           bool number) {
        FieldOptions o;
        o.hint = hint;
        o.fontSize = size;
        o.readOnly = locked;
        if (number) {
            o.keyboard = KeyboardKind::decimal;
            o.ltr = true;
        }
        auto* f = new Field(row.*member, o);
        f->setObjectName(key + suffix);
        connect(f, &Field::changed, this, [self, index, member](const QString& typed) {
            // A field can outlast its row until the redraw: with the last of 3 rows removed, a
            // late change from index 2 finds a list of size 2 and is dropped.
            if (!self || index >= self->page_->form_.chargeRows.size()) return;
            // Stored before typed() runs, since the total and the payer split are read back from
            // the rows.
            self->page_->form_.chargeRows[index].*member = typed;
            self->typed();
        });
        return f;
    };
    auto* numbers = new QWidget;
    auto* line = new QHBoxLayout(numbers);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* qty = field(QStringLiteral("chQty"), &ChargeRow::qty, L::t(QStringLiteral("med.chQty")), 13, true);
    qty->setFixedWidth(64);
    line->addWidget(qty);
    // The stretch gives the price the width left over by the fixed quantity and discount fields.
    line->addWidget(
        field(QStringLiteral("chPrice"), &ChargeRow::price, L::t(QStringLiteral("med.txCost")), 13, true), 1);
    auto* discount =
        field(QStringLiteral("chDis"), &ChargeRow::discount, L::t(QStringLiteral("med.chDis")), 13, true);
    discount->setFixedWidth(90);
    line->addWidget(discount);
    if (!locked) {
        QPointer<VisitPage> editor(page_);
        auto* remove = new IconBtn(kChargeRemoveGlyph, [editor, index] {
            if (!editor || index >= editor->form_.chargeRows.size()) return;
            editor->form_.chargeRows.removeAt(index);
            editor->markEdited();
            // The rows after the removed one move up a place while their handlers still hold the
            // old index, so they must be made again: once row 0 of 3 is gone, the former row 2 is
            // row 1.
            editor->redrawSoon();
        });
        remove->setIconSize(18);
        remove->setObjectName(QStringLiteral("chRemove") + suffix);
        line->addWidget(remove);
    }
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("chRow") + suffix);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(field(QStringLiteral("chText"), &ChargeRow::text, QString(), 13.5, false));
    col->addWidget(numbers);
    return w;
}

// Changes the existing widgets in place and asks for no redraw, which would replace the field
// under the cursor.
void VisitChargesCard::typed() {
    page_->markEdited();
    total_->setText(chargesTotalText(page_->form_.chargeRows));
    block_->chargesTyped();
}

void VisitChargesCard::addPlanCharges(VisitPage* page) {
    const QList<MedCharge> lines = visit_charges::planLines(page->donePlanRows(), page->form_.chargeRows);
    // With nothing new to add the visit is not marked as edited. A second press ends here, as the
    // rows added by the first already hold the same texts.
    if (lines.isEmpty()) return;
    for (const MedCharge& c : lines) page->form_.chargeRows.append(ChargeRow::of(c));
    page->markEdited();
    page->redrawSoon();
}

// Static and given a weak pointer by value, because the card or the whole editor may go away while
// a dialog is open. The editor is therefore checked after each wait before it is touched.
QCoro::Task<> VisitChargesCard::addCharge(QPointer<VisitPage> page) {
    auto picking = pickCharges(page, AppSession::med().services);
    const std::optional<PickedCharges> picked = co_await picking;
    if (!page || !picked) co_return;
    if (!picked->lines.isEmpty()) {
        // Added before the free-text questions, so cancelling those keeps the lines already
        // picked.
        for (const MedCharge& c : picked->lines) page->form_.chargeRows.append(ChargeRow::of(c));
        page->markEdited();
        page->redrawSoon();
    }
    if (!picked->free) co_return;
    const QString title = L::t(QStringLiteral("med.chAdd"));
    dialogs::PromptOptions textOptions;
    textOptions.maxLength = 150;
    auto describing = dialogs::prompt(page, title, L::t(QStringLiteral("med.chFreePrompt")), textOptions);
    const std::optional<QString> description = co_await describing;
    // A blank description ends it here: visit_charges::read() would drop such a row anyway.
    if (!page || !description || description->trimmed().isEmpty()) co_return;
    dialogs::PromptOptions costOptions;
    costOptions.keyboard = KeyboardKind::decimal;
    costOptions.maxLength = 12;
    auto costing = amount_prompt::ask(page, title, L::t(QStringLiteral("med.txCost")),
                                      L::t(QStringLiteral("med.txCost")), costOptions);
    const std::optional<double> cost = co_await costing;
    // Only the editor is checked, not the cost: without an answer the line is still added, at
    // price 0, and its price can be typed in the row.
    if (!page) co_return;
    page->form_.chargeRows.append(ChargeRow::of(visit_charges::freeLine(*description, cost)));
    page->markEdited();
    page->redrawSoon();
}
