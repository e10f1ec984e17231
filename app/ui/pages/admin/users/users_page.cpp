/*
 * Shows the user accounts and sends changes to them, rebuilding the header and body from the
 * page's fields whenever its state changes. A tap on a card goes through openActions() and act()
 * to the method for that action, which asks what it needs and hands a job to run(). That method
 * sends the request, tells the outcome and calls load() after a success, so the list is not edited
 * by hand. busy_ is shared by load() and run(): it holds back changes and decides which handlers
 * the rebuilt widgets receive. Methods that touch the page after a wait first check a QPointer to
 * it, because the page may have been closed meanwhile.
 */
#include "ui/pages/admin/users/users_page.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/rules/account_password.h"
#include "core/rules/user_names.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "session/sign_in.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/kit_dialog.h"
#include "ui/pages/admin/admin_gate.h"
#include "ui/pages/admin/users/user_access_page.h"
#include "ui/pages/admin/users/user_sheets.h"
#include "ui/parts/back_icon.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"
#include "ui/pics/pic_avatar.h"
#include "ui/pics/pic_edit_badge.h"
#include "ui/pics/pic_editor.h"

using user_record::Filter;

namespace {

constexpr int kAddGlyph = 59376;      // "person_add"
constexpr int kRefreshGlyph = 58837;  // "refresh"
constexpr int kRestoreGlyph = 59619;  // "restore"
constexpr int kErrorGlyph = 57344;    // "error"

bool deletedUser(const Js& u) {
    return u.b(QStringLiteral("deleted"));
}

// The uid in plain digits, used to tell the element names of rows apart: uid 42 gives
// "userRow-42".
QString uidText(const Js& u) {
    return QString::number(u.i(QStringLiteral("uid")));
}

// The widget takes ownership of the effect. When the condition is false no effect is created at
// all, so ordinary cards are painted directly.
void dimWhen(QWidget* w, bool on) {
    if (!on) return;
    auto* dim = new QGraphicsOpacityEffect(w);
    dim->setOpacity(0.72);
    w->setGraphicsEffect(dim);
}

Field* addField(const QString& key, const QString& text, FieldOptions o) {
    auto* f = new Field(text, o);
    f->setObjectName(key);
    return f;
}

}  // namespace

// The right to manage users is checked once, here, and the answer is kept in closed_ for the
// page's whole life.
UsersPage::UsersPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("usersPage"));
    const auto refused = admin_gate::refusal(AdminNeed::activeAdmin);
    closed_ = refused.has_value();
    if (closed_) {
        setHeader(new ClinicHeader(L::t(QStringLiteral("users.title"))));
        setBody(admin_gate::closedPanel(L::t(QStringLiteral("users.title")), *refused));
        // Leaving here means no request is made. changeEvent() also skips redraw() for a closed
        // page, which would otherwise put the list in place of this panel.
        return;
    }
    // Nothing is loaded yet, so this draws an empty page. The task then starts at once and redraws
    // with the busy bar before its first wait.
    redraw();
    Uncaught::spawn(load());
}

// Translated texts are fixed when the widgets are built, so a language change rebuilds them. The
// base class gets the event in either case.
void UsersPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange && !closed_) redraw();
    PageFrame::changeEvent(e);
}

// The flag is set before the redraw because the builders read it: while it is on, some buttons are
// made without a handler. Other fields that the drawing depends on must be up to date before this
// call.
void UsersPage::setBusy(bool on) {
    busy_ = on;
    redraw();
}

// The subtitle counts users who are not deleted, and names the stopped ones if there are some.
// With five users, one deleted and one stopped, live is 4 and stopped is 1. Before the first list
// arrives it is a general text.
QWidget* UsersPage::header() {
    QString sub = L::t(QStringLiteral("users.sub"));
    if (users_) {
        int live = 0, stopped = 0;
        for (const Js& u : *users_) {
            // Skipped before both counters, so a deleted user who is also stopped is not counted
            // as stopped.
            if (deletedUser(u)) continue;
            ++live;
            if (user_record::stopped(u)) ++stopped;
        }
        const QString counted = L::n(QStringLiteral("users.n"), live, live);
        sub = stopped ? L::f(QStringLiteral("users.count"), {counted, stopped}) : counted;
    }
    QList<QWidget*> actions;
    // Adding is not offered while an error is shown in place of the list.
    if (!error_) {
        QPointer<UsersPage> self(this);
        auto* adding = new RoundBtn(kAddGlyph, {}, 38, 20);
        adding->setObjectName(QStringLiteral("usersAddOpen"));
        adding->setTip(L::t(QStringLiteral("users.add")));
        // During a request the button keeps its place but does nothing when tapped.
        if (!busy_)
            adding->setOnTap([self] {
                if (self) Uncaught::spawn(self->openAdd());
            });
        actions << adding;
    }
    QPointer<UsersPage> self(this);
    // Refresh is present in the error state too, where it does the same as the retry button.
    auto* refresh = new RoundBtn(kRefreshGlyph, [self] {
        if (self) Uncaught::spawn(self->load());
    });
    refresh->setObjectName(QStringLiteral("usersRefresh"));
    actions << refresh;
    return new ClinicHeader(L::t(QStringLiteral("users.title")), sub, actions);
}

// Builds the header and body anew from the current fields. An error takes the whole body, even if
// users_ still holds the list of an earlier load.
void UsersPage::redraw() {
    setHeader(header());
    if (error_) {
        QPointer<UsersPage> self(this);
        EmptyStateOptions o;
        o.message = *error_;
        o.actionLabel = L::t(QStringLiteral("st.retry"));
        o.onAction = [self] {
            if (self) Uncaught::spawn(self->load());
        };
        auto* panel = new EmptyState(kErrorGlyph, 5, L::t(QStringLiteral("users.title")), o);
        panel->setObjectName(QStringLiteral("usersFailure"));
        setBody(panel);
        return;
    }
    setBody(listBody());
}

// Lays out the column from top to bottom: filters, matching cards, the note for an empty result,
// deleted users, busy bar. Before the first load both groups are empty and little more than the
// busy bar appears.
QWidget* UsersPage::listBody() {
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    QList<Js> live, gone;
    // Splits the list in one pass and keeps the server's order within both groups.
    if (users_)
        for (const Js& u : *users_) (deletedUser(u) ? gone : live).append(u);
    QPointer<UsersPage> self(this);
    if (users_ && !live.isEmpty()) {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("usersFilters"));
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        const std::pair<Filter, const char*> filters[] = {{Filter::all, "users.fAll"},
                                                          {Filter::doctors, "users.fDoctors"},
                                                          {Filter::reception, "users.fReception"},
                                                          {Filter::staff, "users.fStaff"},
                                                          {Filter::stopped, "users.fStopped"}};
        for (const auto& [filter, key] : filters) {
            // The staff filter has no chip when the session knows no departments.
            if (filter == Filter::staff && AppSession::med().depts.isEmpty()) continue;
            int count = 0;
            // Counted over all live users, not over those now shown, so the numbers on the chips
            // do not depend on the chosen filter.
            for (const Js& u : live) count += user_record::shownBy(u, filter) ? 1 : 0;
            const Filter chosen = filter;
            row->addWidget(page_parts::choiceChip(L::f(QString::fromLatin1(key), {count}), filter_ == filter,
                                                  QStringLiteral("usersF-%1").arg(int(filter)),
                                                  [self, chosen] {
                                                      if (!self) return;
                                                      // Changing the filter needs no request: the list
                                                      // already held is drawn again.
                                                      self->filter_ = chosen;
                                                      self->redraw();
                                                  }));
        }
        row->addStretch();
        col->addWidget(chips);
    }
    int shown = 0;
    for (const Js& u : live) {
        if (!user_record::shownBy(u, filter_)) continue;
        col->addWidget(card(u));
        ++shown;
    }
    // Said only about a loaded list with no request running. During the first load an empty column
    // does not yet mean that there are no users.
    if (users_ && shown == 0 && !busy_) {
        auto* none = page_parts::muted(L::t(QStringLiteral("users.noneHere")), 12.5);
        none->setObjectName(QStringLiteral("usersNoneHere"));
        none->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        col->addWidget(none);
    }
    // The toggle exists only if there are deleted users. Its state is kept in the page, so it
    // survives the rebuild that follows each tap or load.
    if (!gone.isEmpty()) {
        auto* toggle = new Btn(showDeleted_ ? L::t(QStringLiteral("users.hideDeleted"))
                                            : L::f(QStringLiteral("users.showDeleted"), {gone.size()}),
                               BtnKind::ghost);
        toggle->setObjectName(QStringLiteral("usersDeleted"));
        toggle->setFullWidth(true);
        toggle->setOnPressed([self] {
            if (!self) return;
            self->showDeleted_ = !self->showDeleted_;
            self->redraw();
        });
        col->addWidget(toggle);
        if (showDeleted_)
            for (const Js& u : gone) col->addWidget(deletedCard(u));
    }
    if (busy_) col->addWidget(page_parts::busyBar(QStringLiteral("usersBusy")));
    // Takes up the spare height, so a short list stays at the top.
    col->addStretch();
    return area;
}

// The handlers below hold their own copy of the user, since a later load replaces the list that
// this reference points into.
QWidget* UsersPage::card(const Js& user) {
    const bool stopped = user_record::stopped(user);
    const QString shown = user.s(QStringLiteral("displayName"));
    QPointer<UsersPage> self(this);
    // Stays empty during a request or when canPic() says no, and the badge is then given no
    // action.
    std::function<void()> editPicture;
    if (!busy_ && user_record::canPic(user))
        editPicture = [self, user] {
            if (self) Uncaught::spawn(self->editPic(user));
        };
    auto* avatar = new PicEditBadge(
        PicAvatar::user(user.s(QStringLiteral("userName")), shown, std::nullopt, stopped, {}, 46),
        std::move(editPicture), 46);
    avatar->setObjectName(QStringLiteral("userPic-") + uidText(user));
    ListRowParts parts;
    parts.avatar = avatar;
    parts.avatarAlign = Qt::AlignTop;
    parts.title = shown;
    parts.titleStyle = [stopped] { return T::bold(15, stopped ? C::muted() : C::ink()); };
    parts.titleMarks = {dash::catPill(user_record::roleLabel(user), user_record::roleColor(user))};
    // The stopped mark follows the role pill, so the role remains readable for a stopped user.
    if (stopped) parts.titleMarks.append(dash::plainPill(L::t(QStringLiteral("users.stopped"))));
    parts.markGap = 8;
    parts.subtitle = user_record::meta(user);
    parts.subtitleStyle = [] { return T::reg(12, C::muted()); };
    parts.subtitleLines = 2;
    parts.trailing = {new GlyphBox(endChevron(), 20, [] { return C::muted(); })};
    parts.spacing = 12;
    parts.lineGap = 4;
    auto* inner = new ListRow(std::move(parts));
    // The row may have no subtitle label, so the pointer is checked before it is named.
    if (KitText* meta = inner->subtitleText())
        meta->setObjectName(QStringLiteral("userMeta-") + uidText(user));
    // Here busy_ is read at the moment of the tap, not when the card is built, so a tap during a
    // request opens no sheet.
    auto* c = new CoatCard(inner, {}, [self, user] {
        if (self && !self->busy_) Uncaught::spawn(self->openActions(user));
    });
    c->setObjectName(QStringLiteral("userRow-") + uidText(user));
    dimWhen(c, stopped);
    return c;
}

// A deleted user's card has no tap action of its own: restoring is the one thing it offers. The
// avatar is drawn as for a stopped user.
QWidget* UsersPage::deletedCard(const Js& user) {
    const QString shown = user.s(QStringLiteral("displayName"));
    auto* avatar = PicAvatar::user(user.s(QStringLiteral("userName")), shown, std::nullopt, true);
    auto* restore = new Btn(L::t(QStringLiteral("users.restore")), BtnKind::ghost);
    restore->setObjectName(QStringLiteral("userRestore-") + uidText(user));
    restore->setIcon(kRestoreGlyph);
    restore->setHeight(34);
    restore->setFontSize(12);
    // The request needs just the uid, so the handler does not keep the whole record.
    const long long uid = user.i(QStringLiteral("uid"));
    QPointer<UsersPage> self(this);
    if (!busy_)
        restore->setOnPressed([self, uid] {
            // run() asks for the list again after a success, which is how the card leaves this
            // group.
            if (self) Uncaught::spawn(self->run([uid] { return ApiClient::userRestore(uid); }));
        });
    ListRowParts parts;
    parts.avatar = avatar;
    parts.title = shown;
    parts.titleStyle = [] { return T::semi(14, C::muted()); };
    parts.subtitle = UserNames::isolate(user.s(QStringLiteral("userName"))) + QStringLiteral("  ·  ") +
                     L::t(QStringLiteral("users.deleted"));
    parts.subtitleStyle = [] { return T::reg(12, C::muted()); };
    parts.trailing = {restore};
    parts.spacing = 12;
    parts.lineGap = 3;
    auto* inner = new ListRow(std::move(parts));
    CoatCardOptions o;
    o.fill = C::coatShade();
    o.shadow = false;
    auto* c = new CoatCard(inner, o);
    c->setObjectName(QStringLiteral("userDeleted-") + uidText(user));
    return c;
}

// Ends in one of three ways. An accepted reply replaces the list and clears the error; a refused
// one empties the list and sets the refusal text; an exception sets the error and leaves the list
// alone.
QCoro::Task<> UsersPage::load() {
    QPointer<UsersPage> self(this);
    setBusy(true);
    std::exception_ptr failure;
    std::optional<Js> reply;
    try {
        auto asking = ApiClient::users();
        reply = co_await asking;
    } catch (...) {
        // The exception is only stored here, because the page must be known to exist before its
        // fields are written.
        failure = std::current_exception();
    }
    // Nothing of the page may be touched before this check: it can be closed while the request is
    // under way.
    if (!self) co_return;
    if (reply) {
        const bool ok = request_outcome::accepted(*reply);
        users_ = ok ? reply->list(QStringLiteral("users")) : QList<Js>();
        error_ = ok ? std::nullopt
                    : std::optional<QString>(request_outcome::refusalText(*reply, QStringLiteral("error")));
    } else {
        // users_ is left untouched, so the earlier rows are still held when a later attempt is
        // made.
        error_ = request_outcome::failureText(failure, QStringLiteral("med.needNet"));
    }
    // Comes last, so its redraw already sees the new list and error.
    setBusy(false);
}

// Falls back to the page if the given window was never set or has been destroyed since.
QCoro::Task<> UsersPage::alert(QString message, QPointer<QWidget> over) {
    auto telling = dialogs::alert(over ? over.data() : this, L::t(QStringLiteral("users.title")), message);
    co_await telling;
}

// Takes a function and not a task, because a QCoro task starts as soon as it is created. This way
// a change that is turned away sends nothing.
QCoro::Task<> UsersPage::run(Job job, QPointer<QWidget> over) {
    // One request at a time: a change pressed while another runs is ignored.
    if (busy_) co_return;
    QPointer<UsersPage> self(this);
    setBusy(true);
    std::exception_ptr failure;
    Js reply;
    try {
        // The job is a parameter and so lives as long as this coroutine. Jobs that are coroutine
        // lambdas rely on that, as their captures stay inside the function object.
        auto asking = job();
        reply = co_await asking;
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the failure is kept and told
        // further down.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Cleared before any message opens, so the page is not left busy while the user reads it.
    // load() sets the flag again for itself.
    setBusy(false);
    // Without an exception this is the server's own message, or an empty text if it sent none.
    const QString message = failure ? request_outcome::failureText(failure, QStringLiteral("med.needNet"))
                                    : reply.message().value_or(QString());
    // A success is told only when the server had something to say, and the reload waits until that
    // message is closed.
    if (!failure && request_outcome::accepted(reply)) {
        if (!message.isEmpty()) {
            auto telling = alert(message, over);
            co_await telling;
            // The page may also have gone while the message was open.
            if (!self) co_return;
        }
        auto reloading = load();
        co_await reloading;
        co_return;
    }
    // A refusal without a text gets the general error message. The list is not reloaded, as no
    // accepted change calls for it.
    auto telling = alert(message.isEmpty() ? L::t(QStringLiteral("error")) : message, over);
    co_await telling;
}

// The user is held by value through the whole chain, so a reload while the sheet is open cannot
// pull the record away.
QCoro::Task<> UsersPage::openActions(Js user) {
    QPointer<UsersPage> self(this);
    // Whether the picture may be changed is passed in, since the set of rows depends on it.
    auto choosing = user_sheets::actions(this, user, user_record::actions(user, user_record::canPic(user)));
    const auto chosen = co_await choosing;
    if (!self || !chosen) co_return;
    QCoro::Task<> acting = act(*chosen, std::move(user));
    co_await acting;
}

QCoro::Task<> UsersPage::act(user_record::Action action, Js user) {
    using user_record::Action;
    switch (action) {
        case Action::access:
            return access(std::move(user));
        case Action::edit:
            return edit(std::move(user));
        case Action::editDept:
            return editDept(std::move(user));
        case Action::password:
            return newPassword(std::move(user));
        case Action::remove:
            return remove(std::move(user));
        case Action::picture:
            return editPic(std::move(user));
        case Action::stop:
            // Stopping has no dialog of its own and goes on below the switch.
            break;
    }
    const long long uid = user.i(QStringLiteral("uid"));
    // The same action works both ways, by sending the opposite of the present state. For a stopped
    // user active is false, so true is sent and the account is started again.
    const bool active = !user_record::stopped(user);
    return run([uid, active] { return ApiClient::userUpdate(uid, !active); });
}

QCoro::Task<> UsersPage::editPic(Js user) {
    QPointer<UsersPage> self(this);
    auto editing =
        pic_editor::editPic(this, QStringLiteral("user"), user.s(QStringLiteral("userName")),
                            user.s(QStringLiteral("displayName")), L::t(QStringLiteral("pic.userTitle")));
    const bool saved = co_await editing;
    // A new picture needs no new list: building the avatars again is enough.
    if (self && saved) redraw();
}

QCoro::Task<> UsersPage::access(Js user) {
    QPointer<UsersPage> self(this);
    auto pushing = dialogs::push(this, new UserAccessPage(user));
    // A page closed without a result gives an invalid QVariant, which reads as false, so nothing
    // is reloaded.
    const QVariant saved = co_await pushing;
    if (self && saved.toBool()) {
        auto reloading = load();
        co_await reloading;
    }
}

QCoro::Task<> UsersPage::edit(Js user) {
    QPointer<UsersPage> self(this);
    const QString shown = user.s(QStringLiteral("displayName"));
    dialogs::PromptOptions o;
    o.initial = shown;
    o.maxLength = 100;
    auto asking = dialogs::prompt(
        this, L::t(QStringLiteral("users.edit")),
        L::f(QStringLiteral("users.editMsg"), {UserNames::isolate(user.s(QStringLiteral("userName")))}), o);
    const auto typed = co_await asking;
    if (!self || !typed) co_return;
    const QString name = typed->trimmed();
    // An empty name or an unchanged one sends no request. If the name is "Ann" and "Ann " is
    // typed, trimming makes them equal and the method ends here.
    if (name.isEmpty() || name == shown) co_return;
    const long long uid = user.i(QStringLiteral("uid"));
    // The std::nullopt stands where act() passes the active state, so this request gives a value
    // for the name alone.
    auto saving = run([uid, name] { return ApiClient::userUpdate(uid, std::nullopt, name); });
    co_await saving;
}

QCoro::Task<> UsersPage::editDept(Js user) {
    QPointer<UsersPage> self(this);
    // This reference into the session is used only before the first wait. What is needed later is
    // copied into ids, current and userName.
    const MedEssentials& med = AppSession::med();
    const QString userName = user.s(QStringLiteral("userName"));
    const auto doctor = med.doctorOf(userName);
    const QString current = doctor ? doctor->deptId : QString();
    // labels and ids run in parallel, and the row index links them. Row 0 means no department and
    // has an empty id, so both lists must grow together.
    QStringList labels{L::t(QStringLiteral("dept.none"))};
    QStringList ids{QString()};
    int selected = 0;
    for (const MedDeptItem& d : med.depts) {
        // The size before appending is the index this department is about to get. For the second
        // one ids already holds two entries, so selected becomes 2. If no department matches, row
        // 0 stays selected.
        if (d.id == current && !current.isEmpty()) selected = int(ids.size());
        labels << d.name;
        ids << d.id;
    }
    dialogs::SheetOptions o;
    o.selected = selected;
    auto choosing = dialogs::actionSheet(
        this, L::f(QStringLiteral("dept.forDoctor"), {user.s(QStringLiteral("displayName"))}), labels, o);
    const auto chosen = co_await choosing;
    if (!self || !chosen || *chosen < 0 || *chosen >= ids.size()) co_return;
    const QString deptId = ids[*chosen];
    // Also covers a user without a department who picks row 0, since both ids are then empty.
    if (deptId == current) co_return;
    auto saving = run([userName, deptId]() -> QCoro::Task<Js> {
        auto sending = ApiClient::doctorDept(userName, deptId);
        const Js reply = co_await sending;
        if (request_outcome::accepted(reply)) {
            // Loaded inside the job, so run() stays busy until the essentials have arrived and
            // only then reloads the list.
            auto reloading = SignIn::loadEssentials();
            co_await reloading;
        }
        co_return reply;
    });
    co_await saving;
}

QCoro::Task<> UsersPage::newPassword(Js user) {
    QPointer<UsersPage> self(this);
    auto asking = user_sheets::newPassword(this, user.s(QStringLiteral("displayName")));
    const auto password = co_await asking;
    // Empty after a cancel, an empty field or two different texts. The dialog has already told the
    // user about a mismatch, so nothing is said here.
    if (!self || !password) co_return;
    const long long uid = user.i(QStringLiteral("uid"));
    const QString typed = *password;
    // The two empty arguments stand for the active state and the name, which this request does not
    // set.
    auto saving = run([uid, typed] { return ApiClient::userUpdate(uid, std::nullopt, std::nullopt, typed); });
    co_await saving;
}

QCoro::Task<> UsersPage::remove(Js user) {
    QPointer<UsersPage> self(this);
    dialogs::ConfirmOptions o;
    o.yes = L::t(QStringLiteral("users.delete"));
    o.no = L::t(QStringLiteral("cancel"));
    o.points = {Point{57675, L::t(QStringLiteral("users.ptStopped"))},
                Point{59619, L::t(QStringLiteral("users.ptKept"))},
                Point{59619, L::t(QStringLiteral("users.ptBack"))}};
    auto asking =
        dialogs::confirm(this, L::t(QStringLiteral("users.delete")),
                         L::f(QStringLiteral("users.deleteAsk"), {user.s(QStringLiteral("displayName"))}), o);
    const bool yes = co_await asking;
    // Nothing is sent without a clear yes.
    if (!self || !yes) co_return;
    const long long uid = user.i(QStringLiteral("uid"));
    auto removing = run([uid] { return ApiClient::userDelete(uid); });
    co_await removing;
}

// Opens the form and waits for it to close. The adding itself is started by the button inside, so
// the form can stay open through several attempts.
QCoro::Task<> UsersPage::openAdd() {
    if (busy_) co_return;
    QPointer<UsersPage> self(this);
    auto* dlg = new KitDialog(this, QStringLiteral("usersAddSheet"), L::t(QStringLiteral("users.add")));
    dlg->setFixedWidth(420);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(new HintText(QStringLiteral("users.addHint"), [] { return T::reg(12.5, C::muted()); }));
    FieldOptions plain;
    // The fields start with the texts kept in the page, so a form closed half filled opens again
    // as it was.
    Field* name = addField(QStringLiteral("userName"), addName_, plain);
    FieldOptions login;
    login.noSuggestions = true;
    login.maxLength = 40;
    Field* signIn = addField(QStringLiteral("userLogin"), addLogin_, login);
    FieldOptions secret;
    secret.ltr = true;
    secret.obscure = true;
    Field* pass = addField(QStringLiteral("userPass"), addPass_, secret);
    col->addWidget(new Labeled(L::t(QStringLiteral("users.name")), name));
    col->addWidget(new Labeled(L::t(QStringLiteral("users.login")), signIn));
    col->addWidget(new Labeled(L::t(QStringLiteral("users.pass")), pass));
    // The texts belong to the page, so they outlive the form.
    connect(name, &Field::changed, this, [this](const QString& t) { addName_ = t; });
    connect(signIn, &Field::changed, this, [this](const QString& t) { addLogin_ = t; });
    connect(pass, &Field::changed, this, [this](const QString& t) { addPass_ = t; });
    auto* adding = new Btn(L::t(QStringLiteral("users.addBtn")), BtnKind::primary);
    adding->setObjectName(QStringLiteral("userAdd"));
    adding->setHeight(48);
    adding->setFullWidth(true);
    // The user can close the form while the request runs, so the button's task follows it through
    // guarded pointers.
    QPointer<KitDialog> sheet(dlg);
    adding->setOnPressed([self, sheet, name, signIn, pass] {
        if (!self) return;
        // The lambda captures nothing and takes its values as parameters, which are copied into
        // the coroutine. Captures would belong to the temporary lambda, which is destroyed while
        // the task is still waiting.
        Uncaught::spawn([](QPointer<UsersPage> page, QPointer<KitDialog> form, QPointer<Field> n,
                           QPointer<Field> l, QPointer<Field> p) -> QCoro::Task<> {
            // Read before the request, to compare with the reloaded list. A list that was never
            // loaded counts as 0.
            const qsizetype before = page->users_ ? page->users_->size() : 0;
            auto adding = page->add(form.data());
            co_await adding;
            if (!page || !form) co_return;
            // Puts the page's texts back into the fields: empty after an accepted request,
            // otherwise what was typed.
            if (n) n->setText(page->addName_);
            if (l) l->setText(page->addLogin_);
            if (p) p->setText(page->addPass_);
            // The form closes only if the list has grown, for example from 3 to 4. After refused
            // input the size is still 3 and the form stays open for another try.
            if (page->users_ && page->users_->size() > before) form->accept();
        }(self, sheet, name, signIn, pass));
    });
    col->addWidget(adding);
    dlg->setContent(content);
    // The wrapped hint does not ask for its height in a dialog's layout: room is made for it.
    dlg->setMinimumHeight(500);
    dlg->addButton(QStringLiteral("usersAddClose"), L::t(QStringLiteral("close")), QDialog::Rejected);
    auto waiting = dialog_wait::openAndWait(dlg);
    // The result code is not used, as closing the form decides nothing more.
    co_await waiting;
}

// Checks the texts in a fixed order and tells just the first problem, so one attempt gives at most
// one such message. Nothing is sent until all checks pass.
QCoro::Task<> UsersPage::add(QPointer<QWidget> form) {
    QPointer<UsersPage> self(this);
    // Outer spaces are dropped from the name, while the password is taken exactly as typed.
    const QString name = addName_.trimmed();
    const QString login = UserNames::clean(addLogin_);
    const QString password = addPass_;
    // The form is a window of its own: a message over the page would sit behind it and leave the
    // button free to open another.
    QWidget* over = form ? form.data() : this;
    // Emptiness is tested on the cleaned values, so a name of spaces alone counts as not filled
    // in.
    const char* problem = nullptr;
    if (name.isEmpty() || login.isEmpty() || password.isEmpty())
        problem = "users.fillAll";
    else if (!UserNames::valid(login))
        problem = "reg.badUser";
    else if (!account_password::valid(password))
        problem = "reg.badPass";
    if (problem) {
        auto telling =
            dialogs::alert(over, L::t(QStringLiteral("users.add")), L::t(QString::fromLatin1(problem)));
        co_await telling;
        co_return;
    }
    // The texts are cleared inside the job, before run() reloads the list, so they go even if that
    // reload fails. A refused request keeps them. The page is checked first because the reply can
    // arrive after it has closed.
    auto adding = run(
        [self, login, name, password]() -> QCoro::Task<Js> {
            auto sending = ApiClient::userAdd(login, name, password);
            const Js reply = co_await sending;
            if (self && request_outcome::accepted(reply)) {
                self->addName_.clear();
                self->addLogin_.clear();
                self->addPass_.clear();
            }
            co_return reply;
        },
        form);
    co_await adding;
}
