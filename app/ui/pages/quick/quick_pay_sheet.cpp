/*
 * Shows what one patient owes and turns a typed amount into queued bills and payments. The
 * constructor totals the debts and offers that total in the field; redraw builds the widgets from
 * the members, and relabel keeps the take button in step with the text and busy_. _take checks the
 * amount, queues store calls debt by debt, then syncs and hands the result to onDone_. When that
 * fails, reload reads the debts again and redraws, so the members stay the one source of what the
 * sheet shows. Coroutines hold a QPointer to the sheet because it can be destroyed while they
 * wait.
 */
#include "ui/pages/quick/quick_pay_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/rules/med_text.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/ins_bill.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_service.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kQpsCloseGlyph = 58829;  // "close"
// An amount above the total by less than half a cent is the total.
constexpr double kQpsOverBy = 0.005;

QWidget* qpsRule() {
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background:%1").arg(C::lineSoft().name(QColor::HexArgb)));
    return rule;
}

}  // namespace

// The field starts with the whole total, so one press takes everything. amountText_ and
// amountLang_ are set together, because changeEvent needs the language to read the text back. box_
// must exist before redraw, which inserts the body above the stretch.
QuickPaySheet::QuickPaySheet(MedPatient patient, QList<quick_pay::Owe> owed,
                             std::function<void(std::optional<QuickPayTaken>)> onDone, QWidget* parent)
    : QWidget(parent), patient_(std::move(patient)), owed_(std::move(owed)), onDone_(std::move(onDone)) {
    setObjectName(QStringLiteral("qkPaySheetBody"));
    double sum = 0;
    for (const quick_pay::Owe& o : owed_) sum += o.due();
    total_ = InsBill::roundCents(sum);
    amountText_ = format::fmtNum(total_);
    amountLang_ = L::lang();
    box_ = page_parts::sheetColumn(this);
    // The sheet is taller than a short list: the rows stay together at the top.
    box_->addStretch();
    redraw();
}

// Unreadable text and a typed zero both give 0 here, so _take asks AmountText::read about the raw
// text before it relies on this number.
double QuickPaySheet::typed() const {
    return AmountText::cents(amountText_).value_or(0);
}

void QuickPaySheet::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // The typed amount is read the way the language it was typed in writes it: the same value,
        // in the plain form every language reads, stays in the field ("12,5" is no English amount).
        if (amountLang_ != L::lang()) {
            // Text that does not read in its old language is left as it was typed; the language is
            // still moved on below.
            if (const std::optional<double> value = AmountText::read(amountText_, amountLang_))
                amountText_ = format::fmtNum(InsBill::roundCents(*value));
            amountLang_ = L::lang();
        }
        // Labels are fetched with L::t while the widgets are built, so a new language needs a new
        // body.
        redraw();
    }
    QWidget::changeEvent(e);
}

// Builds a new body from the members and drops the old one. Nothing typed is lost, because each
// change of the field is stored in amountText_ and the new field starts from it.
void QuickPaySheet::redraw() {
    if (body_) {
        // deleteLater leaves the old body alive until control returns to the event loop, so it is
        // hidden now and does not show beside the new one.
        body_->hide();
        body_->deleteLater();
    }
    QPointer<QuickPaySheet> self(this);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(head());
    col->addWidget(lines());
    col->addWidget(new KitText(L::t(QStringLiteral("qk.amount")), [] { return T::semi(13, C::muted()); }));
    FieldOptions o;
    o.keyboard = KeyboardKind::decimal;
    o.ltr = true;
    o.centered = true;
    o.fontSize = 28;
    auto* amount = new Field(amountText_, o);
    amount->setObjectName(QStringLiteral("qkPayAmount"));
    connect(amount, &Field::changed, this, [self](const QString& text) {
        if (!self) return;
        self->amountText_ = text;
        self->relabel();
    });
    amount_ = amount;
    col->addWidget(amount);
    auto* rule = new KitText(L::t(QStringLiteral("qk.payRule")), [] { return T::reg(12.5, C::muted()); });
    rule->setAlignment(Qt::AlignHCenter);
    rule->setWrap(true);
    col->addWidget(rule);
    auto* take = new Btn(QString(), BtnKind::success);
    take->setObjectName(QStringLiteral("qkPayTake"));
    take->setHeight(58);
    take->setFullWidth(true);
    take->setOnPressed([self] {
        if (self) Uncaught::spawn(self->_take());
    });
    take_ = take;
    col->addWidget(take);
    // Gives the button its label and enabled state, so take_ must be set first. A body rebuilt
    // during a take gets a disabled button this way.
    relabel();
    body_ = body;
    // Index 0 keeps the body above the stretch added in the constructor.
    box_->insertWidget(0, body);
    body->show();
}

QWidget* QuickPaySheet::amountOrSheet() {
    if (amount_) return amount_;
    return this;
}

// Runs on each change of the text and whenever busy_ changes. An amount of 0 or less is labelled
// as 0. Only busy_ disables the button; the amount itself is judged in _take, which can show a
// message.
void QuickPaySheet::relabel() {
    if (!take_) return;
    const double amount = typed();
    take_->setLabel(L::f(QStringLiteral("qk.payBtn"), {format::n0(amount > 0 ? amount : 0)}));
    take_->setEnabled(!busy_);
}

QWidget* QuickPaySheet::head() {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new InitialsAvatar(patient_.Name, patient_.Id, 48));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new KitText(patient_.Name, [] { return T::bold(17); });
    name->setObjectName(QStringLiteral("qkPayName"));
    name->setMaxLines(1);
    texts->addWidget(name);
    QStringList meta;
    if (patient_.BirthDate) meta << MedText::age(patient_.BirthDate->date());
    // A file number below 1 is left out of the line.
    if (patient_.FileNo >= 1) meta << L::f(QStringLiteral("dash.fileNo"), {patient_.FileNo});
    if (!meta.isEmpty())
        texts->addWidget(
            new KitText(meta.join(QStringLiteral(" · ")), [] { return T::reg(12.5, C::muted()); }));
    row->addLayout(texts, 1);
    QPointer<QuickPaySheet> self(this);
    auto* close = new RoundBtn(kQpsCloseGlyph, [self] {
        // An empty optional tells the owner that the sheet was closed without a take; a finished
        // take passes a QuickPayTaken instead.
        if (self && self->onDone_) self->onDone_(std::nullopt);
    });
    close->setObjectName(QStringLiteral("qkPayClose"));
    close->setTip(L::t(QStringLiteral("cancel")));
    row->addWidget(close, 0, Qt::AlignTop);
    return w;
}

QWidget* QuickPaySheet::lines() {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(14, 6, 14, 6);
    col->setSpacing(6);
    for (const quick_pay::Owe& item : owed_) {
        col->addWidget(line(item));
        // The last debt gets a rule too, which separates it from the total row.
        col->addWidget(qpsRule());
    }
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(new KitText(L::t(QStringLiteral("qk.total")), [] { return T::bold(15); }), 1);
    auto* total = new KitText(format::n0(total_), [] { return T::bold(15); });
    total->setObjectName(QStringLiteral("qkPayTotal"));
    total->setLtr(true);
    totalRow->addWidget(total);
    col->addLayout(totalRow);
    CoatCardOptions o;
    o.shadow = false;
    o.radius = 14;
    o.padding = {};
    o.fill = C::coatShade();
    return new CoatCard(inner, o);
}

// One debt: day and description on one side, the amount due on the other. Below the description
// stands a pill when the debt has no bill yet, or the bill number when it is billed; a debt whose
// bill is only queued shows neither.
QWidget* QuickPaySheet::line(const quick_pay::Owe& item) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("qkPayLine-") + item.id());
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    const QDate day = item.time().date();
    const QString when =
        day == format::today().date() ? L::t(QStringLiteral("qk.today")) : dash::dayMonth(day);
    auto* what = new KitText(format::joinDot({when, item.what()}), [] { return T::semi(14); });
    what->setMaxLines(2);
    what->setWrap(true);
    texts->addWidget(what);
    if (!item.billed() && !item.queued()) {
        texts->addWidget(dash::highPill(L::t(QStringLiteral("qk.billWith"))), 0, Qt::AlignLeading);
    } else if (item.billed()) {
        // An item without a visit is read through its ticket, so each Owe must carry one of the
        // two. _take relies on the same rule.
        const long long iid = item.visit ? item.visit->BillIid : item.ticket->BillIid;
        texts->addWidget(
            new KitText(L::f(QStringLiteral("qk.billNo"), {iid}), [] { return T::reg(12, C::muted()); }));
    }
    row->addLayout(texts, 1);
    auto* due = new KitText(format::n0(item.due()), [] { return T::semi(15); });
    due->setLtr(true);
    row->addWidget(due, 0, Qt::AlignVCenter);
    return w;
}

// Refusals come first and change nothing. After them each reached debt gets its bill, if it has
// none, and then its payment, one store call at a time in list order.
QCoro::Task<> QuickPaySheet::_take() {
    if (busy_) co_return;
    QPointer<QuickPaySheet> self(this);
    // A blank field is no error: it passes here and ends quietly below as amount 0. Only text that
    // cannot be read gets the message.
    if (!AmountText::blank(amountText_) && !AmountText::read(amountText_)) {
        QCoro::Task<> telling = dialogs::alert(amountOrSheet(), L::t(QStringLiteral("med.billPay")),
                                               AmountText::refusal(L::t(QStringLiteral("qk.amount"))));
        co_await telling;
        co_return;
    }
    const double amount = typed();
    if (amount <= 0) co_return;
    // With a total of 100 the limit is 100.005, so 100 passes and 100.01 is refused.
    if (amount > total_ + kQpsOverBy) {
        QCoro::Task<> telling =
            dialogs::alert(amountOrSheet(), L::t(QStringLiteral("med.billPay")),
                           L::f(QStringLiteral("med.billPayTooMuch"), {format::n0(total_)}));
        co_await telling;
        co_return;
    }
    const bool onlineOnly = AppSession::med().billOnlineOnly;
    // Every debt counts, also those this amount would not reach: the server must issue them all.
    const bool unbilled = std::any_of(owed_.begin(), owed_.end(),
                                      [](const quick_pay::Owe& o) { return !o.billed() && !o.queued(); });
    if (onlineOnly && AppSession::offline() && unbilled) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("med.billIssue")),
                                               L::t(QStringLiteral("med.billOnline")));
        co_await telling;
        co_return;
    }
    // From here a second press returns at the top. The flag is cleared only after a failure, once
    // the debts have been read again; after a success it stays set and onDone_ decides what
    // happens to the sheet.
    busy_ = true;
    relabel();
    QuickPayTaken taken;
    // C++ allows no co_await inside a catch handler, so the exception is kept and dealt with after
    // the try block.
    std::exception_ptr failure;
    try {
        QList<double> dues;
        for (const quick_pay::Owe& o : owed_) dues << o.due();
        // dues, parts and items share one index, so all three must keep the order of owed_.
        const QList<double> parts = quick_pay::splitOldestFirst(dues, amount);
        // The items are copies: each step's store call updates the copy it is given.
        QList<quick_pay::Owe> items = owed_;
        for (qsizetype i = 0; i < items.size(); ++i) {
            // A debt that is settled already has no part to take and does not end the walk.
            if (dues[i] <= quick_pay::kOwedFrom) continue;
            // With parts of 30, 30 and 0, the first two debts are paid and the walk stops at the
            // third.
            if (parts[i] <= 0) break;
            quick_pay::Owe& item = items[i];
            // The bill goes first, and the payment call then gets the same copy, with whatever the
            // billing call wrote to it.
            if (!item.billed() && !item.queued()) {
                QCoro::Task<> billing =
                    item.visit ? MedStore::queueBill(*item.visit) : MedStore::queueApptBill(*item.ticket);
                co_await billing;
                taken.billed << std::pair<QString, bool>(item.id(), item.isVisit());
            }
            QCoro::Task<> paying = item.visit ? MedStore::queuePay(*item.visit, parts[i])
                                              : MedStore::queueApptPay(*item.ticket, parts[i]);
            co_await paying;
            // Rounding after each addition keeps binary fractions from piling up in the sum.
            taken.sum = InsBill::roundCents(taken.sum + parts[i]);
        }
        QCoro::Task<> counting = SyncService::refreshPending();
        co_await counting;
        // Offline, the entries stay queued. An exception from the sync counts as a failure of the
        // take even though the payments are queued, which is why the debts are read again below.
        if (!AppSession::offline()) {
            QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
            co_await syncing;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (self && onDone_) onDone_(taken);
        co_return;
    }
    // Logged before the check of self, so the failure is recorded even when the sheet is gone.
    Crash::log(failure, QStringLiteral("QuickPay.Take"));
    if (!self) co_return;
    QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
    co_await telling;
    if (!self) co_return;
    std::exception_ptr unread;
    try {
        QCoro::Task<> reloading = reload();
        co_await reloading;
    } catch (...) {
        unread = std::current_exception();
    }
    if (unread) Crash::log(unread, QStringLiteral("QuickPay.Take"));
    if (!self) co_return;
    // Cleared only after the reload, so no press can work on the old debts while they are being
    // read. The body redrawn by reload still has a disabled button, which relabel now enables.
    busy_ = false;
    relabel();
}

// Replaces the debts, the total and the typed amount together, then redraws from them. If 50 of an
// earlier 80 is still owed, both the total and the field show 50. A failed read throws before any
// member has changed.
QCoro::Task<> QuickPaySheet::reload() {
    QPointer<QuickPaySheet> self(this);
    QCoro::Task<QList<quick_pay::Owe>> reading = quick_pay::_owed(patient_.Id);
    QList<quick_pay::Owe> owed = co_await reading;
    if (!self) co_return;
    owed_ = std::move(owed);
    double sum = 0;
    for (const quick_pay::Owe& o : owed_) sum += o.due();
    total_ = InsBill::roundCents(sum);
    // What was queued before the failure is no longer owed: the field offers what still is.
    amountText_ = format::fmtNum(total_);
    redraw();
}
