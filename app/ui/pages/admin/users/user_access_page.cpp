/*
 * Shows one user's role, departments and rights as a form, keeps the edits in members and sends
 * them in one request. The constructor fills those members from the user's record, and redraw()
 * builds the widgets from them, so a handler changes a member first and rebuilds the body only
 * when something else on the page has to change. access_rights supplies the starting bits and
 * limits what save() sends. save() is a coroutine that sets busy_ while it works and checks after
 * its waits that the page still exists.
 */
#include "ui/pages/admin/users/user_access_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/rules/user_names.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "session/sign_in.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/admin/admin_gate.h"
#include "ui/pages/admin/users/access_rights.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

using namespace access_rights;

// One row of the rights card. title and hint are translation keys, looked up each time the card is
// built, so a language change reaches them; key names the switch for switchTile().
struct RightSwitch {
    long long bit;
    const char* title;
    const char* hint;
    const char* key;
};

// The order here is the order on screen. rightsCard() leaves out rows that do not apply to the
// user or the clinic.
const RightSwitch kSwitches[] = {
    {kBook, "acc.rBook", "acc.rBookHint", "accBook"},
    {kCards, "acc.rCards", "acc.rCardsHint", "accCards"},
    {kBill, "acc.rBill", "acc.rBillHint", "accBill"},
    {kStats, "acc.rStats", "acc.rStatsHint", "accStats"},
    {kClaims, "acc.rClaims", "acc.rClaimsHint", "accClaims"},
    {kManage, "acc.rManage", "acc.rManageHint", "accManage"},
};

QWidget* accessCard(QWidget* content) {
    return new CoatCard(content);
}

// The radio tile of one role.
QRadioButton* roleTile(QVBoxLayout* col, const QString& title, const QString& hint, const QString& key,
                       bool checked, bool enabled) {
    // The title arrives already translated, while the hint is still a key and goes to HintText as
    // it is.
    auto* radio = new QRadioButton(title);
    radio->setObjectName(key);
    radio->setChecked(checked);
    radio->setEnabled(enabled);
    col->addWidget(radio);
    auto* h = new HintText(hint, [] { return T::reg(12, C::muted()); });
    h->setContentsMargins(24, 0, 0, 4);
    col->addWidget(h);
    return radio;
}

}  // namespace

UserAccessPage::UserAccessPage(Js user, QWidget* parent) : PageFrame(parent), user_(std::move(user)) {
    setObjectName(QStringLiteral("userAccessPage"));
    // Read without regard to isDoctor, so a doctor whose record says "staff" has staff_ set. Code
    // that depends on the role therefore also asks doctor().
    staff_ = user_.s(QStringLiteral("role")) == QLatin1String("staff");
    for (const OJson& d : user_[QStringLiteral("depts")]) depts_.insert(Js::textOf(d));
    custom_ = user_.b(QStringLiteral("rightsCustom"));
    // With -1 recorded and nothing set by hand, a reception user starts at 15; with -1 set by hand
    // the start is 31, all but claims. A recorded value of 0 or more is taken unchanged.
    rights_ = startRights(user_.i(QStringLiteral("rights")), custom_, doctor(), staff_);
    // Kept apart from rights_ because sent() needs the administration bit as it was before any
    // edit.
    startRights_ = rights_;
    const auto refused = admin_gate::refusal(AdminNeed::activeAdmin);
    closed_ = refused.has_value();
    // A refused page gets the panel in place of the form. The members above are already filled, so
    // rights(), custom() and staff() still answer from the record.
    if (closed_) {
        setHeader(new ClinicHeader(L::t(QStringLiteral("acc.title"))));
        setBody(admin_gate::closedPanel(L::t(QStringLiteral("acc.title")), *refused));
        return;
    }
    setHeader(new ClinicHeader(L::t(QStringLiteral("acc.title")), user_.s(QStringLiteral("displayName"))));
    redraw();
}

void UserAccessPage::changeEvent(QEvent* e) {
    // The texts are translated when the widgets are built, so a new language means building them
    // again. A closed page is skipped, otherwise redraw() would replace the refusal panel with the
    // form.
    if (e->type() == QEvent::LanguageChange && !closed_) {
        setHeader(
            new ClinicHeader(L::t(QStringLiteral("acc.title")), user_.s(QStringLiteral("displayName"))));
        redraw();
    }
    PageFrame::changeEvent(e);
}

// The controls take their enabled state when they are built, so changing the flag alone would not
// lock or unlock them.
void UserAccessPage::setBusy(bool on) {
    busy_ = on;
    redraw();
}

// Builds a whole new body from the members and keeps no pointer to its widgets. Anything that must
// survive a redraw has to be in a member before this runs.
void UserAccessPage::redraw() {
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col, 12);
    col->addWidget(userCard());
    col->addWidget(deptsCard());
    // The main user has no rights card: sent() answers "-1" for that user whatever rights_ holds.
    if (!mainUser()) col->addWidget(rightsCard());
    col->addSpacing(4);
    auto* save = new Btn(L::t(QStringLiteral("med.save")), BtnKind::primary);
    save->setObjectName(QStringLiteral("accSave"));
    save->setFullWidth(true);
    // The handlers hold a guarded pointer, which turns null when the page is destroyed, instead of
    // a bare this.
    QPointer<UserAccessPage> self(this);
    if (!busy_)
        save->setOnPressed([self] {
            if (self) Uncaught::spawn(self->save());
        });
    col->addWidget(save);
    if (busy_) col->addWidget(page_parts::busyBar(QStringLiteral("accBusy")));
    col->addStretch();
    setBody(area);
}

// Only a user who is neither the main user nor a doctor gets the role tiles; the other two get a
// note, so setRole() is not reachable from their page.
QWidget* UserAccessPage::userCard() {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(page_parts::ink(user_.s(QStringLiteral("displayName")), 16, 600));
    col->addWidget(page_parts::muted(UserNames::isolate(user_.s(QStringLiteral("userName"))), 12.5));
    col->addSpacing(10);
    if (mainUser()) {
        col->addWidget(page_parts::muted(L::t(QStringLiteral("acc.mainNote")), 12.5));
    } else if (doctor()) {
        col->addWidget(
            new HintText(QStringLiteral("acc.doctorNote"), [] { return T::reg(12.5, C::muted()); }));
    } else {
        col->addWidget(page_parts::ink(L::t(QStringLiteral("acc.role")), 14, 600));
        // Owned by the card's inner widget, so it goes away together with the tiles it groups.
        auto* group = new QButtonGroup(inner);
        QRadioButton* reception =
            roleTile(col, L::t(QStringLiteral("acc.reception")), QStringLiteral("acc.receptionHint"),
                     QStringLiteral("accReception"), !staff_, !busy_);
        QRadioButton* staff =
            roleTile(col, L::t(QStringLiteral("acc.staff")), QStringLiteral("acc.staffHint"),
                     QStringLiteral("accStaff"), staff_, !busy_);
        group->addButton(reception);
        group->addButton(staff);
        QPointer<UserAccessPage> self(this);
        // Redrawn after the click has finished, so the tile is not deleted under its own signal.
        connect(reception, &QRadioButton::clicked, this, [self] {
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) self->setRole(false);
                },
                Qt::QueuedConnection);
        });
        connect(staff, &QRadioButton::clicked, this, [self] {
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) self->setRole(true);
                },
                Qt::QueuedConnection);
        });
    }
    return accessCard(inner);
}

// Lists the clinic's departments from the session, ticking those in depts_. A tick changes only
// depts_ and needs no redraw, since the box already shows its new state.
QWidget* UserAccessPage::deptsCard() {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(page_parts::ink(L::t(QStringLiteral("acc.depts")), 14, 600));
    col->addWidget(page_parts::muted(
        L::t(staff_ && !doctor() ? QStringLiteral("acc.deptsStaffHint") : QStringLiteral("acc.deptsHint")),
        12.5));
    const QList<MedDeptItem>& depts = AppSession::med().depts;
    if (depts.isEmpty()) {
        col->addSpacing(8);
        col->addWidget(new HintText(QStringLiteral("acc.noDepts"), [] { return T::reg(12.5, C::muted()); }));
    }
    QPointer<UserAccessPage> self(this);
    for (const MedDeptItem& d : depts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("accDept-") + d.name);
        // Set before the toggled handler is connected, so filling in the form does not count as an
        // edit.
        box->setChecked(depts_.contains(d.id));
        box->setEnabled(!busy_);
        box->setAccessibleName(d.name);
        // Copied for the handler, because d refers to an element of the session's list and the
        // handler runs long after this loop.
        const QString id = d.id;
        connect(box, &QCheckBox::toggled, this, [self, id](bool on) {
            if (!self) return;
            if (on)
                self->depts_.insert(id);
            else
                self->depts_.remove(id);
        });
        row->addWidget(box);
        row->addWidget(new InitialsAvatar(d.name, d.id, 30));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(page_parts::ink(d.name, 14));
        texts->addWidget(page_parts::muted(
            L::t(d.kind == 1 ? QStringLiteral("dept.kindServiceShort") : QStringLiteral("dept.kindClinical")),
            12));
        row->addLayout(texts, 1);
        col->addLayout(row);
    }
    return accessCard(inner);
}

// Shows rights_ as switches. A right whose row is skipped keeps its bit, since each switch changes
// only its own: with 47 recorded and claims hidden, turning statistics off gives 39 and the claims
// bit (32) stays.
QWidget* UserAccessPage::rightsCard() {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(page_parts::ink(L::t(QStringLiteral("acc.rights")), 14, 600), 1);
    QPointer<UserAccessPage> self(this);
    if (custom_) {
        auto* reset = new Btn(L::t(QStringLiteral("acc.defaults")), BtnKind::plain);
        reset->setObjectName(QStringLiteral("accDefaults"));
        reset->setTextColor(C::accent());
        if (!busy_)
            reset->setOnPressed([self] {
                if (self) self->roleDefaults();
            });
        head->addWidget(reset);
    }
    col->addLayout(head);
    const MedEssentials& med = AppSession::med();
    const bool signedInMain = med.isMain;
    for (const RightSwitch& s : kSwitches) {
        // A doctor's defaults already include this bit, and it is not offered as a choice.
        if (s.bit == kCards && doctor()) continue;
        if (s.bit == kClaims && !med.insuranceApplies(AppSession::demo())) continue;
        // Only a signed-in main user can move this switch, the same rule sent() applies to the
        // outgoing bits.
        const bool manage = s.bit == kManage;
        const QString hint = manage && !signedInMain ? L::t(QStringLiteral("acc.rManageMainOnly"))
                                                     : L::t(QString::fromLatin1(s.hint));
        const long long bit = s.bit;
        col->addWidget(page_parts::switchTile(L::t(QString::fromLatin1(s.title)), hint,
                                              (rights_ & bit) == bit, !busy_ && (!manage || signedInMain),
                                              QString::fromLatin1(s.key), [self, bit](bool on) {
                                                  if (self) self->toggle(bit, on);
                                              }));
    }
    return accessCard(inner);
}

void UserAccessPage::toggle(long long bit, bool on) {
    // Sets or clears one bit: 15 with kBill (4) switched off becomes 11, and switched on again 15.
    rights_ = on ? (rights_ | bit) : (rights_ & ~bit);
    const bool wasCustom = custom_;
    // Set before the queued redraw, which reads it to decide whether the defaults button is shown.
    // From here on setRole() leaves the rights alone.
    custom_ = true;
    // Only the "Role defaults" button appears; the switches are already as they should be.
    if (!wasCustom)
        QMetaObject::invokeMethod(
            this, [this] { redraw(); }, Qt::QueuedConnection);
}

void UserAccessPage::setRole(bool staff) {
    // The tile's click arrives through the event queue, so a save may have started in between; the
    // role must not change under it.
    if (busy_) return;
    staff_ = staff;
    // Rights set by hand survive a change of role. Otherwise they follow the new role and only the
    // administration bit carries over: 31 at reception becomes 16 for department staff.
    if (!custom_) rights_ = defaults(doctor(), staff) | (rights_ & kManage);
    redraw();
}

// Drops the hand-made choice, claims included, but keeps the administration bit: 49 (claims,
// administration, booking) becomes 31 for reception. custom_ is not part of the request; it only
// steers this page.
void UserAccessPage::roleDefaults() {
    custom_ = false;
    rights_ = defaults(doctor(), staff_ && !doctor()) | (rights_ & kManage);
    redraw();
}

QCoro::Task<> UserAccessPage::save() {
    if (busy_) co_return;
    const QString title = L::t(QStringLiteral("acc.title"));
    QPointer<UserAccessPage> self(this);
    // Department staff must have a department. This is checked before the page goes busy, so the
    // form stays editable behind the message.
    if (!mainUser() && !doctor() && staff_ && depts_.isEmpty()) {
        auto telling = dialogs::alert(this, title, L::t(QStringLiteral("acc.staffNeedsDept")));
        co_await telling;
        co_return;
    }
    setBusy(true);
    // The main user and doctors have no role tiles, so their role goes back as the record had it.
    const bool staffRole =
        (mainUser() || doctor()) ? user_.s(QStringLiteral("role")) == QLatin1String("staff") : staff_;
    // Walking the clinic's list gives the ids a stable order, which a QSet does not, and leaves
    // out ids the clinic no longer lists.
    QStringList depts;
    for (const MedDeptItem& d : AppSession::med().depts)
        if (depts_.contains(d.id)) depts << d.id;
    // For a signed-in user who is not the main one, the administration bit comes from
    // startRights_: starting at 15, even 31 would go out as 15.
    const QString rights = sent(mainUser(), rights_, startRights_, AppSession::med().isMain);
    // A coroutine cannot co_await inside a catch handler, so the exception is stored and its
    // message shown after the block.
    std::exception_ptr failure;
    Js reply;
    bool ok = false;
    try {
        auto sending =
            ApiClient::userAccess(user_.s(QStringLiteral("userName")), user_.i(QStringLiteral("uid")),
                                  staffRole ? 2 : 1, depts, rights.toLongLong());
        reply = co_await sending;
        ok = request_outcome::accepted(reply);
        if (ok) {
            auto reloading = SignIn::loadEssentials();
            co_await reloading;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have been closed during the request. No member may be touched before this
    // check.
    if (!self) co_return;
    if (failure) {
        // Unlocked before the message, so the form is usable again with the edits still in the
        // members.
        setBusy(false);
        auto telling =
            dialogs::alert(this, title, request_outcome::failureText(failure, QStringLiteral("med.needNet")));
        co_await telling;
        co_return;
    }
    if (!ok) {
        setBusy(false);
        auto telling =
            dialogs::alert(this, title, request_outcome::refusalText(reply, QStringLiteral("error")));
        co_await telling;
        co_return;
    }
    // busy_ is still set while this message is open, so the form stays locked and another save()
    // returns at once.
    auto telling =
        dialogs::alert(this, title, request_outcome::refusalText(reply, QStringLiteral("acc.saved")));
    co_await telling;
    if (!self) co_return;
    busy_ = false;
    // Pops only if this page is still on top, so a page opened over it meanwhile is not closed by
    // mistake. A parent that is not a Nav gives null and nothing is popped.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
}
