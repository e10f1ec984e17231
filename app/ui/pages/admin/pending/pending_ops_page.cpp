/*
 * Shows the outbox entries of the current account and lets the user sync or delete them. load()
 * reads the entries into ops_ or records why it could not, and redraw() builds the page from those
 * members and the count of running syncs. sync() and remove() both end in load(), so the list
 * comes from the store again after a change and is not patched in place. A refused page shows only
 * the gate's panel and loads nothing.
 */
#include "ui/pages/admin/pending/pending_ops_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/admin/admin_gate.h"
#include "ui/pages/admin/pending/pending_order.h"
#include "ui/pages/logs/sync_log_page.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kPendSyncGlyph = 58919;    // "sync"
constexpr int kPendDeleteGlyph = 59506;  // "delete"
constexpr int kPendDoneGlyph = 59500;    // "check_circle"
constexpr int kPendErrorGlyph = 57344;   // "error"
constexpr int kPendReportGlyph = 59570;  // "receipt_long"

QString pendTitle() {
    return L::t(QStringLiteral("pend.title"));
}

}  // namespace

PendingOpsPage::PendingOpsPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("pendingOpsPage"));
    const auto refused = admin_gate::refusal(AdminNeed::notDemo);
    closed_ = refused.has_value();
    if (closed_) {
        setHeader(new ClinicHeader(pendTitle()));
        setBody(admin_gate::closedPanel(pendTitle(), *refused));
        return;
    }
    // Drawn once before the entries are read, so the header and its buttons are there at once.
    // ops_ is still unset, which leaves the body blank and does not claim that nothing is waiting.
    redraw();
    Uncaught::spawn(load());
}

void PendingOpsPage::changeEvent(QEvent* e) {
    // Only the texts need renewing, so the entries already read are drawn again without another
    // load().
    if (e->type() == QEvent::LanguageChange && !closed_) redraw();
    PageFrame::changeEvent(e);
}

// Builds header and body from the members alone. A read error takes the whole body; otherwise an
// unset ops_ gives no entries, an empty one the "none" panel, and a filled one a card for each
// entry.
void PendingOpsPage::redraw() {
    QPointer<PendingOpsPage> self(this);
    // Stays enabled while a sync runs: each press runs its own cycle through the sync gate.
    auto* syncNow = new Btn(L::t(QStringLiteral("main.syncNow")), BtnKind::ghost);
    syncNow->setObjectName(QStringLiteral("pendSyncNow"));
    syncNow->setIcon(kPendSyncGlyph);
    syncNow->setHeight(36);
    syncNow->setOnPressed([self] {
        if (self) Uncaught::spawn(self->sync());
    });
    auto* report = new RoundBtn(kPendReportGlyph, [self] {
        // The inner coroutine takes the page as a parameter and captures nothing. Parameters are
        // copied into the coroutine's frame, while captures live in the lambda object, which is
        // destroyed at the end of this statement, possibly before the coroutine resumes.
        if (self)
            Uncaught::spawn([](QPointer<PendingOpsPage> from) -> QCoro::Task<> {
                auto opening = dialogs::push(from, new SyncLogPage);
                co_await opening;
            }(self));
    });
    report->setObjectName(QStringLiteral("pendSyncLog"));
    report->setTip(L::t(QStringLiteral("synclog.open")));
    setHeader(new ClinicHeader(pendTitle(), std::nullopt, {report, syncNow}));
    // The header is already set, so syncing stays possible beside the error. The retry runs
    // load(), which clears readError_ when it succeeds.
    if (readError_) {
        EmptyStateOptions o;
        o.message = *readError_;
        o.actionLabel = L::t(QStringLiteral("st.retry"));
        o.onAction = [self] {
            if (self) Uncaught::spawn(self->load());
        };
        auto* panel = new EmptyState(kPendErrorGlyph, 5, pendTitle(), o);
        panel->setObjectName(QStringLiteral("pendReadFail"));
        setBody(panel);
        return;
    }
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    // Tells "read and empty" from "not read yet": only the first may say that nothing is waiting.
    if (ops_ && ops_->isEmpty()) {
        auto* none = new EmptyState(kPendDoneGlyph, 2, L::t(QStringLiteral("pend.none")));
        none->setObjectName(QStringLiteral("pendEmpty"));
        none->setMinimumHeight(260);
        col->addWidget(none);
    }
    if (ops_)
        for (const PendingOp& op : *ops_) col->addWidget(card(op));
    if (syncing()) col->addWidget(page_parts::busyBar(QStringLiteral("pendBusy")));
    col->addStretch();
    setBody(area);
}

// Draws one entry. Whether it counts as rejected decides the red heading, the red and thicker
// border, and whether the waiting tag may appear. Object names end in the entry's id, which keeps
// them apart between cards.
QWidget* PendingOpsPage::card(const PendingOp& op) {
    const bool rejected = pending_order::rejected(op);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* kind = new KitText(pending_order::typeName(op),
                             [rejected] { return T::semi(14, rejected ? C::danger() : C::ink()); });
    kind->setObjectName(QStringLiteral("pendKind-%1").arg(op.id));
    top->addWidget(kind, 1);
    auto* when = page_parts::muted(format::ymdHm(op.createdAt), 12);
    when->setLtr(true);
    top->addWidget(when);
    col->addLayout(top);
    if (!op.descr.trimmed().isEmpty()) col->addWidget(page_parts::ink(op.descr, 13));
    // The time keeps its own order inside a right-to-left line.
    QString meta = format::ltrRun(format::ymdHm(op.createdAt));
    // An entry not tried yet shows its time alone, without a count of zero.
    if (op.attempts >= 1)
        meta += QStringLiteral("  ·  ") + L::f(QStringLiteral("pend.attempts"), {op.attempts});
    auto* metaLine = page_parts::muted(meta, 12);
    metaLine->setObjectName(QStringLiteral("pendMeta-%1").arg(op.id));
    col->addWidget(metaLine);
    const QString error = op.lastError.value_or(QString());
    // An error with text shows its reason. The waiting tag is for entries never refused: with
    // attempts 0 and no error it appears, while with attempts 2 and a blank error neither line
    // does, and the red marking and the count have to tell it.
    if (!error.trimmed().isEmpty()) {
        auto* reason = new KitText(L::t(QStringLiteral("pend.reason")) + pending_order::reasonText(error),
                                   [] { return T::reg(12.5, C::danger()); });
        reason->setObjectName(QStringLiteral("pendReason-%1").arg(op.id));
        reason->setMaxLines(4);
        col->addWidget(reason);
    } else if (!rejected) {
        auto* tag =
            new KitText(L::t(QStringLiteral("vis.pendingTag")), [] { return T::semi(12, C::amber()); });
        tag->setObjectName(QStringLiteral("pendTag-%1").arg(op.id));
        col->addWidget(tag);
    }
    auto* del = new Btn(L::t(QStringLiteral("pend.delete")), BtnKind::plain);
    del->setObjectName(QStringLiteral("pendDelete-%1").arg(op.id));
    del->setIcon(kPendDeleteGlyph);
    QPointer<PendingOpsPage> self(this);
    // The handler keeps its own copy of the entry, because `op` refers into ops_, which load()
    // replaces.
    del->setOnPressed([self, op] {
        if (self) Uncaught::spawn(self->remove(op));
    });
    auto* row = new QHBoxLayout;
    row->addWidget(del);
    row->addStretch();
    col->addLayout(row);
    CoatCardOptions o;
    o.border = rejected ? C::danger() : C::line();
    o.borderWidth = rejected ? 1.5 : 1;
    auto* c = new CoatCard(inner, o);
    c->setObjectName(QStringLiteral("pendCard-%1").arg(op.id));
    return c;
}

// Reads into a local list first and touches the members only after the wait, once the page is
// known to exist. Afterwards exactly one of ops_ and readError_ is set.
QCoro::Task<> PendingOpsPage::load() {
    QPointer<PendingOpsPage> self(this);
    std::exception_ptr failure;
    QList<PendingOp> read;
    try {
        auto reading = LocalStore::pending(AppSession::scope());
        read = co_await reading;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // An outbox that cannot be read is not an empty one: say so, and offer to try again.
    if (failure) {
        Crash::log(failure, QStringLiteral("PendingOps.Load"));
        readError_ = L::f(QStringLiteral("pend.readFail"), {Crash::describe(failure)});
        // The earlier list is dropped too, so ops() does not pass off old entries as the present
        // state.
        ops_.reset();
    } else {
        readError_.reset();
        ops_ = pending_order::sorted(read);
    }
    redraw();
}

QCoro::Task<> PendingOpsPage::sync() {
    QPointer<PendingOpsPage> self(this);
    // A count and not a flag, as presses may overlap: with two syncs running it is 2, the first to
    // end makes it 1, and the busy bar stays until the second is done.
    ++syncing_;
    redraw();
    auto syncingNow = SyncService::trySync();
    const auto [ok, message] = co_await syncingNow;
    if (!self) co_return;
    --syncing_;
    redraw();
    auto telling = dialogs::alert(
        this, L::t(ok ? QStringLiteral("main.sync") : QStringLiteral("main.syncFail")), message);
    co_await telling;
    if (!self) co_return;
    // Reloaded after a failed sync as well, since a try can change the entries' attempts and
    // errors. This waits until the alert is closed.
    auto reloading = load();
    co_await reloading;
}

// Takes the entry by value, so it lives in the coroutine's frame through the waits below, whatever
// happens to the list or the card.
QCoro::Task<> PendingOpsPage::remove(PendingOp op) {
    QPointer<PendingOpsPage> self(this);
    auto asking = dialogs::confirm(this, L::t(QStringLiteral("pend.delete")),
                                   L::t(QStringLiteral("pend.deleteConfirm")) + QStringLiteral("\n\n") +
                                       L::t(QStringLiteral("pend.dropNote")));
    const bool yes = co_await asking;
    // Nothing has been changed up to here, so a refusal or a closed page simply ends it.
    if (!self || !yes) co_return;
    std::exception_ptr failure;
    try {
        auto dropping = MedStore::dropPending(op);
        co_await dropping;
    } catch (...) {
        failure = std::current_exception();
    }
    // The logging and the recount use no member, so they come before the test of self: the shared
    // pending count is refreshed even if the page was closed during the delete.
    if (failure) Crash::log(failure, QStringLiteral("PendingOps.Delete"));
    auto recounting = SyncService::refreshPending();
    co_await recounting;
    if (!self) co_return;
    if (failure) {
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")),
                                      L::f(QStringLiteral("pend.deleteFail"), {Crash::describe(failure)}));
        co_await telling;
        if (!self) co_return;
    }
    // Runs after a failed delete too, so the page shows what the outbox really holds.
    auto reloading = load();
    co_await reloading;
}
