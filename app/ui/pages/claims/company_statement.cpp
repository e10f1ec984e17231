/*
 * Shows one insurance company's claims in a single column: the months that can still be made into
 * a batch, then the batches already made. load() settles the reply into data_ and error_, and
 * redraw() builds the whole view again from those two and busy_, so a change of state shows only
 * after a redraw. A press on a month runs create() and a press on a batch runs openBatch(); both
 * push a ClaimPage, then read this statement again and last call the overview's reload. These
 * methods are coroutines that outlive the widget, so each checks a QPointer after a wait before it
 * touches members.
 */
#include "ui/pages/claims/company_statement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/claims/claim_page.h"
#include "ui/pages/claims/claim_parts.h"
#include "ui/pages/claims/claim_rules.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

// Keys are plain Latin-1 literals; the text is looked up at each call, so a redraw after a
// language change picks up the new words.
QString stmT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

// A month bound as the server wants it; a text that is no date stops the creation.
QDate stmDate(const Js& month, const char* key) {
    // Only the date part goes to the server, any time of day in the text is dropped. The throw is
    // meant to be raised inside the try of create(), where it becomes the same kind of failure as
    // a request that did not succeed.
    const QString text = month.s(QString::fromLatin1(key));
    const std::optional<QDateTime> at = format::parseIso(text);
    if (!at) throw std::runtime_error("Not a date: \"" + text.toStdString() + "\" (" + key + ")");
    return at->date();
}

}  // namespace

CompanyStatement::CompanyStatement(QString companyId, QString companyName,
                                   std::function<QCoro::Task<>()> reloadOverview, QWidget* parent)
    : QWidget(parent),
      id_(std::move(companyId)),
      name_(std::move(companyName)),
      reloadOverview_(std::move(reloadOverview)),
      box_(new QVBoxLayout(this)) {
    box_->setContentsMargins(0, 0, 0, 0);
    // Neither data_ nor error_ is set yet, so this first draw gives the waiting body; load()
    // replaces it when the reply is there.
    redraw();
    Uncaught::spawn(load());
}

void CompanyStatement::changeEvent(QEvent* e) {
    // Every text is made in redraw(), so building the view again from the data already held is
    // enough; the server is not asked.
    if (e->type() == QEvent::LanguageChange) redraw();
    QWidget::changeEvent(e);
}

QCoro::Task<> CompanyStatement::load() {
    QPointer<CompanyStatement> self(this);
    QCoro::Task<request_outcome::Fetched> asking = request_outcome::fetch(ApiClient::claimsCompany(id_));
    const request_outcome::Fetched fetched = co_await asking;
    // The widget may have been deleted during the request. From here only the local self may be
    // looked at until it is known to be set.
    if (!self) co_return;
    // Both members are settled together before the redraw, because redraw() chooses its view from
    // the pair.
    fetched.settleData(data_, error_);
    redraw();
}

// Replaces the whole view with one of three: the error, the waiting body, or the statement. The
// error is tested first, so it hides data that may still be held from an earlier load.
void CompanyStatement::redraw() {
    if (shown_) {
        // deleteLater() waits for the event loop, so the old view is hidden first; otherwise both
        // views would share the layout for a moment.
        shown_->hide();
        shown_->deleteLater();
    }
    if (error_) {
        shown_ = page_parts::failedText(*error_, QStringLiteral("clmStatementError"));
    } else if (!data_) {
        shown_ = page_parts::waitingBody(QStringLiteral("clmStatementLoading"));
    } else {
        QVBoxLayout* col = nullptr;
        QScrollArea* scroll = page_parts::scrollColumn(&col);
        col->addWidget(claim_parts::text(name_, [] { return T::bold(17); }));
        col->addWidget(
            claim_parts::text(stmT("clm.unclaimed"), [] { return T::semi(14, claim_parts::blue()); }));
        // Months and batches keep the order of the reply. An empty list gets a muted line under
        // its heading, so the heading never stands alone.
        const QList<Js> months = data_->list(QStringLiteral("months"));
        if (months.isEmpty()) {
            auto* none = page_parts::muted(stmT("clm.nothingUnclaimed"), 13);
            none->setObjectName(QStringLiteral("clmNoMonths"));
            col->addWidget(none);
        }
        for (const Js& m : months) col->addWidget(monthBox(m));
        col->addWidget(claim_parts::text(stmT("clm.batches"), [] { return T::semi(14); }));
        const QList<Js> batches = data_->list(QStringLiteral("claims"));
        if (batches.isEmpty()) {
            auto* none = page_parts::muted(stmT("clm.noBatches"), 13);
            none->setObjectName(QStringLiteral("clmNoBatches"));
            col->addWidget(none);
        }
        for (const Js& b : batches) col->addWidget(batchRow(b));
        // The stretch takes the height left over and keeps the boxes at the top when there are few
        // of them.
        col->addStretch(1);
        shown_ = scroll;
    }
    box_->addWidget(shown_, 1);
    // A child added to a window that is already visible is not shown at once by itself.
    shown_->show();
}

// Builds the box of one unclaimed month. The month's key ends each object name, which keeps the
// names of several months apart.
QWidget* CompanyStatement::monthBox(const Js& month) {
    const QString key = month.s(QStringLiteral("month"));
    auto* inner = new QWidget;
    auto* flow = new FlowLayout(inner, 10, 8);
    auto* head = new QWidget;
    auto* headCol = new QVBoxLayout(head);
    headCol->setContentsMargins(0, 0, 0, 0);
    headCol->setSpacing(6);
    const QString line =
        format::joinDot({claim_rules::monthLabel(month.s(QStringLiteral("from"))),
                         L::n(QStringLiteral("clm.billsN"), month.i(QStringLiteral("bills"))),
                         claim_parts::money(month.d(QStringLiteral("amount")))});
    auto* title = new IconLine(claim_parts::kCalendarGlyph, line, claim_parts::blue, 14);
    title->setObjectName(QStringLiteral("clmMonthLine-") + key);
    headCol->addWidget(title);
    // The pill appears from one bill without approval upwards. It is a notice only: the create
    // button stays, and create() repeats the count in its question.
    if (const long long missing = month.i(QStringLiteral("noApproval")); missing > 0)
        headCol->addWidget(dash::catPill(L::n(QStringLiteral("clm.noApprN"), missing), 7,
                                         claim_parts::kWarningGlyph, QStringLiteral("clmNoAppr-") + key),
                           0, Qt::AlignLeading);
    flow->addWidget(head);
    auto* make = new Btn(stmT("clm.create"), BtnKind::primary);
    make->setObjectName(QStringLiteral("clmCreate-") + key);
    make->setFill(claim_parts::blue());
    // While a batch is being created the button gets no handler at all, so a second press cannot
    // start another. The handler comes back only with a redraw after busy_ is false.
    if (!busy_) {
        QPointer<CompanyStatement> self(this);
        // The month is captured by value, since the parameter is a reference and the press comes
        // long after this method has returned.
        make->setOnPressed([self, month] {
            if (self) Uncaught::spawn(self->create(month));
        });
    }
    flow->addWidget(make);
    auto* box = new EdgeBox(inner, QMargins(12, 10, 12, 10), C::mean(0xFFF3F8FD), C::mean(0xFFD5E4F3));
    box->setObjectName(QStringLiteral("clmMonth-") + key);
    return box;
}

QWidget* CompanyStatement::batchRow(const Js& batch) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(claim_parts::text(
        format::joinDot({L::f(QStringLiteral("clm.batchNo"), {batch.i(QStringLiteral("no"))}),
                         claim_rules::monthLabel(batch.s(QStringLiteral("from"))),
                         L::n(QStringLiteral("clm.billsN"), batch.i(QStringLiteral("bills")))}),
        [] { return T::semi(14); }));
    // The claimed sum is always listed, the other two only above zero: claimed 500, paid 300 and
    // rejected 0 give two parts, claimed and paid.
    QStringList money{
        L::f(QStringLiteral("clm.claimedOf"), {claim_parts::money(batch.d(QStringLiteral("claimed")))})};
    if (const double paid = batch.d(QStringLiteral("paid")); paid > 0)
        money << L::f(QStringLiteral("clm.paidOf"), {claim_parts::money(paid)});
    if (const double rejected = batch.d(QStringLiteral("rejected")); rejected > 0)
        money << L::f(QStringLiteral("clm.rejectedOf"), {claim_parts::money(rejected)});
    auto* amounts = claim_parts::text(format::joinDot(money), [] { return T::reg(12.5, C::muted()); });
    amounts->setObjectName(QStringLiteral("clmBatchAmounts-") + batch.s(QStringLiteral("no")));
    texts->addWidget(amounts);
    row->addLayout(texts, 1);
    auto* end = new QVBoxLayout;
    end->setSpacing(4);
    end->addWidget(claim_parts::claimStatePill(batch), 0, Qt::AlignTrailing);
    // The remaining sum is read from the batch as the server gives it, not worked out here from
    // claimed, paid and rejected.
    end->addWidget(claim_parts::amountText(batch.d(QStringLiteral("remaining")), [] { return T::bold(14); }),
                   0, Qt::AlignTrailing);
    row->addLayout(end);
    QPointer<CompanyStatement> self(this);
    // The batch's id opens the page, while its number is what the user reads and what the object
    // names carry.
    const QString id = batch.s(QStringLiteral("id"));
    auto* card = new CoatCard(inner, {}, [self, id] {
        if (self) Uncaught::spawn(self->openBatch(id));
    });
    card->setObjectName(QStringLiteral("clmBatch-") + batch.s(QStringLiteral("no")));
    return card;
}

// Waits until the batch page is closed, then reloads this statement and after it the overview, as
// the page may have changed the batch.
QCoro::Task<> CompanyStatement::openBatch(QString id) {
    QPointer<CompanyStatement> self(this);
    // Copied into the coroutine because the member goes away with the widget, and the overview
    // must be reloaded even then.
    const std::function<QCoro::Task<>()> reloadOverview = reloadOverview_;
    QCoro::Task<QVariant> showing = dialogs::push(this, new ClaimPage(id, name_));
    co_await showing;
    if (self) {
        QCoro::Task<> loading = self->load();
        co_await loading;
    }
    // Outside the check of self on purpose: this call uses only the local copy.
    QCoro::Task<> overview = reloadOverview();
    co_await overview;
}

// Runs in a fixed order: question, request, batch page, statement, overview. A "no" or a deleted
// widget after the question ends it before anything is sent.
QCoro::Task<> CompanyStatement::create(Js month) {
    QPointer<CompanyStatement> self(this);
    // Kept apart from the statement: an overview reload may renew (delete) it meanwhile.
    const std::function<QCoro::Task<>()> reloadOverview = reloadOverview_;
    const QString name = name_;
    const QString title = stmT("clm.create");
    const long long missing = month.i(QStringLiteral("noApproval"));
    // With no bill lacking approval the question stands alone; with 2 of them a blank line and the
    // notice for 2 follow it.
    const QString warning =
        missing >= 1 ? QStringLiteral("\n\n") + L::n(QStringLiteral("clm.noApprN"), missing) : QString();
    // The count of bills is passed twice: first to choose the plural form, then as one of the
    // values put into the text.
    const QString question =
        L::nf(QStringLiteral("clm.createAsk"), month.i(QStringLiteral("bills")),
              {name, claim_rules::monthLabel(month.s(QStringLiteral("from"))),
               month.i(QStringLiteral("bills")), claim_parts::money(month.d(QStringLiteral("amount")))}) +
        warning;
    dialogs::ConfirmOptions o;
    o.yes = title;
    QCoro::Task<bool> asking = dialogs::confirm(this, title, question, o);
    const bool yes = co_await asking;
    if (!yes || !self) co_return;
    // Set only after the "yes", and followed by a redraw so that the month buttons lose their
    // handlers before the request starts.
    busy_ = true;
    redraw();
    std::optional<Js> reply;
    std::exception_ptr failure;
    // A month bound that is no date and a failed request both end up in failure, so one path below
    // tells the user about either.
    try {
        const QDate from = stmDate(month, "from");
        const QDate to = stmDate(month, "to");
        QCoro::Task<Js> creating = ApiClient::claimCreate(id_, from, to);
        reply = co_await creating;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    const std::optional<QString> told =
        request_outcome::outcomeText(failure, reply, QStringLiteral("ins.online"));
    // A text means the creation did not go through: the buttons are revived before the alert, and
    // the month can be tried again. Without a text, reply is taken to hold a value and is read
    // below.
    if (told) {
        busy_ = false;
        redraw();
        QCoro::Task<> telling = dialogs::alert(this, title, *told);
        co_await telling;
        co_return;
    }
    // The new batch opens first: in two panes the overview's reload renews this statement, and the
    // page would never open if that came before.
    QCoro::Task<QVariant> showing = dialogs::push(this, new ClaimPage(reply->s(QStringLiteral("id")), name));
    co_await showing;
    if (self) {
        // busy_ stayed true while the batch page was open. The buttons work again with the redraw
        // at the end of load(), which also brings the months as they are after the creation.
        busy_ = false;
        QCoro::Task<> loading = self->load();
        co_await loading;
    }
    QCoro::Task<> overview = reloadOverview();
    co_await overview;
}
