/*
 * Shows one day's cash box and rebuilds its header and body from the page's fields whenever one of
 * them changes. Three coroutines started by the constructor fill those fields independently: the
 * day's box, the week's totals and the dues. After waiting, they check that the page still exists
 * before touching it, then call redraw. Choosing another day sets day_ and starts a new load,
 * while the week and the dues are kept. The builder methods only read the fields, so a change must
 * be stored before redraw is called.
 */
#include "ui/pages/cashbox/cash_page.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/med_essentials.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/dash_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/charts/column_chart.h"
#include "nuv_ui/charts/seg_bar.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/dues/due_page.h"
#include "ui/pages/main/cash_days.h"
#include "ui/pages/print/print_page.h"
#include "ui/parts/band_header.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

constexpr int kCashPrintGlyph = 59565;  // "print"
constexpr int kCashPrevGlyph = 58848;   // "chevron_left"
constexpr int kCashNextGlyph = 58849;   // "chevron_right"
constexpr int kCashTotalGlyph = 59472;  // "account_balance_wallet"
constexpr int kCashWeekGlyph = 57931;   // "insert_chart"
constexpr int kCashUsersGlyph = 59375;  // "group"
constexpr int kCashListGlyph = 59568;   // "receipt"
constexpr int kCashErrorGlyph = 58045;  // "cloud_off"
constexpr int kCashNoneGlyph = 59568;
constexpr double kCashNextFaded = 0.38;
// Page width in pixels from which the receipts stand beside the other cards instead of below them.
constexpr int kCashWideFrom = 900;

// The first user gets the accent colour, the next four the fixed ones, and then the cycle starts
// again: position 5 is the accent, position 7 is others[1]. The 5 must stay one more than the
// length of the array, and the position must not be negative.
QColor cashUserColour(int position) {
    static const QRgb others[] = {0xFF5B67C9, 0xFFC27C12, 0xFFB8437E, 0xFF3F8CC2};
    const int at = position % 5;
    return at == 0 ? C::accent() : C::mean(others[at - 1]);
}

KitText* cashText(const QString& text, KitText::Style style, const QString& key = {}) {
    auto* t = new KitText(text, std::move(style));
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

}  // namespace

CashPage::CashPage(QWidget* parent) : PageFrame(parent), day_(format::today().date()) {
    setObjectName(QStringLiteral("cashPage"));
    redraw();
    // The loads do not wait for one another, so the receipts can appear while the week or the dues
    // are still on their way, or when those fail.
    Uncaught::spawn(load());
    Uncaught::spawn(loadWeek());
    Uncaught::spawn(loadDues());
}

void CashPage::changeEvent(QEvent* e) {
    // Texts are looked up while the widgets are built, so a new language needs a rebuild. It uses
    // the values already held and sends no request.
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

void CashPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    // True only when the width crosses the limit: going from 880 to 920 asks for a redraw, going
    // on from 920 to 1000 does not. wide_ itself is updated in redraw.
    if ((e->size().width() >= kCashWideFrom) != wide_) {
        QPointer<CashPage> self(this);
        // Queued so that the header and body are not replaced while Qt is still delivering this
        // resize. If several are queued, the later ones read the current width again, so the last
        // one settles the form.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->redraw();
            },
            Qt::QueuedConnection);
    }
}

QCoro::Task<> CashPage::load() {
    // The page can be destroyed while the coroutine waits. The pointer then reads null, and no
    // member may be touched before it has been checked.
    QPointer<CashPage> self(this);
    // Kept apart from day_, which setDay may change during the wait; comparing the two afterwards
    // shows whether the reply still belongs to the page.
    const QDate asked = day_;
    busy_ = true;
    redraw();
    std::optional<Js> reply;
    std::exception_ptr failure;
    try {
        QCoro::Task<Js> asking = ApiClient::cashbox(format::ymd(asked));
        reply = co_await asking;
    } catch (...) {
        // Only stored here, so that a failure passes the same test as a reply: one for a day no
        // longer shown must not put its error on the page.
        failure = std::current_exception();
    }
    // Another day is shown now: its own load tells what it holds, so the caption and the figures agree.
    if (!self || self->day_ != asked) co_return;
    if (failure) {
        error_ = request_outcome::failureText(failure, QStringLiteral("mat.online"));
    } else if (request_outcome::accepted(*reply)) {
        box_ = CashBox::fromReply(*reply);
        error_.reset();
    } else {
        // A refusal drops the held box, while a failed request above leaves it in place. In both
        // cases error_ is set, and redraw tests it before box_, so no old figures are drawn.
        box_.reset();
        error_ = request_outcome::refusalText(*reply, QStringLiteral("error"));
    }
    // Reached only by a load of the shown day. One that left early does not clear the flag,
    // because the load of the newer day is responsible for it.
    busy_ = false;
    redraw();
}

QCoro::Task<> CashPage::loadWeek() {
    QPointer<CashPage> self(this);
    // The request is made only from server build 12 on. Below that week_ stays empty, the card is
    // left out and weekLoaded() stays false.
    if (AppSession::med().serverBuild < 12) co_return;
    std::optional<QList<CashWeekDay>> days;
    try {
        QCoro::Task<Js> asking = ApiClient::cashDays();
        const Js reply = co_await asking;
        if (self && request_outcome::accepted(reply)) {
            // A refused reply skips this block and leaves days empty, which ends the same way as
            // an exception. Storing the reply is part of the same try, so an exception from it
            // also leaves the card out.
            days = cash_box::week(reply);
            QCoro::Task<> storing = LocalStore::setJson(CashDays::key(), CashDays::entryOf(reply));
            co_await storing;
        }
    } catch (...) {
        // The week is an aid: without it the card is left out and the day before shows "—".
        days.reset();
    }
    if (!self) co_return;
    // Marks that the attempt has ended, not that it brought days: it is set after a refusal or a
    // failure too.
    weekDone_ = true;
    if (!days) co_return;
    week_ = std::move(*days);
    redraw();
}

QCoro::Task<> CashPage::loadDues() {
    QPointer<CashPage> self(this);
    std::optional<std::pair<double, int>> due;
    try {
        QCoro::Task<std::pair<double, int>> counting = MedStore::clinicDue(AppSession::clinicScope());
        due = co_await counting;
    } catch (...) {
        // The tile keeps "…".
        due.reset();
    }
    if (!self || !due) co_return;
    // If the day's reply is still awaited, the redraw shows the busy bar again and the figure
    // waits in dues_ until the cards are built.
    dues_ = due;
    redraw();
}

void CashPage::setDay(const QDate& day) {
    // Today is read anew at each call, so a page left open past midnight can move on to the new
    // day.
    if (!day.isValid() || day > format::today().date()) return;
    // Must come before load, which copies day_ as the day it asks for. Choosing the day already
    // shown simply loads it again.
    day_ = day;
    Uncaught::spawn(load());
}

void CashPage::move(int days) {
    // Going through setDay keeps the rule about later days in one place: a step of 1 from today
    // changes nothing.
    setDay(day_.addDays(days));
}

void CashPage::redraw() {
    // Set before the body is built, because bodyOf chooses between one and two columns by it.
    wide_ = width() >= kCashWideFrom;
    setHeader(header());
    // The order of these tests matters. During a load box_ may still hold the previous day's
    // figures and error_ the previous failure, and neither may appear under the new day's caption.
    if (busy_) {
        auto* wait = new QWidget;
        auto* col = new QVBoxLayout(wait);
        col->setContentsMargins(16, 16, 16, 16);
        col->addWidget(page_parts::busyBar(QStringLiteral("cashLoading")));
        col->addStretch();
        setBody(wait);
    } else if (error_) {
        EmptyStateOptions o;
        o.message = *error_;
        o.actionLabel = L::t(QStringLiteral("st.retry"));
        QPointer<CashPage> self(this);
        // Retrying asks for the shown day only; the week and the dues are not requested again.
        o.onAction = [self] {
            if (self) Uncaught::spawn(self->load());
        };
        auto* failed = new EmptyState(kCashErrorGlyph, 3, L::t(QStringLiteral("cash.needsNet")), o);
        failed->setObjectName(QStringLiteral("cashError"));
        setBody(failed);
    } else if (box_) {
        setBody(bodyOf(*box_));
    }
}

QWidget* CashPage::header() {
    std::optional<QString> subtitle;
    QList<QWidget*> actions;
    // The same condition under which redraw shows the box. Without it the subtitle and the print
    // button could refer to a box that is held but not on the screen.
    if (box_ && !busy_ && !error_) {
        subtitle = L::t(box_->all ? QStringLiteral("cash.totalAll") : QStringLiteral("cash.totalMine"));
        if (!box_->items.isEmpty()) {
            QPointer<CashPage> self(this);
            auto* print = new RoundBtn(kCashPrintGlyph, [self] {
                // The box is read at the tap and not copied when the button is built, so both the
                // page and the box are checked again here.
                if (!self || !self->box_) return;
                // The coroutine lambda captures nothing and takes its values as parameters.
                // Parameters are copied into the coroutine's frame, whereas captures would vanish
                // with the temporary lambda at the first suspension. The printed text is made
                // before the call, so a later change of box_ does not affect it.
                Uncaught::spawn([](QPointer<CashPage> page, QString day, QString html) -> QCoro::Task<> {
                    QCoro::Task<QVariant> printing = dialogs::push(page, PrintPage::cash(day, html));
                    co_await printing;
                }(self, self->box_->day, cash_box::html(*self->box_)));
            });
            print->setObjectName(QStringLiteral("cashPrint"));
            print->setTip(L::t(QStringLiteral("cash.print")));
            actions << print;
        }
    }
    return new BandHeader(L::t(QStringLiteral("cash.title")), subtitle, actions, dayRow());
}

QWidget* CashPage::dayRow() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 8);
    line->setSpacing(8);
    QPointer<CashPage> self(this);
    // In Arabic the two arrow glyphs change places while the actions stay: the first button still
    // goes a day back and the last one a day forward.
    const bool rtl = L::lang() == QLatin1String("ar");
    auto* prev = new RoundBtn(rtl ? kCashNextGlyph : kCashPrevGlyph, [self] {
        if (self) self->move(-1);
    });
    prev->setObjectName(QStringLiteral("cashPrev"));
    prev->setTip(L::t(QStringLiteral("cash.prev")));
    line->addWidget(prev);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(0);
    auto* caption = cashText(
        dash::weekdayDayMonth(day_), [] { return T::bold(15, C::onDeep()); }, QStringLiteral("cashDay"));
    caption->setWrap(false);
    caption->setAlignment(Qt::AlignCenter);
    middle->addWidget(caption);
    const QDate today = format::today().date();
    // With today the 10th, the 10th and the 9th are shown as words, and the 8th or earlier as a
    // written date.
    const QString when = day_ == today               ? L::t(QStringLiteral("qk.today"))
                         : day_ == today.addDays(-1) ? L::t(QStringLiteral("cash.yesterday"))
                                                     : format::ymd(day_);
    auto* sub = cashText(
        when, [] { return T::reg(12, C::onDeepMuted()); }, QStringLiteral("cashDaySub"));
    // Only the written date is forced left to right; the words for today and yesterday follow the
    // language's direction.
    sub->setLtr(day_ < today.addDays(-1));
    sub->setAlignment(Qt::AlignCenter);
    middle->addWidget(sub);
    line->addLayout(middle, 1);
    // Also holds when the shown day lies after today, as when the device's clock has been set
    // back.
    const bool onToday = day_ >= today;
    auto* next = new RoundBtn(
        rtl ? kCashPrevGlyph : kCashNextGlyph, onToday ? std::function<void()>() : [self] {
            if (self) self->move(1);
        });
    next->setObjectName(QStringLiteral("cashNext"));
    next->setTip(L::t(QStringLiteral("cash.next")));
    next->setEnabled(!onToday);
    if (onToday) {
        // The button owns the effect once it is set, so the fading goes away with the button at
        // the next redraw.
        auto* fade = new QGraphicsOpacityEffect(next);
        fade->setOpacity(kCashNextFaded);
        next->setGraphicsEffect(fade);
    }
    line->addWidget(next);
    return row;
}

QWidget* CashPage::bodyOf(const CashBox& box) {
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("cashBody"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // In one column the bar is always there, so the content's width does not change with the
    // number of cards. The wide form below sets it back to appear only when needed.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    // This layout has no parent yet, and neither do the cards added to it. Both branches below
    // must attach it to a widget, which then takes over the cards.
    auto* side = new QVBoxLayout;
    side->setSpacing(12);
    side->addWidget(totalCard(box));
    if (!week_.isEmpty()) side->addWidget(weekCard());
    // With a single collector the split would only repeat the total, so the card needs at least
    // two.
    if (box.users.size() > 1) side->addWidget(usersCard(box));
    QWidget* receipts = receiptsCard(box);
    if (wide_) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* outer = new QHBoxLayout(content);
        outer->setContentsMargins(16, 16, 16, 16);
        auto* frame = new QWidget;
        // At the full 1180 px, the fixed 420 and the gap of 16 leave 744 for the receipts. At a
        // page width of 900, the outer margins of 32 bring that down to 432 at most.
        frame->setMaximumWidth(1180);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        auto* start = new QWidget;
        start->setFixedWidth(420);
        start->setLayout(side);
        side->setContentsMargins(0, 0, 0, 0);
        side->addStretch();
        row->addWidget(start, 0, Qt::AlignTop);
        row->addWidget(receipts, 1, Qt::AlignTop);
        outer->addWidget(frame, 1, Qt::AlignHCenter | Qt::AlignTop);
    } else {
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(16, 16, 16, 16);
        col->setSpacing(12);
        side->setContentsMargins(0, 0, 0, 0);
        col->addLayout(side);
        col->addWidget(receipts);
        col->addStretch();
    }
    area->setWidget(content);
    return area;
}

QWidget* CashPage::totalCard(const CashBox& box) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new CatIcon(kCashTotalGlyph, 1, 38, 12));
    head->addWidget(cashText(
                        L::t(day_ == format::today().date() ? QStringLiteral("cash.inToday")
                                                            : QStringLiteral("cash.inDay")),
                        [] { return T::semi(14, C::muted()); }, QStringLiteral("cashTotalCaption")),
                    1);
    col->addLayout(head);
    auto* total = cashText(
        format::n0(box.total), [] { return T::bold(34); }, QStringLiteral("cashTotalText"));
    total->setWrap(false);
    total->setLtr(true);
    col->addWidget(total, 0, Qt::AlignLeading);
    auto* minis = new QHBoxLayout;
    minis->setSpacing(8);
    minis->addWidget(mini(L::t(QStringLiteral("cash.receipts")), QString::number(box.items.size()), false,
                          QStringLiteral("cashReceipts"), {}),
                     1);
    // The day before is looked up in the week's totals without a request of its own. The dash
    // stays when the week is not loaded or does not reach back that far.
    const QDate before = day_.addDays(-1);
    QString beforeText = QStringLiteral("—");
    for (const CashWeekDay& d : week_)
        if (d.day == before) beforeText = format::n0(d.total);
    minis->addWidget(
        mini(L::t(QStringLiteral("cash.dayBefore")), beforeText, false, QStringLiteral("cashDayBefore"), {}),
        1);
    std::function<void()> openDues;
    // Without the right to bill, openDues stays empty and the tile is given no tap action.
    if (AppSession::med().canBill()) {
        QPointer<CashPage> self(this);
        openDues = [self] {
            if (!self) return;
            // As with printing, the page pointer is a parameter and not a capture, so that it
            // outlives the temporary lambda while the dues page is open.
            Uncaught::spawn([](QPointer<CashPage> page) -> QCoro::Task<> {
                QCoro::Task<QVariant> opening = dialogs::push(page, new DuePage);
                co_await opening;
            }(self));
        };
    }
    // This figure does not depend on the shown day. The warm look needs a loaded amount above
    // zero, so neither the placeholder nor a zero is highlighted.
    minis->addWidget(
        mini(L::t(QStringLiteral("cash.toCollect")), dues_ ? format::n0(dues_->first) : QStringLiteral("…"),
             dues_ && dues_->first > 0, QStringLiteral("cashOwed"), std::move(openDues)),
        1);
    col->addLayout(minis);
    auto* card = new CoatCard(inner);
    card->setObjectName(QStringLiteral("cashTotal"));
    return card;
}

// Builds one small tile of the total card. The key names the tile itself, and with "Value" added
// it names the figure, so cashOwed holds cashOwedValue.
QWidget* CashPage::mini(const QString& caption, const QString& value, bool warm, const QString& key,
                        std::function<void()> onTap) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* top = cashText(caption, [warm] { return T::reg(11.5, warm ? C::highText() : C::muted()); });
    top->setWrap(false);
    col->addWidget(top);
    auto* figure = cashText(
        value, [warm] { return T::bold(16, warm ? C::highText() : C::ink()); },
        key + QStringLiteral("Value"));
    figure->setWrap(false);
    figure->setLtr(true);
    col->addWidget(figure, 0, Qt::AlignLeading);
    CoatCardOptions o;
    o.padding = {10, 8, 10, 8};
    o.radius = 12;
    o.shadow = false;
    if (warm) {
        o.fill = C::highFill();
        o.border = C::highFill();
    } else {
        o.fill = C::bg();
    }
    auto* tile = new CoatCard(inner, o, std::move(onTap));
    tile->setObjectName(key);
    return tile;
}

QWidget* CashPage::weekCard() {
    ColumnChartArgs a;
    // Stays -1 when the shown day is not among the week's days, for instance after stepping back
    // past its first one.
    int highlight = -1;
    QStringList subs;
    for (int i = 0; i < week_.size(); ++i) {
        const CashWeekDay& d = week_[i];
        // Values, labels and sub-labels are filled in the same pass and must keep the same length
        // and order, since the tap handler uses the bar's index to find the day.
        a.values << d.total;
        a.labels << QString::number(d.day.day());
        subs << dash::weekdayName(d.day.dayOfWeek());
        if (d.day == day_) highlight = i;
    }
    a.subLabels = subs;
    a.format = [](double v) { return cash_box::thousands(v); };
    a.color = C::accent();
    a.height = 140;
    a.highlight = highlight;
    a.semanticLabel = L::t(QStringLiteral("cash.week"));
    QPointer<CashPage> self(this);
    // The tap handler keeps its own copy, so an index always refers to the days this chart was
    // drawn from, even if week_ is replaced later.
    const QList<CashWeekDay> days = week_;
    a.onTap = [self, days](int i) {
        if (self && i >= 0 && i < days.size()) self->setDay(days[i].day);
    };
    auto* chart = new ColumnChart(a);
    chart->setObjectName(QStringLiteral("cashWeek"));
    DashCardOptions o;
    o.subtitle = L::t(QStringLiteral("cash.weekHint"));
    auto* card = new DashCard(kCashWeekGlyph, 2, L::t(QStringLiteral("cash.week")), chart, o);
    card->setObjectName(QStringLiteral("cashWeekCard"));
    return card;
}

QWidget* CashPage::usersCard(const CashBox& box) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    QList<SegBar::Segment> segments;
    // The weights set the relative widths: totals of 300 and 0 give 300 and 1, so the second user
    // still has a segment. The index also picks the colour, and the dots below use the same index
    // to match.
    for (int i = 0; i < box.users.size(); ++i)
        segments.append({cash_box::weightOf(box.users[i].total), cashUserColour(i)});
    auto* bar = new SegBar(segments, 12, L::t(QStringLiteral("cash.byUser")));
    bar->setObjectName(QStringLiteral("cashUserBar"));
    col->addWidget(bar);
    for (int i = 0; i < box.users.size(); ++i) {
        const CashUser& u = box.users[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("cashUser-%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* dot = new QWidget;
        dot->setFixedSize(10, 10);
        const QColor colour = cashUserColour(i);
        // The name includes the alpha part, so a translucent colour is kept. A radius of 5 on a
        // box of 10 by 10 makes a circle.
        dot->setStyleSheet(
            QStringLiteral("background:%1;border-radius:5px").arg(colour.name(QColor::HexArgb)));
        line->addWidget(dot);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = cashText(u.name, [] { return T::semi(13.5); });
        name->setWrap(false);
        texts->addWidget(name);
        texts->addWidget(
            cashText(L::f(QStringLiteral("cash.count"), {u.count}), [] { return T::reg(12, C::muted()); }));
        line->addLayout(texts, 1);
        auto* total = cashText(format::n0(u.total), [] { return T::bold(14); });
        total->setLtr(true);
        total->setWrap(false);
        line->addWidget(total);
        col->addWidget(row);
    }
    auto* card = new DashCard(kCashUsersGlyph, 4, L::t(QStringLiteral("cash.byUser")), inner);
    card->setObjectName(QStringLiteral("cashByUser"));
    return card;
}

QWidget* CashPage::receiptsCard(const CashBox& box) {
    if (box.items.isEmpty()) {
        EmptyStateOptions o;
        // The hint is added only when there are week totals, which is also the condition for the
        // week chart to be on the page.
        if (!week_.isEmpty()) o.message = L::t(QStringLiteral("cash.noneHint"));
        o.actionLabel = L::t(QStringLiteral("cash.prevDay"));
        QPointer<CashPage> self(this);
        o.onAction = [self] {
            if (self) self->move(-1);
        };
        auto* none = new EmptyState(kCashNoneGlyph, 1, L::t(QStringLiteral("cash.none")), o);
        none->setObjectName(QStringLiteral("cashNone"));
        none->setMinimumHeight(320);
        return none;
    }
    // Only the screen shows the latest first; the printed box keeps the server's order.
    const QList<CashItem> rows = box.newestFirst();
    const bool named = box.namesCollectors();
    QPointer<CashPage> self(this);
    // The builder holds copies of the rows and the flag, because it may be called after this
    // method has returned and box refers to the page's own box_, which a later reply replaces.
    auto* card = new SliverDashCard(
        kCashListGlyph, 1,
        L::t(QStringLiteral("cash.receiptsTitle")) + QStringLiteral(" · ") + QString::number(rows.size()),
        L::t(QStringLiteral("cash.newestFirst")), int(rows.size()),
        [self, rows, named](int i) -> QWidget* {
            // The builder must return a widget even when the page is gone, hence the empty one.
            return self ? self->receiptRow(rows[i], i, named) : new QWidget;
        },
        QMargins(14, 14, 14, 8), 10);
    card->setObjectName(QStringLiteral("cashReceiptsCard"));
    return card;
}

QWidget* CashPage::receiptRow(const CashItem& item, int position, bool named) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("cashRow-%1").arg(position));
    auto* outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    // The line is drawn above a row and left out for the first, so none appears at either end of
    // the list.
    if (position > 0) {
        auto* rule = new QWidget;
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background:%1").arg(C::lineSoft().name(QColor::HexArgb)));
        outer->addWidget(rule);
    }
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    line->addWidget(new InitialsAvatar(item.patient, item.fileNo.isEmpty() ? item.patient : item.fileNo, 38));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = cashText(
        item.patient.isEmpty() ? QStringLiteral("—") : item.patient, [] { return T::semi(14); },
        QStringLiteral("cashPatient-%1").arg(position));
    name->setWrap(false);
    texts->addWidget(name);
    // A receipt without a readable time is shown at the start of the shown day instead of being
    // dropped; the printed box passes it on without a time.
    const QDateTime at = cash_box::readTime(item.at).value_or(day_.startOfDay());
    QStringList facts{format::hm(at), L::f(QStringLiteral("cash.receipt"), {item.receipt})};
    // Left out when the box holds only the signed-in user's receipts from a single collector,
    // where the name would be the same on every row.
    if (named) facts << item.name;
    facts << item.note;
    auto* detail = cashText(
        format::joinDot(facts), [] { return T::reg(12, C::muted()); },
        QStringLiteral("cashFacts-%1").arg(position));
    detail->setWrap(false);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    auto* amount = cashText(
        format::n0(item.amount), [] { return T::bold(15); }, QStringLiteral("cashAmount-%1").arg(position));
    amount->setLtr(true);
    amount->setWrap(false);
    line->addWidget(amount);
    outer->addLayout(line);
    return row;
}
