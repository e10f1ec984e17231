/*
 * Shows one claim batch as the server last returned it and rebuilds the whole page from that reply
 * whenever something changes. load() settles data_ and error_, and redraw() turns them into a
 * header and an error, waiting or content body. Buttons, bill rows and payment rows start
 * coroutines that ask the user first and then hand one request to run(), which holds off further
 * taps through busy_, reports a refusal, or reloads and syncs. The batch's status number decides
 * which widgets and actions appear. The page can be destroyed during a wait, so coroutines and
 * callbacks hold a QPointer and test it before touching members.
 */
#include "ui/pages/claims/claim_page.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/look.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_service.h"
#include "ui/billing/lazy_grid.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/claims/claim_parts.h"
#include "ui/pages/claims/claim_pay_sheet.h"
#include "ui/pages/claims/claim_reject_sheet.h"
#include "ui/pages/claims/claim_rules.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/stats/stats_csv.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

// The lookup happens at the call, so a text made through here changes language only when redraw()
// builds it again.
QString cpT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

// A date of the batch's life (its first ten characters), or nothing when the text is shorter.
QString cpDay(const QString& text) {
    // The text is cut, not parsed: "2024-05-01T09:30" gives "2024-05-01" with no time zone shift.
    return text.size() >= 10 ? format::ltrRun(text.left(10)) : QString();
}

// Blanks that never break, so that a short amount line stays whole.
QString cpWhole(const QString& text) {
    QString out = text;
    // replace() edits in place, hence the copy above.
    return out.replace(u' ', QChar(0x00A0));
}

}  // namespace

// The first redraw() runs with neither data_ nor error_ set, so the waiting body shows until the
// load started here has settled them.
ClaimPage::ClaimPage(QString batchId, QString companyName, QWidget* parent)
    : PageFrame(parent), id_(std::move(batchId)), company_(std::move(companyName)) {
    setObjectName(QStringLiteral("claimPage"));
    redraw();
    Uncaught::spawn(load());
}

Js ClaimPage::claim() const {
    return data_ ? data_->o(QStringLiteral("claim")) : Js();
}

// Only crossing the narrow limit needs a rebuild. narrow_ holds the choice made when amounts()
// last laid out its cards, and the waiting and error bodies have no cards to rearrange.
void ClaimPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    if (look::isNarrowWidth(e->size().width()) == narrow_ || !data_ || error_) return;
    QPointer<ClaimPage> self(this);
    // Queued so that the body is not replaced while its own resize is still being delivered. The
    // page may be gone by the time the call runs, hence the test inside.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->redraw();
        },
        Qt::QueuedConnection);
}

void ClaimPage::changeEvent(QEvent* e) {
    // Texts were translated when their widgets were built, so a new language needs a full rebuild.
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

// Used for the first fetch and again by run() after each accepted change. It leaves busy_ alone,
// so a reload inside run() draws the new data with the actions still held off.
QCoro::Task<> ClaimPage::load() {
    QPointer<ClaimPage> self(this);
    QCoro::Task<request_outcome::Fetched> asking = request_outcome::fetch(ApiClient::claim(id_));
    const request_outcome::Fetched fetched = co_await asking;
    // The page may have been closed while the request was out; members are touched only after this
    // test.
    if (!self) co_return;
    fetched.settleData(data_, error_);
    redraw();
}

// Nothing is patched in place: header and body are built anew from data_, error_ and busy_, so
// whoever changes one of these must call this afterwards. An error wins over kept data in the
// body, while the header depends on data_ alone and can still name the batch above an error text.
void ClaimPage::redraw() {
    QPointer<ClaimPage> self(this);
    const Js c = claim();
    QList<QWidget*> buttons;
    std::optional<QString> subtitle;
    QString title = cpT("clm.title");
    if (data_) {
        title = L::f(QStringLiteral("clm.batchNo"), {c.i(QStringLiteral("no"))});
        subtitle = format::joinDot({company_, claim_rules::monthLabel(c.s(QStringLiteral("from"))),
                                    L::n(QStringLiteral("clm.billsN"), c.i(QStringLiteral("bills")))});
        // Neither header button looks at busy_, so both stay usable while a change is running.
        auto* csvBtn = new RoundBtn(claim_parts::kCsvGlyph, [self] {
            if (self) Uncaught::spawn(self->csv());
        });
        csvBtn->setObjectName(QStringLiteral("clmCsv"));
        csvBtn->setTip(cpT("clm.csv"));
        auto* printBtn = new RoundBtn(claim_parts::kPrintGlyph, [self] {
            if (!self || !self->data_) return;
            // The page is passed as a parameter and not captured. Parameters are copied into the
            // coroutine's frame, but captures live in the lambda object, a temporary that is gone
            // once the coroutine has suspended.
            Uncaught::spawn([](QPointer<ClaimPage> page) -> QCoro::Task<> {
                // The coroutine starts at once, so data_ is still set from the test above when it
                // is dereferenced here.
                QCoro::Task<QVariant> printing =
                    dialogs::push(page, PrintPage::claimBatch(*page->data_, page->company_));
                co_await printing;
            }(self));
        });
        printBtn->setObjectName(QStringLiteral("clmPrint"));
        printBtn->setTip(cpT("clm.print"));
        buttons << csvBtn << printBtn;
    }
    setHeader(new ClinicHeader(title, subtitle, buttons));
    // The bills stay where the user scrolled them while an action runs and the batch reloads.
    const int scrolled = lines_ ? lines_->verticalScrollBar()->value() : 0;
    // Cleared after the old position was read and before a body is chosen, so lines() gives null
    // on the error and waiting bodies. Passing through one of those therefore forgets the
    // position.
    lines_ = nullptr;
    if (error_) {
        setBody(page_parts::failedText(*error_, QStringLiteral("clmPageError")));
        return;
    }
    if (!data_) {
        setBody(page_parts::waitingBody(QStringLiteral("clmPageLoading")));
        return;
    }
    setBody(content());
    // A scroll bar clamps a value to its current range, and the new grid has not been laid out
    // yet, so the position is put back on a later turn of the event loop.
    if (scrolled > 0 && lines_) {
        // run() redraws several times, so this grid may already have been replaced when the queued
        // call arrives; the QPointer is then null and the call does nothing.
        QPointer<LazyGrid> grid = lines_;
        QMetaObject::invokeMethod(
            this,
            [grid, scrolled] {
                if (!grid) return;
                grid->verticalScrollBar()->setValue(scrolled);
                grid->fill();
            },
            Qt::QueuedConnection);
    }
}

// Needs data_, which redraw() has checked. From top to bottom come the state and amounts, the
// bills, the payments and the buttons; only the bill list stretches, so it takes the height the
// others leave.
QWidget* ClaimPage::content() {
    const Js c = claim();
    const int status = int(c.i(QStringLiteral("status")));
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* top = new QWidget;
    auto* topCol = new QVBoxLayout(top);
    topCol->setContentsMargins(16, 12, 16, 4);
    topCol->setSpacing(10);
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(10);
    Pill* pill = claim_parts::claimStatePill(c);
    pill->setObjectName(QStringLiteral("clmState"));
    stateRow->addWidget(pill);
    // Any status other than 0 and 1 is worded as closed, here and in the hint below.
    const QString stateLine =
        status == 0   ? cpT("clm.st0Line")
        : status == 1 ? L::f(QStringLiteral("clm.sentOn"), {cpDay(c.s(QStringLiteral("sentAt")))})
                      : L::f(QStringLiteral("clm.closedOn"), {cpDay(c.s(QStringLiteral("closedAt")))});
    auto* line = claim_parts::text(stateLine, [] { return T::reg(13, C::muted()); });
    line->setObjectName(QStringLiteral("clmStateLine"));
    stateRow->addWidget(line, 1);
    topCol->addLayout(stateRow);
    topCol->addWidget(amounts());
    const QString hint = status == 0   ? cpT("clm.linesHint0")
                         : status == 1 ? cpT("clm.linesHint1")
                                       : cpT("clm.linesHint2");
    auto* hintText = claim_parts::text(hint, [] { return T::reg(12.5, C::muted()); });
    hintText->setObjectName(QStringLiteral("clmLinesHint"));
    topCol->addWidget(hintText);
    col->addWidget(top);

    // lineRow() reads from this list, so it must hold the new bills before setCount() lets the
    // grid ask for rows.
    lineList_ = data_->list(QStringLiteral("lines"));
    QPointer<ClaimPage> self(this);
    // The grid keeps this callback and needs a widget from it in any case, so a vanished page
    // yields an empty one.
    auto* grid =
        new LazyGrid(1, kLineHeight, [self](int i) { return self ? self->lineRow(i) : new QWidget; });
    grid->setObjectName(QStringLiteral("clmLines"));
    lines_ = grid;
    col->addWidget(grid, 1);
    grid->setCount(int(lineList_.size()));
    // The company's payments are left out while the status is 0, when the batch has not been sent.
    if (status >= 1) col->addWidget(payments());
    col->addWidget(actions());
    return body;
}

// Builds the four amount cards and also records narrow_, so the flag and the layout it describes
// change together. resizeEvent() relies on that.
QWidget* ClaimPage::amounts() {
    const Js c = claim();
    const int status = int(c.i(QStringLiteral("status")));
    const double rejected = c.d(QStringLiteral("rejected"));
    const double remaining = c.d(QStringLiteral("remaining"));
    QString rejectedLine;
    // Splits the rejected sum into its parts and leaves out a zero one: 50 rejected, with 50 moved
    // and 0 written off, shows only the moved part. cpWhole() keeps each part unbroken, so a tight
    // card can wrap between the parts but not inside one.
    if (rejected > 0) {
        QStringList parts;
        if (const double moved = c.d(QStringLiteral("moved")); moved > 0)
            parts << cpWhole(L::f(QStringLiteral("clm.movedOf"), {claim_parts::money(moved)}));
        if (const double off = c.d(QStringLiteral("writtenOff")); off > 0)
            parts << cpWhole(L::f(QStringLiteral("clm.offOf"), {claim_parts::money(off)}));
        rejectedLine = format::joinDot(parts);
    }
    struct Box {
        const char* label;
        double amount;
        std::function<QColor()> colour;
        QString under;
        const char* key;
    };
    // The order counts: the loop below marks index 3, so the remaining amount has to stay last.
    // The loop bound and the column count also assume four entries.
    const Box boxes[] = {
        {"ins.claimed", c.d(QStringLiteral("claimed")), [] { return C::ink(); }, {}, "clmClaimed"},
        {"clm.paid", c.d(QStringLiteral("paid")), [] { return C::okText(); }, {}, "clmPaid"},
        {"clm.rejected", rejected, [] { return C::critText(); }, rejectedLine, "clmRejected"},
        {"clm.remaining", remaining, [] { return C::ink(); }, {}, "clmRemaining"},
    };
    narrow_ = look::isNarrowWidth(width());
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("clmAmounts"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        const Box& b = boxes[i];
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        col->addWidget(claim_parts::text(
            cpT(b.label), [] { return T::reg(12, C::muted()); }, 2));
        // The colour function is copied into the style because b points into a local array that
        // ends with this method, while the text lives on.
        auto* value =
            claim_parts::amountText(b.amount, [colour = b.colour] { return T::bold(17, colour()); });
        value->setObjectName(QString::fromLatin1(b.key) + QStringLiteral("Amount"));
        col->addWidget(value);
        if (!b.under.isEmpty()) {
            auto* under = claim_parts::text(b.under, [] { return T::reg(11.5, C::muted()); });
            under->setObjectName(QString::fromLatin1(b.key) + QStringLiteral("Line"));
            col->addWidget(under);
        }
        col->addStretch(1);
        CoatCardOptions o;
        o.padding = QMargins(10, 8, 10, 8);
        o.radius = 10;
        o.shadow = false;
        // The remaining amount stands out only while the batch is sent and something is still
        // open; at 0, or in another status, its border is like the others.
        const bool marked = i == 3 && status == 1 && remaining > 0;
        o.border = marked ? C::highMark() : C::line();
        o.borderWidth = marked ? 2 : 1;
        auto* card = new CoatCard(inner, o);
        card->setObjectName(QString::fromLatin1(b.key));
        // Narrow pages get two rows of two: i = 0, 1, 2, 3 lands on (0,0), (0,1), (1,0), (1,1).
        // Wider ones put all four in row 0.
        if (narrow_)
            grid->addWidget(card, i / 2, i % 2);
        else
            grid->addWidget(card, 0, i);
    }
    // Equal stretch gives the columns equal shares whatever their texts. This c is the column and
    // hides the batch object above.
    for (int c = 0; c < (narrow_ ? 2 : 4); ++c) grid->setColumnStretch(c, 1);
    return box;
}

// Called by the grid for one index at a time. Status and busy_ are read when the row is built, so
// existing rows take on a change of either only through redraw(). value() gives a default object
// for an index outside the list.
QWidget* ClaimPage::lineRow(int index) {
    const Js l = lineList_.value(index);
    const int status = int(claim().i(QStringLiteral("status")));
    const QString visitId = l.s(QStringLiteral("visitId"));
    const double moved = l.d(QStringLiteral("moved"));
    const double off = l.d(QStringLiteral("writtenOff"));
    const bool rejected = moved + off > 0;
    const QString approval = l.s(QStringLiteral("approval"));
    // Only a literal true counts as needing approval, and a number already entered cancels it, so
    // the warning and the approval pill exclude each other.
    const bool needsApproval = l[QStringLiteral("apprNeed")] == OJson(true) && approval.isEmpty();

    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    auto* first = new QHBoxLayout;
    QStringList who{format::ownRun(l.s(QStringLiteral("patient")))};
    // A file number below 1 is left out and the patient's name stands alone.
    if (const long long fileNo = l.i(QStringLiteral("fileNo")); fileNo >= 1)
        who << u'#' + format::ltrRun(QString::number(fileNo));
    // The bill's texts are held to one line because the grid is told a fixed kLineHeight for its
    // rows.
    first->addWidget(claim_parts::text(
                         format::joinDot(who), [] { return T::semi(14); }, 1),
                     1);
    first->addWidget(claim_parts::amountText(l.d(QStringLiteral("claimed")), [] { return T::bold(14); }));
    col->addLayout(first);
    col->addWidget(claim_parts::text(
        format::joinDot({format::ltrRun(l.s(QStringLiteral("at"))),
                         L::f(QStringLiteral("ins.card"), {format::ltrRun(l.s(QStringLiteral("memberNo")))}),
                         l.s(QStringLiteral("services"))}),
        [] { return T::reg(12.5, C::muted()); }, 1));
    col->addWidget(claim_parts::text(
        format::joinDot(
            {L::f(QStringLiteral("clm.grossOf"), {claim_parts::money(l.d(QStringLiteral("gross")))}),
             L::f(QStringLiteral("clm.patientOf"),
                  {claim_parts::money(l.d(QStringLiteral("patientShare")))})}),
        [] { return T::reg(12.5, C::muted()); }, 1));
    // This condition has to cover every pill added below: a pill for a new case would not appear
    // until its case is named here too. Without one, the row gets no pill area.
    if (needsApproval || !approval.isEmpty() || rejected) {
        auto* pills = new QWidget;
        auto* flow = new FlowLayout(pills, 6, 4);
        if (needsApproval)
            flow->addWidget(dash::catPill(cpT("clm.noAppr"), 7, claim_parts::kWarningGlyph,
                                          QStringLiteral("clmNoApprPill-") + visitId));
        else if (!approval.isEmpty())
            flow->addWidget(dash::plainPill(L::f(QStringLiteral("ins.apprOf"), {format::ltrRun(approval)})));
        // Moved and written-off amounts can both be present, so these are separate tests. The
        // visit id in the names tells one bill's pills from another's.
        if (moved > 0)
            flow->addWidget(dash::catPill(L::f(QStringLiteral("clm.movedLine"), {claim_parts::money(moved)}),
                                          5, {}, QStringLiteral("clmMovedPill-") + visitId));
        if (off > 0)
            flow->addWidget(dash::catPill(L::f(QStringLiteral("clm.offLine"), {claim_parts::money(off)}), 5,
                                          {}, QStringLiteral("clmOffPill-") + visitId));
        if (rejected && !l.s(QStringLiteral("note")).isEmpty())
            flow->addWidget(dash::plainPill(l.s(QStringLiteral("note"))));
        col->addWidget(pills);
    }
    col->addStretch(1);
    CoatCardOptions o;
    o.padding = QMargins(12, 8, 12, 8);
    o.radius = 12;
    o.shadow = false;
    if (rejected) {
        QColor tint = C::critFill();
        // Scales the palette's alpha instead of setting it: 1.0 becomes 0.35 and 0.6 becomes 0.21,
        // so a colour that is already translucent grows fainter in proportion.
        tint.setAlphaF(tint.alphaF() * 0.35);
        o.fill = tint;
    }
    std::function<void()> onTap;
    // A closed batch, or a change under way, leaves onTap empty and the card without an action.
    // The handler keeps its own copy of the bill, while line() reads the batch's status afresh at
    // the tap.
    if (status != 2 && !busy_) {
        QPointer<ClaimPage> self(this);
        onTap = [self, l] {
            if (self) Uncaught::spawn(self->line(l));
        };
    }
    auto* card = new CoatCard(inner, o, onTap);
    card->setObjectName(QStringLiteral("clmLine-") + visitId);
    return card;
}

QWidget* ClaimPage::payments() {
    // Payments can be taken out only while the status is 1; a closed batch lists them without the
    // button.
    const bool removable = claim().i(QStringLiteral("status")) == 1;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("clmPays"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(16, 8, 16, 8);
    col->setSpacing(6);
    col->addWidget(claim_parts::text(cpT("clm.companyPays"), [] { return T::semi(14); }));
    const QList<Js> pays = data_->list(QStringLiteral("pays"));
    if (pays.isEmpty()) {
        auto* none = page_parts::muted(cpT("clm.noPays"), 13);
        none->setObjectName(QStringLiteral("clmNoPays"));
        col->addWidget(none);
    }
    QPointer<ClaimPage> self(this);
    for (const Js& p : pays) {
        const QString payId = p.s(QStringLiteral("id"));
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("clmPayRow-") + payId);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new GlyphBox(claim_parts::kPaidGlyph, 20, [] { return C::okText(); }));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        const QString ref = p.s(QStringLiteral("ref"));
        // A payment without a reference is headed by the general word for a payment.
        texts->addWidget(claim_parts::text(
            format::joinDot({ref.isEmpty() ? cpT("clm.payment") : format::ownRun(ref),
                             format::ownRun(p.s(QStringLiteral("note")))}),
            [] { return T::semi(13.5); }, 1));
        texts->addWidget(claim_parts::text(
            format::joinDot({format::ltrRun(p.s(QStringLiteral("date"))), p.s(QStringLiteral("by"))}),
            [] { return T::reg(12, C::muted()); }, 1));
        line->addLayout(texts, 1);
        line->addWidget(claim_parts::amountText(p.d(QStringLiteral("amount")), [] { return T::bold(14); }));
        if (removable) {
            auto* remove = new IconBtn(claim_parts::kRemoveGlyph);
            remove->setObjectName(QStringLiteral("clmPayRemove-") + payId);
            remove->setColor(C::danger());
            remove->setTip(cpT("clm.payRemove"));
            // During a change the button stays in place without a handler, so the row does not
            // shift.
            if (!busy_)
                remove->setOnTap([self, p] {
                    if (self) Uncaught::spawn(self->removePay(p));
                });
            line->addWidget(remove);
        }
        col->addWidget(row);
    }
    return box;
}

// Offers the moves that lead out of the present status: send or delete from 0, pay, close or take
// back from 1, and reopen from anything else.
QWidget* ClaimPage::actions() {
    const Js c = claim();
    const int status = int(c.i(QStringLiteral("status")));
    const double remaining = c.d(QStringLiteral("remaining"));
    QPointer<ClaimPage> self(this);
    auto* bar = new QWidget;
    bar->setFixedHeight(46);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Adds one button to the bar. One that is switched off, or drawn while busy_ is set, still
    // appears but gets no handler. The outer lambda may capture by reference because it is used
    // only inside this method; the press handler outlives it and so copies self and action.
    const auto button = [&](const QString& label, BtnKind kind, const char* key, bool on,
                            std::function<void(ClaimPage*)> action) {
        auto* b = new Btn(label, kind);
        b->setObjectName(QString::fromLatin1(key));
        b->setHeight(46);
        if (on && !busy_)
            b->setOnPressed([self, action] {
                if (self) action(self);
            });
        // The first button of a state takes what the others leave.
        const bool first = row->count() == 0;
        b->setFullWidth(first);
        row->addWidget(b, first ? 1 : 0);
        return b;
    };
    // Makes the press action for the moves that act() handles. It keeps the bare pointers until
    // the press, so the arguments must be string literals or live as long.
    const auto acting = [](const char* act, const char* label, const char* question) {
        return [act, label, question](ClaimPage* page) {
            Uncaught::spawn(page->act(QString::fromLatin1(act), QString::fromLatin1(label),
                                      QString::fromLatin1(question)));
        };
    };
    if (status == 0) {
        button(cpT("clm.send"), BtnKind::primary, "clmSend", true, acting("send", "clm.send", "clm.sendAsk"))
            ->setFill(claim_parts::blue());
        button(cpT("clm.delete"), BtnKind::danger, "clmDelete", true,
               acting("delete", "clm.delete", "clm.deleteAsk"));
    } else if (status == 1) {
        // claim_rules decides from the remaining amount alone whether Pay and Close respond.
        button(cpT("clm.pay"), BtnKind::success, "clmPay", claim_rules::mayPay(remaining),
               [](ClaimPage* page) { Uncaught::spawn(page->pay()); });
        button(cpT("clm.close"), BtnKind::primary, "clmClose", claim_rules::mayClose(remaining),
               acting("close", "clm.close", "clm.closeAsk"));
        // Taking back is offered only while nothing has been paid or rejected: paid 0 with
        // rejected 20 already hides it.
        if (c.d(QStringLiteral("paid")) <= 0 && c.d(QStringLiteral("rejected")) <= 0) {
            Btn* back = button({}, BtnKind::ghost, "clmUnsend", true,
                               acting("unsend", "clm.unsend", "clm.unsendAsk"));
            // The button has no label, so the tooltip and the accessible name carry its words.
            back->setIcon(claim_parts::kReopenGlyph);
            back->setToolTip(cpT("clm.unsend"));
            back->setAccessibleName(cpT("clm.unsend"));
        }
    } else {
        Btn* reopen = button(cpT("clm.reopen"), BtnKind::ghost, "clmReopen", true,
                             acting("reopen", "clm.reopen", "clm.reopenAsk"));
        reopen->setIcon(claim_parts::kReopenGlyph);
    }
    return new BottomBar(bar, QMargins(16, 10, 16, 10));
}

// The one path for server changes. False means refused or failed, but also that the page went away
// before the reply was judged, when the server may still have made the change. True stands once
// the change was accepted, even if the page disappears during the reload or sync.
QCoro::Task<bool> ClaimPage::run(std::function<QCoro::Task<Js>()> request, QString title) {
    QPointer<ClaimPage> self(this);
    // Set before redraw(), which builds the widgets without handlers because of it.
    busy_ = true;
    redraw();
    std::optional<Js> reply;
    std::exception_ptr failure;
    try {
        // Calling request() inside the try also catches what it throws before the first wait.
        QCoro::Task<Js> asking = request();
        reply = co_await asking;
    } catch (...) {
        // co_await is not allowed inside a catch block, so the exception is kept and reported
        // further down.
        failure = std::current_exception();
    }
    if (!self) co_return false;
    const std::optional<QString> told =
        request_outcome::outcomeText(failure, reply, QStringLiteral("ins.online"));
    if (told) {
        // Released before the alert, so the page behind it is drawn with its actions again. No
        // member is touched after the alert, so no further test of self is needed.
        busy_ = false;
        redraw();
        QCoro::Task<> telling = dialogs::alert(this, title, *told);
        co_await telling;
        co_return false;
    }
    // busy_ is still set here: load() shows the new figures, but the actions come back only with
    // the last redraw().
    QCoro::Task<> loading = load();
    co_await loading;
    if (!self) co_return true;
    // The bills the server changed come back through the change feed.
    if (!AppSession::offline()) {
        // The outcome is not looked at, since the change is already accepted and a sync that fails
        // does not undo it.
        QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
        co_await syncing;
        if (!self) co_return true;
    }
    busy_ = false;
    redraw();
    co_return true;
}

// Serves send, delete, close, take back and reopen, which differ only in their names and question.
// The label is at once the dialog title, the yes button and the title of a failure alert.
QCoro::Task<> ClaimPage::act(QString act, QString labelKey, QString questionKey) {
    QPointer<ClaimPage> self(this);
    const QString label = L::t(labelKey);
    dialogs::ConfirmOptions o;
    o.yes = label;
    QCoro::Task<bool> asking = dialogs::confirm(this, label, L::t(questionKey), o);
    const bool yes = co_await asking;
    if (!yes || !self) co_return;
    // The request owns copies of what it sends and so does not reach back into the page.
    const QString id = id_;
    QCoro::Task<bool> running = run([id, act] { return ApiClient::claimAct(id, act); }, label);
    const bool accepted = co_await running;
    // A deleted batch leaves nothing to show, so the page closes itself, but only while it is on
    // top: pop() would otherwise take away a page opened over it during the wait.
    if (accepted && self && act == QLatin1String("delete"))
        if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
}

QCoro::Task<> ClaimPage::pay() {
    QPointer<ClaimPage> self(this);
    // The remaining amount is both the suggested payment and the limit the sheet checks against.
    // Leaving the sheet without saving gives no entry, and nothing is sent.
    QCoro::Task<std::optional<ClaimPayEntry>> asking =
        ClaimPaySheet::ask(this, claim().d(QStringLiteral("remaining")));
    const std::optional<ClaimPayEntry> entry = co_await asking;
    if (!entry || !self) co_return;
    // One id for this submission: a repeat after a lost reply names the same payment.
    const QString payId = MedStore::newId();
    const QString id = id_;
    const ClaimPayEntry e = *entry;
    QCoro::Task<bool> running =
        run([id, payId, e] { return ApiClient::claimPay(id, payId, e.amount, e.date, e.reference, e.note); },
            L::t(QStringLiteral("clm.pay")));
    // The result is not needed: run() has already shown either the new figures or the reason.
    co_await running;
}

// The payment is taken by value, so it outlasts the row whose button started this. The question
// names its amount and date to tell it from the batch's other payments.
QCoro::Task<> ClaimPage::removePay(Js payment) {
    QPointer<ClaimPage> self(this);
    const QString title = L::t(QStringLiteral("clm.payRemove"));
    dialogs::ConfirmOptions o;
    o.yes = title;
    QCoro::Task<bool> asking = dialogs::confirm(
        this, title,
        L::f(QStringLiteral("clm.payRemoveAsk"), {claim_parts::money(payment.d(QStringLiteral("amount"))),
                                                  format::ltrRun(payment.s(QStringLiteral("date")))}),
        o);
    const bool yes = co_await asking;
    if (!yes || !self) co_return;
    const QString id = id_;
    const QString payId = payment.s(QStringLiteral("id"));
    QCoro::Task<bool> running = run([id, payId] { return ApiClient::claimPayRemove(id, payId); }, title);
    co_await running;
}

// What a tap does depends on the status at that moment: 0 edits the approval number, 1 records a
// rejection, and any other does nothing.
QCoro::Task<> ClaimPage::line(Js line) {
    QPointer<ClaimPage> self(this);
    const int status = int(claim().i(QStringLiteral("status")));
    const QString visitId = line.s(QStringLiteral("visitId"));
    if (status == 0) {
        const QString title = L::t(QStringLiteral("ins.approval"));
        dialogs::PromptOptions o;
        o.initial = line.s(QStringLiteral("approval"));
        o.maxLength = 60;
        QCoro::Task<std::optional<QString>> asking = dialogs::prompt(
            this, title,
            L::f(QStringLiteral("clm.apprFor"), {format::ownRun(line.s(QStringLiteral("patient")))}), o);
        const std::optional<QString> typed = co_await asking;
        if (!typed || !self) co_return;
        // Blanks alone become an empty text and are still sent, whereas a cancelled prompt has no
        // value and ended above.
        const QString approval = typed->trimmed();
        // The approval belongs to the bill, so the request names the visit and not the batch;
        // run() still reloads the batch, which carries the bill's line.
        QCoro::Task<bool> running =
            run([visitId, approval] { return ApiClient::insBillEdit(visitId, approval); }, title);
        co_await running;
    } else if (status == 1) {
        QCoro::Task<std::optional<ClaimRejectEntry>> asking = ClaimRejectSheet::ask(this, line);
        const std::optional<ClaimRejectEntry> entry = co_await asking;
        if (!entry || !self) co_return;
        const QString id = id_;
        const ClaimRejectEntry e = *entry;
        QCoro::Task<bool> running = run(
            [id, visitId, e] { return ApiClient::claimReject(id, visitId, e.amount, e.toPatient, e.note); },
            L::t(QStringLiteral("clm.reject")));
        co_await running;
    }
}

// Goes around run() because it changes nothing in the batch: no busy_, no reload and no sync. The
// batch is asked for again with the flag that brings the "csv" text.
QCoro::Task<> ClaimPage::csv() {
    QPointer<ClaimPage> self(this);
    const QString title = L::t(QStringLiteral("clm.csv"));
    // Only the number reaches the file name, whatever else the batch carries.
    const QString name = claim_rules::csvName(claim().i(QStringLiteral("no")));
    std::optional<Js> reply;
    QString path;
    std::exception_ptr failure;
    // Fetching and saving share one try, so an exception from either ends in the same alert.
    try {
        QCoro::Task<Js> asking = ApiClient::claim(id_, true);
        reply = co_await asking;
        // A refused reply writes no file and leaves path empty; the outcome test below deals with
        // it.
        if (request_outcome::accepted(*reply)) {
            QCoro::Task<QString> saving =
                stats_csv::save(name, claim_rules::neutralised(reply->s(QStringLiteral("csv"))));
            path = co_await saving;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page was closed meanwhile, a file already written stays where it is and only the
    // message is dropped.
    if (!self) co_return;
    const std::optional<QString> told =
        request_outcome::outcomeText(failure, reply, QStringLiteral("ins.online"));
    if (told) {
        QCoro::Task<> telling = dialogs::alert(this, title, *told);
        co_await telling;
        co_return;
    }
    dialogs::toast(this, L::f(QStringLiteral("clm.csvSaved"), {path}));
    stats_csv::show(path);
}
