/*
 * Draws a patient's policies as one card per entry of a list the host owns, and writes edits
 * straight back into that list. Each draw works out a policy's state afresh from the cover,
 * today's date and the session's companies. A tap on a card or on the add button starts the edit
 * sheet as a coroutine. Its result changes the list, renumbers it, redraws every row and then
 * tells the host, in that order. Rows know their policy only by index, so a host that changes the
 * list itself must call refresh() afterwards.
 */
#include "ui/billing/policy_list.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "ui/billing/ins_mark.h"
#include "ui/billing/ins_wording.h"
#include "ui/billing/policy_sheet.h"
#include "ui/parts/back_icon.h"

namespace {

enum class PolicyState { stopped, ended, compStopped, valid };

// The first match wins, so a policy that is both switched off and past its end date reads as
// stopped, not ended. The company is looked at last, and a company fault shows only on a policy
// that is otherwise in force.
PolicyState policyStateOf(const InsCover& cover) {
    if (!cover.active) return PolicyState::stopped;
    if (cover.expired()) return PolicyState::ended;
    if (!ins_wording::activeCompany(cover.compId)) return PolicyState::compStopped;
    return PolicyState::valid;
}

// Stopped and ended share the critical colour, while a stopped company gets the milder high one.
// The valid pill takes no key when it is made, so its object name is set afterwards.
Pill* policyPill(const InsCover& cover, const QString& key) {
    const QString text = PolicyList::stateText(cover);
    switch (policyStateOf(cover)) {
        case PolicyState::stopped:
        case PolicyState::ended:
            return dash::critPill(text, std::nullopt, key);
        case PolicyState::compStopped:
            return dash::highPill(text, std::nullopt, key);
        case PolicyState::valid:
            break;
    }
    auto* pill = dash::okPill(text);
    pill->setObjectName(key);
    return pill;
}

// Decides whether the add button gets a handler: a new policy can only be given an active company.
bool policyAnyActiveCompany() {
    for (const InsCompany& c : AppSession::med().insCompanies)
        if (c.active) return true;
    return false;
}

}  // namespace

PolicyList::PolicyList(QList<InsCover>* covers, std::function<void()> onChanged, bool editable,
                       QWidget* parent)
    : QWidget(parent), covers_(covers), onChanged_(std::move(onChanged)), editable_(editable) {
    setObjectName(QStringLiteral("policyList"));
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(8);
    refresh();
}

QString PolicyList::stateText(const InsCover& cover) {
    switch (policyStateOf(cover)) {
        case PolicyState::stopped:
            return L::t(QStringLiteral("ins.stopped"));
        case PolicyState::ended:
            // Reads validTo without a check, so it depends on expired() being true only for a
            // cover that has an end date.
            return L::f(QStringLiteral("ins.ended"), {format::ltrRun(format::ymd(cover.validTo->date()))});
        case PolicyState::compStopped:
            return L::t(QStringLiteral("ins.compStopped"));
        case PolicyState::valid:
            break;
    }
    return L::t(QStringLiteral("ins.valid"));
}

bool PolicyList::usableToday(const InsCover& cover) {
    // Wraps the one cover in a list so that the answer comes from the same filter that picks
    // usable policies out of a whole list.
    return !ins_wording::usable(QList<InsCover>{cover}, format::today().date()).isEmpty();
}

void PolicyList::refresh() {
    // takeAt() hands over only the layout item, so the widget needs its own removal. It is hidden
    // at once, because deleteLater() leaves it alive until the event loop runs and it would
    // otherwise show beside the new rows.
    while (QLayoutItem* item = box_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto* hint = new KitText(L::t(QStringLiteral("ins.cardHint")), [] { return T::reg(12.5, C::muted()); });
    hint->setWrap(true);
    box_->addWidget(hint);
    for (int i = 0; i < covers_->size(); ++i) box_->addWidget(row(i));
    if (!editable_) return;
    const bool canAdd = policyAnyActiveCompany();
    auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("ins.add")), BtnKind::ghost);
    add->setObjectName(QStringLiteral("policyAdd"));
    // Without an active company the button stays visible but gets no handler, and a line below it
    // gives the reason.
    if (canAdd) {
        QPointer<PolicyList> self(this);
        add->setOnPressed([self] {
            if (self) Uncaught::spawn(self->editAt(std::nullopt));
        });
    }
    box_->addWidget(add, 0, Qt::AlignLeading);
    if (!canAdd) {
        auto* none =
            new KitText(L::t(QStringLiteral("ins.noCompanies")), [] { return T::reg(12.5, C::muted()); });
        none->setObjectName(QStringLiteral("policyNoCompanies"));
        none->setWrap(true);
        box_->addWidget(none);
    }
}

QWidget* PolicyList::row(int index) {
    // The reference holds only while the row is being built. The tap handler keeps the index
    // instead, since the list may be changed before the tap.
    const InsCover& cover = covers_->at(index);
    const auto company = AppSession::med().company(cover.compId);
    const bool usable = usableToday(cover);
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* mark = new InsMark(false, content);
    // The fade, the grey name and the card's tint follow usableToday(), while the pill follows
    // policyStateOf(). A change to what counts as valid has to reach both, or a row will
    // contradict itself.
    if (!usable) {
        auto* faded = new QGraphicsOpacityEffect(mark);
        faded->setOpacity(0.55);
        mark->setGraphicsEffect(faded);
    }
    line->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A company the session does not know is shown as a dash, so the policy still gets its row.
    auto* name = new KitText(company ? ins_wording::companyLabel(*company) : QStringLiteral("—"),
                             [usable] { return T::bold(14, usable ? C::ink() : C::muted()); });
    name->setObjectName(QStringLiteral("policyCompany-%1").arg(index));
    texts->addWidget(name);
    if (const QString coverLine = ins_wording::insCoverLine(cover); !coverLine.isEmpty())
        texts->addWidget(new KitText(coverLine, [] { return T::reg(12.5, C::muted()); }));
    QStringList shares{L::f(QStringLiteral("ins.share"), {ins_wording::insShareText(cover, company)})};
    if (!cover.holder.isEmpty())
        shares << L::f(QStringLiteral("ins.holderOf"), {format::joinDot({cover.holder, cover.relation})});
    auto* shareLine = new KitText(format::joinDot(shares), [] { return T::reg(12.5, C::muted()); });
    shareLine->setObjectName(QStringLiteral("policyShare-%1").arg(index));
    shareLine->setWrap(true);
    texts->addWidget(shareLine);
    line->addLayout(texts, 1);
    line->addWidget(policyPill(cover, QStringLiteral("policyState-%1").arg(index)), 0, Qt::AlignTop);
    if (editable_)
        line->addWidget(new GlyphBox(endChevron(), 20, [] { return C::muted(); }), 0, Qt::AlignVCenter);

    CoatCardOptions o;
    o.radius = 10;
    o.shadow = false;
    o.padding = QMargins(12, 12, 12, 12);
    if (usable) {
        o.fill = C::mean(0xFFF3F8FD);
        o.border = C::mean(0xFFD5E4F3);
    }
    std::function<void()> onTap;
    if (editable_) {
        QPointer<PolicyList> self(this);
        onTap = [self, index] {
            if (self) Uncaught::spawn(self->editAt(index));
        };
    }
    auto* card = new CoatCard(content, o, onTap);
    card->setObjectName(QStringLiteral("policy-%1").arg(index));
    return card;
}

QCoro::Task<> PolicyList::editAt(std::optional<int> index) {
    QPointer<PolicyList> self(this);
    std::optional<InsCover> current;
    // The sheet works on a copy, so the host's list stays as it was while the sheet is open.
    if (index) current = covers_->at(*index);
    auto editing = editPolicy(this, current);
    const std::optional<PolicyEdit> result = co_await editing;
    // The list may be destroyed while the sheet is open, so self is checked before any member is
    // touched. A dismissed sheet ends here too, without a redraw or a call to the host.
    if (!self || !result) co_return;
    if (result->removed) {
        // The index is checked again because the host may have shortened the list during the wait.
        // An edited policy whose place is gone is appended.
        if (index && *index < covers_->size()) covers_->removeAt(*index);
    } else if (index && *index < covers_->size()) {
        (*covers_)[*index] = *result->cover;
    } else {
        covers_->append(*result->cover);
    }
    // Keeps sort equal to the position. Removing the middle of 0, 1, 2 leaves 0, 2, which becomes
    // 0, 1; a new policy arrives with 0 and gets the last number.
    for (int i = 0; i < covers_->size(); ++i) (*covers_)[i].sort = i;
    refresh();
    if (onChanged_) onChanged_();
}
