/*
 * Shows one service of the price list beside the price entry and the two marks of a company's rule
 * for it. The row holds the flags itself, while the price lives in the entry as typed text. A tap
 * on a mark goes through setOut() or setAppr(), which store the flag, redraw the row and then call
 * the owner's callback, so the callback already reads the new state. Typing in the price entry
 * calls it directly.
 */
#include "ui/pages/companies/ins_rule_row.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

constexpr int kRuleChecked = 59444;    // "check_box"
constexpr int kRuleUnchecked = 59445;  // "check_box_outline_blank"

// A check mark and its label that flips on a tap; the mark is redrawn by `refresh`.
KitTap* ruleCheck(const QString& key, const QString& label) {
    auto* tap = new KitTap;
    tap->setObjectName(key);
    auto* row = new QHBoxLayout(tap);
    row->setContentsMargins(4, 4, 8, 4);
    row->setSpacing(6);
    // The colour is worked out from the tap's checked property when it is asked for; an unset
    // property counts as unchecked.
    auto* mark = new GlyphBox(kRuleUnchecked, 20,
                              [tap] { return tap->property("checked").toBool() ? C::accent() : C::muted(); });
    mark->setObjectName(QStringLiteral("mark"));
    row->addWidget(mark);
    row->addWidget(new KitText(label, [] { return T::reg(13.5); }));
    return tap;
}

// The property is set ahead of update() because the mark's colour reads it. The mark is found by
// its object name, which has to match the one given in ruleCheck().
void ruleShow(KitTap* check, bool on) {
    auto* mark = check->findChild<GlyphBox*>(QStringLiteral("mark"));
    mark->setIcon(on ? kRuleChecked : kRuleUnchecked);
    check->setProperty("checked", on);
    mark->update();
}

}  // namespace

InsRuleRow* InsRuleRow::fromRule(const MedServiceItem& service, const std::optional<InsRule>& rule,
                                 std::function<void()> changed) {
    // A missing rule and a rule without a price both give an empty entry; a missing rule also
    // leaves both flags false, so the service counts as covered without approval.
    const QString price = rule && rule->price ? format::fmtNum(*rule->price) : QString();
    return new InsRuleRow(service, price, rule && rule->out, rule && rule->appr, std::move(changed));
}

InsRuleRow::InsRuleRow(MedServiceItem service, QString price, bool out, bool appr,
                       std::function<void()> changed, QWidget* parent)
    : QWidget(parent), service_(std::move(service)), changed_(std::move(changed)), out_(out), appr_(appr) {
    const QString id = QString::number(service_.id);
    setObjectName(QStringLiteral("insRule-") + id);
    auto* flow = new FlowLayout(this, 12, 6);
    auto* names = new QWidget;
    names->setMinimumWidth(160);
    auto* col = new QVBoxLayout(names);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    auto* label = new KitText(service_.label(), [] { return T::semi(14); });
    label->setMaxLines(2);
    col->addWidget(label);
    auto* listPrice = new KitText(format::n0(service_.price), [] { return T::reg(12.5, C::muted()); });
    listPrice->setLtr(true);
    col->addWidget(listPrice);
    flow->addWidget(names);
    FieldOptions o;
    o.hint = L::t(QStringLiteral("ins.compPrice"));
    o.keyboard = KeyboardKind::decimal;
    o.ltr = true;
    price_ = new Field(price, o);
    price_->setObjectName(QStringLiteral("insRulePrice-") + id);
    price_->setFixedWidth(150);
    connect(price_, &Field::changed, this, [this](const QString&) {
        if (changed_) changed_();
    });
    flow->addWidget(price_);
    covered_ = ruleCheck(QStringLiteral("insRuleCov-") + id, L::t(QStringLiteral("ins.covered")));
    // The mark shows the opposite of out_: with out_ false it is checked, and a tap calls
    // setOut(true), which clears it.
    covered_->setOnTap([this] { setOut(!out_); });
    flow->addWidget(covered_);
    approval_ = ruleCheck(QStringLiteral("insRuleAppr-") + id, L::t(QStringLiteral("ins.needsAppr")));
    approval_->setOnTap([this] { setAppr(!appr_); });
    flow->addWidget(approval_);
    refresh();
}

QString InsRuleRow::price() const {
    return price_->text();
}

void InsRuleRow::setOut(bool out) {
    out_ = out;
    refresh();
    if (changed_) changed_();
}

void InsRuleRow::setAppr(bool appr) {
    appr_ = appr;
    refresh();
    if (changed_) changed_();
}

void InsRuleRow::refresh() {
    ruleShow(covered_, !out_);
    ruleShow(approval_, appr_);
    // Only the mark is hidden: appr_ and the typed price stay, so covering the service again
    // brings both back.
    approval_->setVisible(!out_);
    // An excluded service has no company price to type.
    if (price_->line()) price_->line()->setReadOnly(out_);
}
