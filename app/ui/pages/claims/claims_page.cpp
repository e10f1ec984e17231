/*
 * Loads the claims summary from the server and rebuilds the header and body from it. load()
 * settles data_, error_ and selected_, then redraw() picks one body: an error, a waiting body, an
 * empty state, a single column, or the overview with a statement beside it. Pressing a company
 * selects it in a wide window and pushes a page in a narrow one; a batch row pushes its own page,
 * and the return from a pushed page loads again. loads_ ties the statement shown to the load it
 * belongs to. Coroutines and callbacks hold the page through a QPointer, because it can be
 * destroyed before they run or resume.
 */
#include "ui/pages/claims/claims_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/charts/legend_dot.h"
#include "nuv_ui/charts/seg_bar.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/claims/claim_page.h"
#include "ui/pages/claims/claim_parts.h"
#include "ui/pages/claims/claim_rules.h"
#include "ui/pages/claims/company_statement.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

constexpr int kClmEmptyGlyph = 59471;  // "account_balance"

// Used by both the bar segments and the legend dots, as is the colour below, so that the legend
// matches the bars.
QColor clmUnclaimedColour() {
    return C::mean(0xFF8DB4DC);
}

QColor clmWaitingColour() {
    return C::mean(0xFFD89A3C);
}

QString clmT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

// The page that holds a company's statement in a narrow window.
class ClmStatementPage : public PageFrame {
  public:
    ClmStatementPage(const QString& id, const QString& name, std::function<QCoro::Task<>()> reload) {
        setObjectName(QStringLiteral("clmStatementPage"));
        setHeader(new ClinicHeader(name, clmT("clm.title")));
        setBody(new CompanyStatement(id, name, std::move(reload)));
    }
};

}  // namespace

ClaimsPage::ClaimsPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("claimsPage"));
    // data_ and error_ are both empty here, so this draws the waiting body that stands until
    // load() has an outcome.
    redraw();
    Uncaught::spawn(load());
}

QString ClaimsPage::name(const Js& company) {
    return claim_rules::companyName(company);
}

QCoro::Task<> ClaimsPage::load() {
    QPointer<ClaimsPage> self(this);
    // In these three states no request is made. The reason becomes the error, and redraw() shows
    // it even if data_ still holds an earlier answer.
    if (AppSession::offline() || AppSession::pendingReg() || AppSession::demo()) {
        error_ = AppSession::localOnlyReason().value_or(clmT("ins.online"));
        redraw();
        co_return;
    }
    QCoro::Task<request_outcome::Fetched> asking = request_outcome::fetch(ApiClient::claims());
    const request_outcome::Fetched fetched = co_await asking;
    // The page may have been destroyed during the wait, so this test comes before any member is
    // touched.
    if (!self) co_return;
    fetched.settleData(data_, error_);
    // Leaves without raising loads_, so a failed attempt does not by itself give the statement a
    // new key.
    if (!fetched.reached) {
        redraw();
        co_return;
    }
    // Raised before redraw(), which builds the statement's key from it.
    ++loads_;
    const QList<Js> companies = data_ ? data_->list(QStringLiteral("companies")) : QList<Js>();
    // A selection survives the reload while its company is still listed. Otherwise the first
    // company takes its place: with "b" selected and only "a" and "c" returned, "a" is chosen.
    // With no companies it becomes empty.
    if (selected_.isEmpty() || !companyOf(selected_))
        selected_ = companies.isEmpty() ? QString() : companies.first().s(QStringLiteral("id"));
    redraw();
}

// Gives nothing before data has arrived or when the id is not listed; load() relies on this to
// notice a selection that has gone.
std::optional<Js> ClaimsPage::companyOf(const QString& id) const {
    if (!data_) return std::nullopt;
    for (const Js& c : data_->list(QStringLiteral("companies")))
        if (c.s(QStringLiteral("id")) == id) return c;
    return std::nullopt;
}

void ClaimsPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    const bool wide = e->size().width() >= kTwoPanesFrom;
    // Acts when the width crosses the limit, not on every step: going from 999 to 1000 lays the
    // page out again, going from 1000 to 1200 does not. Error and waiting bodies look the same at
    // any width and are left alone.
    if (wide == twoPanes_ || !data_ || error_) return;
    QPointer<ClaimsPage> self(this);
    // Laid out again once the resize is over: the panes are made anew.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->redraw();
        },
        Qt::QueuedConnection);
}

void ClaimsPage::changeEvent(QEvent* e) {
    // The captions are set when the widgets are made, so a new language needs new widgets. loads_
    // does not change here, so a statement already shown is kept.
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

// Rebuilds the page from the current fields. The tests below run in a fixed order, and later steps
// rely on the earlier ones: overview() and tiles() read data_ without checking it.
void ClaimsPage::redraw() {
    QPointer<ClaimsPage> self(this);
    auto* refresh = new RoundBtn(claim_parts::kRefreshGlyph, [self] {
        if (self) Uncaught::spawn(self->load());
    });
    refresh->setObjectName(QStringLiteral("clmRefresh"));
    refresh->setTip(clmT("clm.refresh"));
    std::optional<QString> subtitle;
    // Asks only for data_, so the total owed can stay in the header while the body shows an error.
    if (data_)
        subtitle = L::f(QStringLiteral("clm.owed"), {claim_parts::money(data_->d(QStringLiteral("owed")))});
    setHeader(new ClinicHeader(clmT("clm.title"), subtitle, {refresh}));

    // Lowered first and raised only where the panes are built, so each early return leaves it
    // right for resizeEvent().
    twoPanes_ = false;
    if (error_) {
        EmptyStateOptions o;
        o.message = *error_;
        auto* failed = new EmptyState(kClmEmptyGlyph, 9, clmT("clm.title"), o);
        failed->setObjectName(QStringLiteral("clmError"));
        setBody(failed);
        return;
    }
    if (!data_) {
        setBody(page_parts::waitingBody(QStringLiteral("clmLoading")));
        return;
    }
    if (data_->list(QStringLiteral("companies")).isEmpty()) {
        EmptyStateOptions o;
        o.message = clmT("clm.noneText");
        auto* none = new EmptyState(kClmEmptyGlyph, 1, clmT("clm.noneTitle"), o);
        none->setObjectName(QStringLiteral("clmEmpty"));
        setBody(none);
        return;
    }
    // The same limit as in resizeEvent() and openCompany(). All three have to agree, or a press
    // could select a company with no pane to show it.
    if (width() < kTwoPanesFrom) {
        setBody(overview(true));
        return;
    }
    twoPanes_ = true;
    auto* panes = new QWidget;
    auto* row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 12, 12);
    row->setSpacing(4);
    QWidget* list = overview(false);
    list->setFixedWidth(kListWidth);
    row->addWidget(list);
    if (const std::optional<Js> company = companyOf(selected_)) {
        const QString id = company->s(QStringLiteral("id"));
        // Each reload of the overview renews the statement, which then loads again; any other redraw
        // keeps the one shown.
        const QString key = id + u'/' + QString::number(loads_);
        // The object name holds the key the statement was made under. After the third load,
        // company "c7" has the key "c7/3"; another company or a fourth load gives a different key
        // and so a new statement.
        CompanyStatement* statement =
            statement_ && statement_->objectName() == key ? statement_.data() : nullptr;
        if (statement) {
            // Detached from the old panes before setBody() replaces them, since a parent widget
            // deletes its children.
            statement->setParent(nullptr);
        } else {
            statement = new CompanyStatement(id, name(*company), [self]() -> QCoro::Task<> {
                if (!self) co_return;
                QCoro::Task<> loading = self->load();
                co_await loading;
            });
            statement->setObjectName(key);
        }
        // A QPointer, so it turns null by itself once the statement is destroyed, for instance
        // with panes that gave way to another body.
        statement_ = statement;
        CoatCardOptions o;
        o.padding = QMargins(0, 0, 0, 0);
        o.margin = QMargins(0, 12, 0, 0);
        row->addWidget(new CoatCard(statement, o), 1);
        // setParent() hides a widget, so a reused statement stays invisible without this call.
        statement->show();
    } else {
        row->addStretch(1);
    }
    setBody(panes);
}

// `single` means that no statement stands beside the list. Only then are the open batches added
// below the cards, and the cards leave out the mark of the selected company.
QWidget* ClaimsPage::overview(bool single) {
    QVBoxLayout* col = nullptr;
    QScrollArea* scroll = page_parts::scrollColumn(&col);
    scroll->setObjectName(QStringLiteral("clmOverview"));
    col->addWidget(tiles());
    for (const Js& company : data_->list(QStringLiteral("companies")))
        col->addWidget(companyCard(company, single));
    col->addWidget(legend());
    if (single) {
        QList<Js> open;
        for (const Js& b : data_->list(QStringLiteral("open")))
            if (b.i(QStringLiteral("status")) == 1) open.append(b);
        if (!open.isEmpty()) {
            auto* heading = claim_parts::text(clmT("clm.openBatches"), [] { return T::bold(15); });
            heading->setObjectName(QStringLiteral("clmOpenBatches"));
            col->addWidget(heading);
            for (const Js& b : open) col->addWidget(openRow(b));
        }
    }
    col->addStretch(1);
    return scroll;
}

QWidget* ClaimsPage::tiles() {
    // Needs data_ to be set; redraw() comes this way only after testing it.
    const Js& d = *data_;
    const auto tile = [](int cat, const char* label, double amount, const QString& note, const char* key) {
        StatTileOptions o;
        o.note = note;
        auto* t = new StatTile(claim_parts::kOweGlyph, cat, clmT(label), claim_parts::money(amount), o);
        t->setObjectName(QString::fromLatin1(key));
        return t;
    };
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(
        tile(1, "clm.unclaimed", d.d(QStringLiteral("unclaimed")),
             L::n(QStringLiteral("clm.billsN"), d.i(QStringLiteral("unclaimedBills"))), "clmTileUnclaimed"),
        1);
    pair->addWidget(
        tile(7, "clm.waiting", d.d(QStringLiteral("waiting")),
             L::n(QStringLiteral("clm.batchesN"), d.i(QStringLiteral("waitingClaims"))), "clmTileWaiting"),
        1);
    col->addLayout(pair);
    // Takes the full width under the pair and has no count to show, so its note is empty.
    col->addWidget(tile(8, "clm.paidMonth", d.d(QStringLiteral("paidMonth")), {}, "clmTilePaid"));
    return box;
}

QWidget* ClaimsPage::companyCard(const Js& company, bool single) {
    const QString id = company.s(QStringLiteral("id"));
    const double owed = company.d(QStringLiteral("owed"));
    const double unclaimed = company.d(QStringLiteral("unclaimed"));
    const double waiting = company.d(QStringLiteral("waiting"));
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* first = new QHBoxLayout;
    first->addWidget(claim_parts::text(
                         name(company), [] { return T::semi(15); }, 2),
                     1);
    first->addWidget(claim_parts::amountText(owed, [] { return T::bold(15); }));
    col->addLayout(first);

    QList<SegBar::Segment> segments;
    // barParts() returns nothing for an owed amount of 0 or less, so one neutral segment fills the
    // bar instead. Otherwise, owed 400 with 100 unclaimed and 300 waiting gives the weights 250
    // and 750.
    if (owed <= 0) {
        segments.append({1, C::lineSoft()});
    } else {
        for (const claim_rules::BarPart& part : claim_rules::barParts(owed, unclaimed, waiting))
            segments.append({part.weight, part.which == 0 ? clmUnclaimedColour() : clmWaitingColour()});
    }
    auto* bar = new SegBar(segments, 8, name(company));
    bar->setObjectName(QStringLiteral("clmBar-") + id);
    col->addWidget(bar);

    // The unclaimed amount is stated even when it is 0, the waiting one only when there is
    // something to wait for.
    QStringList parts{L::f(QStringLiteral("clm.unclaimedOf"), {claim_parts::money(unclaimed)})};
    if (waiting > 0) parts << L::f(QStringLiteral("clm.waitingOf"), {claim_parts::money(waiting)});
    col->addWidget(claim_parts::text(format::joinDot(parts), [] { return T::reg(12.5, C::muted()); }));

    // Gives a value from kOverdueDays whole days on, so a company whose oldest batch went out 13
    // days ago gets no pill.
    if (const auto days = claim_rules::overdueDays(company.s(QStringLiteral("oldestSent")), Clock::now())) {
        Pill* late = dash::catPill(L::n(QStringLiteral("clm.sentAgo"), *days), 7, claim_parts::kWarningGlyph,
                                   QStringLiteral("clmLate-") + id);
        col->addWidget(late, 0, Qt::AlignLeading);
    }

    CoatCardOptions o;
    // load() sets selected_ in a narrow window as well, where no statement is beside the list;
    // without `single` here a card would be marked for no visible reason.
    const bool chosen = !single && id == selected_;
    o.border = chosen ? claim_parts::blue() : C::line();
    o.borderWidth = chosen ? 2 : 1;
    QPointer<ClaimsPage> self(this);
    // Captures its own copy of the company, because `company` refers to an element of a list that
    // does not outlive the drawing.
    auto* card = new CoatCard(inner, o, [self, company] {
        if (self) Uncaught::spawn(self->openCompany(company));
    });
    card->setObjectName(QStringLiteral("clmComp-") + id);
    return card;
}

QWidget* ClaimsPage::legend() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(14);
    row->addWidget(new LegendDot(clmUnclaimedColour(), clmT("clm.unclaimed")));
    row->addWidget(new LegendDot(clmWaitingColour(), clmT("clm.waiting")));
    row->addStretch(1);
    return box;
}

QWidget* ClaimsPage::openRow(const Js& batch) {
    // The batch carries only the company's id. If that id is not among the companies, the name is
    // empty, both in this title and for the page opened from the row.
    const std::optional<Js> company = companyOf(batch.s(QStringLiteral("compId")));
    const QString companyName = company ? name(*company) : QString();
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new GlyphBox(claim_parts::kBatchGlyph, 22, [] { return C::highText(); }));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = claim_parts::text(
        format::joinDot({L::f(QStringLiteral("clm.batchNo"), {batch.i(QStringLiteral("no"))}), companyName}),
        [] { return T::semi(14); }, 2);
    title->setObjectName(QStringLiteral("clmOpenTitle-") + batch.s(QStringLiteral("id")));
    texts->addWidget(title);
    const QString sentAt = batch.s(QStringLiteral("sentAt"));
    // Any payment replaces the sent date with the part-paid caption.
    const QString state = batch.d(QStringLiteral("paid")) > 0
                              ? clmT("clm.partPaid")
                              : L::f(QStringLiteral("clm.sentOn"),
                                     {sentAt.size() >= 10 ? format::ltrRun(sentAt.left(10)) : QString()});
    texts->addWidget(
        claim_parts::text(format::joinDot({claim_rules::monthLabel(batch.s(QStringLiteral("from"))), state}),
                          [] { return T::reg(12.5, C::muted()); }));
    row->addLayout(texts, 1);
    row->addWidget(claim_parts::amountText(batch.d(QStringLiteral("remaining")), [] { return T::bold(14); }));
    QPointer<ClaimsPage> self(this);
    const QString id = batch.s(QStringLiteral("id"));
    auto* card = new CoatCard(inner, {}, [self, id, companyName] {
        if (self) Uncaught::spawn(self->openBatch(id, companyName));
    });
    card->setObjectName(QStringLiteral("clmOpen-") + id);
    return card;
}

QCoro::Task<> ClaimsPage::openCompany(Js company) {
    QPointer<ClaimsPage> self(this);
    // The width at the time of the press decides. Here only the selection changes and the overview
    // is not requested again: another id gives another key and a new statement, while the same id
    // keeps the one shown.
    if (width() >= kTwoPanesFrom) {
        selected_ = company.s(QStringLiteral("id"));
        redraw();
        co_return;
    }
    // Lets the statement on the pushed page reload this overview while it is still open; it does
    // nothing if this page has gone.
    auto reload = [self]() -> QCoro::Task<> {
        if (!self) co_return;
        QCoro::Task<> loading = self->load();
        co_await loading;
    };
    QCoro::Task<QVariant> showing =
        dialogs::push(this, new ClmStatementPage(company.s(QStringLiteral("id")), name(company), reload));
    co_await showing;
    // The wait lasts until the pushed page closes, and this page may have been destroyed by then.
    // If it still exists, it loads again, as amounts may have changed meanwhile.
    if (!self) co_return;
    QCoro::Task<> loading = load();
    co_await loading;
}

// Pushes the batch page at any window width and, like the narrow path of openCompany(), loads
// again on return. The strings are taken by value, so they live in the coroutine and do not depend
// on the pressed row.
QCoro::Task<> ClaimsPage::openBatch(QString id, QString company) {
    QPointer<ClaimsPage> self(this);
    QCoro::Task<QVariant> showing = dialogs::push(this, new ClaimPage(id, company));
    co_await showing;
    if (!self) co_return;
    QCoro::Task<> loading = load();
    co_await loading;
}
