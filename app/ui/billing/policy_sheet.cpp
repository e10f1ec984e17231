/*
 * Holds a policy's fields as editable members and builds the whole form from them again whenever a
 * choice or switch changes. Text entries only store what is typed, so they keep their focus
 * between rebuilds. Saving checks the members, copies them into the working policy and passes it
 * to the callback; removal passes an empty result after a confirmation. editPolicy() wraps the
 * form in a bottom sheet, closes it from that callback and hands the outcome to the waiting
 * caller. Nothing is written to the store here.
 */
#include "ui/billing/policy_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "ui/billing/ins_wording.h"
#include "ui/fields/optional_date.h"
#include "ui/nav/bottom_sheet.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/page_parts.h"

namespace {

QString policyT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

// Two entries side by side, three fifths and two fifths of the width.
QWidget* policyPair(QWidget* wide, QWidget* narrow) {
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(wide, 3);
    row->addWidget(narrow, 2);
    return pair;
}

// A switch with its title and hint before it.
QWidget* policySwitch(const QString& key, const QString& title, const QString& hint, bool on,
                      std::function<void(bool)> onToggle) {
    auto* tile = new QWidget;
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new KitText(title, [] { return T::semi(14); }));
    auto* hintText = new KitText(hint, [] { return T::reg(12, C::muted()); });
    hintText->setWrap(true);
    texts->addWidget(hintText);
    row->addLayout(texts, 1);
    auto* box = new QCheckBox(tile);
    box->setObjectName(key);
    box->setAccessibleName(title);
    box->setChecked(on);
    // Connected after setChecked(), so the initial state does not count as a toggle and cannot
    // trigger a rebuild. With the tile as context, the connection ends when the tile goes.
    QObject::connect(box, &QCheckBox::toggled, tile, std::move(onToggle));
    row->addWidget(box, 0, Qt::AlignVCenter);
    return tile;
}

// The change handler must only store the text. A rebuild on each keystroke would replace the field
// being typed in.
Field* policyEntry(const QString& key, const QString& text, int maxLength, bool ltr,
                   std::function<void(const QString&)> onChange, KeyboardKind keyboard = KeyboardKind::text) {
    Field* f = page_parts::keyedField(key, text, {.keyboard = keyboard, .ltr = ltr, .maxLength = maxLength});
    QObject::connect(f, &Field::changed, f, std::move(onChange));
    return f;
}

}  // namespace

// Copies the policy into the working members, or starts a new active one with a fresh id, then
// draws the form. The company list is gathered once here, and comp_ is an index into it, so the
// list must not change afterwards.
PolicySheet::PolicySheet(std::optional<InsCover> cover, std::function<void(PolicyEdit)> onDone,
                         QWidget* parent)
    : QWidget(parent), onDone_(std::move(onDone)), isNew_(!cover) {
    setObjectName(QStringLiteral("policySheetBody"));
    if (cover) {
        c_ = cover->copy();
    } else {
        c_.id = MedStore::newId();
        c_.active = true;
        c_.sort = 0;
    }
    for (const InsCompany& company : AppSession::med().insCompanies)
        if (company.active || company.id == c_.compId) comps_ << company;
    for (int i = 0; i < comps_.size(); ++i)
        if (!c_.compId.isEmpty() && comps_[i].id == c_.compId) comp_ = i;
    member_ = c_.memberNo;
    plan_ = c_.plan;
    ownShare_ = c_.sharePct.has_value();
    pct_ = c_.sharePct ? format::fmtNum(*c_.sharePct) : QString();
    ends_ = c_.validTo.has_value();
    // A date is held even while the end date is off, so that switching it on has something to
    // show. Without a stored one it is the last day of the current year: a sheet opened in May
    // 2025 gets 2025-12-31.
    to_ = c_.validTo ? c_.validTo->date() : QDate(format::today().date().year(), 12, 31);
    // No flag is stored for a different holder; a holder name on the policy is what turns the
    // switch on.
    other_ = !c_.holder.isEmpty();
    holder_ = c_.holder;
    relation_ = c_.relation;

    box_ = page_parts::sheetColumn(this);
    rebuild();
}

// The change runs before this returns, which is why callers may capture their locals by reference.
// Only the rebuild is put off, and it reads the members as they are by then.
void PolicySheet::edit(const std::function<void()>& change) {
    change();
    // Out of the handler that asked: the control that reported the change is rebuilt too.
    page_parts::later(this, [this] { rebuild(); });
}

void PolicySheet::rebuild() {
    if (body_) {
        // The old form is hidden first because deleteLater() keeps it until the event loop runs.
        // The new one goes in at index 0, ahead of whatever else the column holds.
        body_->hide();
        body_->deleteLater();
    }
    body_ = form();
    box_->insertWidget(0, body_);
    body_->show();
}

// Builds the form purely from the members, so any input that should survive a rebuild has to be
// stored in one. The handlers hold a guarded pointer and do nothing once the sheet is gone.
QWidget* PolicySheet::form() {
    QPointer<PolicySheet> self(this);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto* title =
        new KitText(isNew_ ? policyT("ins.new") : policyT("ins.policy"), [] { return T::bold(17); });
    title->setObjectName(QStringLiteral("policyTitle"));
    col->addWidget(title);

    QStringList labels;
    for (const InsCompany& company : comps_) labels << ins_wording::companyLabel(company);
    auto* picker = new Picker(
        labels, comp_,
        [self](int i) {
            if (self) self->edit([&] { self->comp_ = i; });
        },
        true, policyT("ins.pickCompany"));
    picker->setObjectName(QStringLiteral("policyCompany"));
    col->addWidget(new Labeled(policyT("ins.company"), picker));

    auto* card = policyEntry(QStringLiteral("policyCard"), member_, 60, true, [self](const QString& t) {
        if (self) self->member_ = t;
    });
    auto* plan = policyEntry(QStringLiteral("policyPlan"), plan_, 60, false, [self](const QString& t) {
        if (self) self->plan_ = t;
    });
    col->addWidget(
        policyPair(new Labeled(policyT("ins.cardNo"), card), new Labeled(policyT("ins.planOpt"), plan)));

    col->addWidget(new KitText(policyT("ins.patShare"), [] { return T::reg(12.5, C::muted()); }));
    // With no company chosen there is no share to quote, so the first segment shows a dash.
    const QString compShare = comp_ >= 0 ? comps_[comp_].shareLabel() : QStringLiteral("—");
    auto* seg = new BandSeg(
        {L::f(QStringLiteral("ins.asCompany"), {compShare}), policyT("ins.otherPct")}, ownShare_ ? 1 : 0,
        [self](int i) {
            // Choosing the segment that is already on changes nothing, so the rebuild is skipped.
            if (self && (i == 1) != self->ownShare_) self->edit([&] { self->ownShare_ = i == 1; });
        },
        {QStringLiteral("policyShareComp"), QStringLiteral("policyShareOwn")}, true);
    col->addWidget(seg, 0, Qt::AlignLeading);

    // The typed percentage stays in pct_ while this row is hidden and comes back when the own
    // share is chosen again.
    if (ownShare_) {
        auto* pctRow = new QWidget;
        auto* row = new QHBoxLayout(pctRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(policyEntry(
                           QStringLiteral("policyPct"), pct_, 12, true,
                           [self](const QString& t) {
                               if (self) self->pct_ = t;
                           },
                           KeyboardKind::decimal),
                       1);
        row->addWidget(new KitText(QStringLiteral("%"), [] { return T::semi(14); }));
        col->addWidget(pctRow);
    }

    OptionalDateArgs dates;
    dates.on = ends_;
    dates.date = to_;
    dates.onToggle = [self](bool on) {
        if (self) self->edit([&] { self->ends_ = on; });
    };
    dates.onPicked = [self](QDate d) {
        if (self) self->edit([&] { self->to_ = d; });
    };
    auto* endDate = new OptionalDate(dates);
    endDate->setObjectName(QStringLiteral("policyEnds"));
    col->addWidget(new Labeled(policyT("ins.endsOpt"), endDate));

    col->addWidget(policySwitch(QStringLiteral("policyOther"), policyT("ins.otherHolder"),
                                policyT("ins.otherHolderHint"), other_, [self](bool on) {
                                    if (self) self->edit([&] { self->other_ = on; });
                                }));
    if (other_) {
        auto* holder =
            policyEntry(QStringLiteral("policyHolder"), holder_, 150, false, [self](const QString& t) {
                if (self) self->holder_ = t;
            });
        auto* relation =
            policyEntry(QStringLiteral("policyRelation"), relation_, 50, false, [self](const QString& t) {
                if (self) self->relation_ = t;
            });
        col->addWidget(policyPair(new Labeled(policyT("ins.holder"), holder),
                                  new Labeled(policyT("ins.relation"), relation)));
    }

    // Offered for existing policies only; a new one is always saved active. Unlike the other
    // entries, this switch writes directly into c_ rather than into a member that save() copies.
    if (!isNew_)
        col->addWidget(policySwitch(QStringLiteral("policyActive"), policyT("ins.active"),
                                    policyT("ins.activeHint"), c_.active, [self](bool on) {
                                        if (self) self->edit([&] { self->c_.active = on; });
                                    }));

    auto* saveBtn = new Btn(policyT("ins.save"));
    saveBtn->setObjectName(QStringLiteral("policySave"));
    saveBtn->setIcon(glyph::kTick);
    saveBtn->setHeight(48);
    saveBtn->setFullWidth(true);
    saveBtn->setFill(ins_wording::blue());
    saveBtn->setOnPressed([self] {
        if (self) Uncaught::spawn(self->save());
    });
    col->addWidget(saveBtn);
    if (!isNew_) {
        auto* removeBtn = new Btn(policyT("ins.remove"), BtnKind::danger);
        removeBtn->setObjectName(QStringLiteral("policyRemove"));
        removeBtn->setFullWidth(true);
        removeBtn->setOnPressed([self] {
            if (self) Uncaught::spawn(self->remove());
        });
        col->addWidget(removeBtn);
    }
    return body;
}

// Checks company, card number and own share in that order and reports only the first problem. c_
// receives the entries after all checks pass, so a refusal leaves the sheet open with everything
// as typed.
QCoro::Task<> PolicySheet::save() {
    QPointer<PolicySheet> self(this);
    const QString title = policyT("ins.policy");
    std::optional<QString> refusal;
    std::optional<double> pct;
    if (comp_ < 0 || comp_ >= comps_.size()) {
        refusal = policyT("ins.needCompany");
    } else if (member_.trimmed().isEmpty()) {
        refusal = policyT("ins.needCard");
    } else if (ownShare_) {
        pct = AmountText::read(pct_);
        // Both ends are allowed: 0 and 100 pass, while 100.5 or text that does not read as a
        // number is refused.
        if (!pct || *pct < 0 || *pct > 100) refusal = policyT("ins.badShare");
    }
    if (refusal) {
        auto told = dialogs::alert(this, title, *refusal);
        co_await told;
        co_return;
    }
    if (!self) co_return;
    c_.compId = comps_[comp_].id;
    c_.memberNo = member_.trimmed();
    c_.plan = plan_.trimmed();
    // Rounds to two decimals: 33.333 becomes 3333.3, then 3333, then 33.33. pct is set whenever
    // ownShare_ is on, because the check above refused otherwise. No value means the company's own
    // share applies.
    c_.sharePct = ownShare_ ? std::optional<double>(std::round(*pct * 100) / 100) : std::nullopt;
    // The end is stored as midnight at the start of the chosen day, so code that compares it
    // should go by the date, not the time.
    c_.validTo = ends_ ? std::optional<QDateTime>(QDateTime(to_, QTime(0, 0))) : std::nullopt;
    // The switch decides, not the text: a name typed before switching it off is dropped here.
    c_.holder = other_ ? holder_.trimmed() : QString();
    c_.relation = other_ ? relation_.trimmed() : QString();
    onDone_({c_, false});
}

QCoro::Task<> PolicySheet::remove() {
    QPointer<PolicySheet> self(this);
    const QString title = policyT("ins.remove");
    dialogs::ConfirmOptions o;
    o.yes = title;
    auto asking = dialogs::confirm(this, title, policyT("ins.removeAsk"), o);
    const bool yes = co_await asking;
    // The sheet may have closed while the question was open, so self is checked before the
    // callback is used.
    if (yes && self) onDone_({std::nullopt, true});
}

QCoro::Task<std::optional<PolicyEdit>> editPolicy(QWidget* context, std::optional<InsCover> cover) {
    auto* sheet = new BottomSheet(context, QStringLiteral("policySheet"), [] { return C::coat(); });
    // Shared by the callback and this coroutine, so the result does not depend on the sheet still
    // existing when it is read.
    auto outcome = std::make_shared<std::optional<PolicyEdit>>();
    sheet->setContent(new PolicySheet(std::move(cover), [sheet, outcome](PolicyEdit edit) {
        *outcome = std::move(edit);
        // The outcome must be stored before accept(), because accepting is what ends the wait
        // below.
        sheet->accept();
    }));
    auto closing = dialog_wait::openAndWait(sheet);
    const int code = co_await closing;
    // Dismissing the sheet gives another code, so the caller gets none and leaves its list alone.
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return *outcome;
}
