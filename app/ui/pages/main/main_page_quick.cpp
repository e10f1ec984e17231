// MainPage: the quick home: the large action squares, the queue with the pay card beside it, the
// first free slot and, for a manager, the clinic-today entry.
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "data/store/results_inbox.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/pages/main/main_grid.h"
#include "ui/pages/main/main_icons.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/main/main_rules.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/mode/mode_note.h"
#include "ui/pages/quick/clinic_today_view.h"
#include "ui/parts/big_square.h"
#include "ui/quick/quick_pay.h"

namespace {

// Asks for the session's rights anew on each call, so the pay square and the pay card follow the
// same rule.
bool mainQuickCanPay() {
    return quick_pay::quickCanPay(AppSession::med());
}

}  // namespace

// Gathers the page's figures for today into one value. It is a copy: the view or screen that
// receives it does not follow later changes of the page.
ClinicDay MainPage::_clinicDay() const {
    ClinicDay day;
    day.appts = today_;
    const std::optional<CashDays> cash = shownCash();
    // Cash is shown only when it is switched on and figures exist. The sums below are filled
    // whenever figures exist, so the flag, not a sum of 0, says whether to show them.
    day.cashShown = _cashOn() && cash.has_value();
    if (cash) {
        day.cashToday = cash->todayTotal;
        day.cashDays = cash->days;
        day.cashTrend = cash->trendPct();
    }
    day.owedText = dueText_;
    day.owingPatients = dueCount_;
    // Counts inbox items, not values: one result with three critical values adds 1.
    day.criticalResults = int(std::count_if(unseen_.begin(), unseen_.end(),
                                            [](const InboxItem& i) { return !i.critical().isEmpty(); }));
    return day;
}

// Wraps the day's figures in a view and gives it its taps. The cash and debt actions are set only
// for users who have them and otherwise stay empty.
QWidget* MainPage::_clinicToday() {
    const MedEssentials& med = AppSession::med();
    ClinicTodayView::Actions actions;
    actions.onWaiting = opener(main_screens::appts);
    if (_cashOn()) actions.onCash = opener(main_screens::cash);
    if (med.canBill()) actions.onOwed = opener(main_screens::due);
    actions.onCritical = opener(main_screens::results);
    return new ClinicTodayView(_clinicDay(), std::move(actions));
}

// A manager is an admin who is neither medical nor staff. _quickBuild gives this user the
// clinic-today view and leaves out the queue, the pay card and the first free slot.
bool MainPage::_managerView() const {
    const MedEssentials& med = AppSession::med();
    return AppSession::isAdmin() && !med.medical() && !med.isStaff();
}

// Creates the squares the user may use, in display order. The "more" square has to stay last,
// because _quickBuild takes the last element off the list when it makes the grid even. The squares
// have no parent yet, so the caller must place or delete each of them.
QList<QWidget*> MainPage::_quickSquares(bool desk) {
    const MedEssentials& med = AppSession::med();
    const bool booking = main_rules::mayBook();
    const double height = desk ? 150 : 128;
    QList<QWidget*> out;
    // Makes a tap handler for a named flow. The name is copied into each closure, since the tap
    // comes after this method has returned. When the flow ends, the page reloads unless it is gone
    // or _left reports true for the earlier owner.
    const auto quickFlow = [this](QString flow) {
        return [this, flow] {
            start(
                [this, flow]() -> QCoro::Task<> {
                    QPointer<MainPage> self(this);
                    const QString owner = LocalStore::owner();
                    QCoro::Task<bool> running = main_screens::run(QStringLiteral("quickFlow"), this,
                                                                  {{QStringLiteral("flow"), flow}});
                    co_await running;
                    if (!self || _left(owner)) co_return;
                    QCoro::Task<> loading = _load();
                    co_await loading;
                },
                QStringLiteral("QuickHome.Flow"));
        };
    };
    const auto add = [&](const QString& key, int icon, int tone, const QString& title,
                         const QString& subtitle, std::function<void()> tap, int badge = 0,
                         std::optional<QColor> badgeColor = std::nullopt,
                         std::optional<QColor> subtitleColor = std::nullopt) {
        // An empty tap drops the square. Callers can therefore pass the result of opener directly
        // and need no test of their own for a screen that cannot be opened.
        if (!tap) return;
        BigSquareArgs a;
        a.icon = icon;
        a.tone = tone;
        a.title = title;
        a.subtitle = subtitle;
        a.subtitleColor = subtitleColor;
        a.badge = badge;
        a.badgeColor = badgeColor;
        a.onTap = std::move(tap);
        a.height = height;
        auto* square = new BigSquare(a);
        square->setObjectName(key);
        out << square;
    };
    const bool flows = main_screens::hasAction(QStringLiteral("quickFlow"));
    if (booking && flows) {
        // Counts the waiting entries of _mine only. The queue's counter also includes referrals
        // added by queueSource, so the two numbers can differ.
        const QList<MedAppt> mine = _mine(today_);
        const int mineWaiting =
            int(std::count_if(mine.begin(), mine.end(), [](const MedAppt& a) { return a.Status == 1; }));
        add(QStringLiteral("qs-walkIn"), main_icons::walkIn, 2, L::t(QStringLiteral("med.apWalkIn")),
            L::f(QStringLiteral("qk.inQueue"), {mineWaiting}), quickFlow(QStringLiteral("walkIn")));
        // The subtitle names the first free time, or says that today has none; the square itself
        // stays in both cases.
        add(QStringLiteral("qs-book"), main_icons::book, 0, L::t(QStringLiteral("med.apBook")),
            firstFree_ ? L::f(QStringLiteral("qk.firstFree"), {format::hm(*firstFree_)})
                       : L::t(QStringLiteral("qk.noFreeToday")),
            quickFlow(QStringLiteral("book")));
        // Referring needs roles and at least one department. With no open referrals the subtitle
        // is empty rather than "0".
        if (med.hasRoles() && !med.depts.isEmpty())
            add(QStringLiteral("qs-refer"), main_icons::refer, 3, L::t(QStringLiteral("qk.refer")),
                referralsOpen_ > 0 ? L::f(QStringLiteral("qk.inDepts"), {referralsOpen_}) : QString(),
                quickFlow(QStringLiteral("refer")));
    }
    // Users who cannot book get the plain appointment list in place of the booking squares. Staff
    // get it in either case, so staff who may book can have both.
    if (!booking || med.isStaff())
        add(QStringLiteral("qs-appts"), main_icons::calendar, 0, L::t(QStringLiteral("med.apTitle")), {},
            opener(main_screens::appts));
    if (main_rules::seesClinical(med) && ResultsInbox::applies()) {
        // The badge counts all unseen results, while the subtitle and the colours depend on the
        // critical ones. With 5 unseen and 2 critical, the badge shows 5 in the danger colour and
        // the subtitle speaks of 2.
        const int critical = int(std::count_if(unseen_.begin(), unseen_.end(),
                                               [](const InboxItem& i) { return !i.critical().isEmpty(); }));
        add(QStringLiteral("qs-results"), main_icons::results, 3, L::t(QStringLiteral("inbox.title")),
            critical > 0 ? L::f(QStringLiteral("dash.critical"), {critical}) : QString(),
            opener(main_screens::results), int(unseen_.size()),
            critical > 0 ? std::optional<QColor>(C::danger()) : std::nullopt,
            critical > 0 ? std::optional<QColor>(C::critText()) : std::nullopt);
    }
    // Stays visible with no debts as well; the subtitle then says there is nothing to pay, and the
    // badge gets 0.
    if (mainQuickCanPay() && flows)
        add(QStringLiteral("qs-pay"), main_icons::pay, 8, L::t(QStringLiteral("med.billPay")),
            dueCount_ < 1 ? L::t(QStringLiteral("qk.payNone")) : L::f(QStringLiteral("qk.toPay"), {dueText_}),
            quickFlow(QStringLiteral("pay")), dueCount_, C::okText());
    if (med.canCards())
        add(QStringLiteral("qs-new"), main_icons::personAdd, 1, L::t(QStringLiteral("med.newPatient")),
            newToday_ > 0 ? L::n(QStringLiteral("qk.newToday"), newToday_) : QString(),
            opener(main_screens::newPatient));
    // The screen is tested here by hand because the tap is a lambda and so never empty: the check
    // in add would let the square through even without a screen to open.
    if (AppSession::isAdmin() && main_rules::seesClinical(med) && !AppSession::pendingReg() &&
        med.clinic.state > 0)
        if (main_screens::has(main_screens::clinicToday))
            add(QStringLiteral("qs-today"), main_icons::today, 9, L::t(QStringLiteral("ct.title")), {},
                [this] {
                    // The figures as they stand at the tap.
                    openScreen(main_screens::clinicToday,
                               {{QStringLiteral("day"), QVariant::fromValue(_clinicDay())}});
                });
    // Added without any condition, so the list is never empty and its last element is always this
    // one.
    add(QStringLiteral("qs-more"), main_icons::more, 9, L::t(QStringLiteral("qk.more")),
        L::t(QStringLiteral("qk.moreSub")),
        [this] { start([this]() { return _menu(); }, QStringLiteral("MainPage.Menu")); });
    return out;
}

// Builds the quick home from top to bottom: notices, critical results, the next patient, the
// squares, and then the queue with its neighbours. Rights and data decide which parts appear. The
// width decides between the desk and the narrow layout, so the same data can give different parts.
QWidget* MainPage::_quickBuild() {
    const bool desk = width() >= main_rules::deskFrom;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    // During a search an empty widget is returned, before any card is built.
    if (searching()) return w;
    if (main_quick::wasQuick())
        col->addWidget(new ModeNote(
            [this] { start([]() { return main_quick::noteSeen(); }, QStringLiteral("QuickHome.Note")); }));
    if (const std::optional<Banner> banner = main_banner::now()) col->addWidget(_bannerCard(*banner));
    // The strip appears only when at least one unseen result is critical; the others are reached
    // through the results square.
    const bool critical = std::any_of(unseen_.begin(), unseen_.end(),
                                      [](const InboxItem& i) { return !i.critical().isEmpty(); });
    if (critical) col->addWidget(_inboxStrip());
    // This test is the precondition of _nextCard, which dereferences myNext_.
    if (myNext_) col->addWidget(_nextCard());
    if (_managerView()) col->addWidget(_clinicToday());

    QList<QWidget*> squares = _quickSquares(desk);
    // The columns are worked out with the "more" square still counted, before it may leave the
    // grid.
    const int columns = main_rules::quickColumns(width(), int(squares.size()));
    QWidget* moreRow = nullptr;
    // With 7 squares in 2 columns, 6 stay in the grid as three full lines and "more" becomes the
    // row below. With 8 squares, or with another number of columns, nothing is moved.
    if (columns == 2 && squares.size() % 2 == 1) {
        // "More" leaves the grid for a full-width row, so the grid stays even.
        QWidget* more = squares.takeLast();
        // The square has no parent and is in no layout yet, so nothing else would free it. A new
        // one is built in the row form instead.
        delete more;
        BigSquareArgs a;
        a.icon = main_icons::more;
        a.tone = 9;
        a.title = L::t(QStringLiteral("qk.more"));
        a.subtitle = L::t(QStringLiteral("qk.moreSub"));
        a.row = true;
        a.onTap = [this] { start([this]() { return _menu(); }, QStringLiteral("MainPage.Menu")); };
        moreRow = new BigSquare(a);
        moreRow->setObjectName(QStringLiteral("qs-more"));
    }
    auto* grid = new MainGrid(squares, columns, 10);
    grid->setObjectName(QStringLiteral("quickGrid"));
    col->addWidget(grid);
    if (moreRow) col->addWidget(moreRow);

    if (!_managerView()) {
        // A page that was narrow when today's figures were loaded has no debtors for the pay card:
        // they are read once, after this frame, the first time it lays out as a desk.
        if (desk && mainQuickCanPay() && debtors_.isEmpty() && dueCount_ > 0 && !debtorsAsked_) {
            // Set before the read is scheduled. The task ends in a rebuild, and if the list came
            // back empty the other conditions would still hold, so without this flag the page
            // would read and rebuild again and again.
            debtorsAsked_ = true;
            QPointer<MainPage> self(this);
            // Passing the page as context makes Qt drop the call if the page is destroyed first.
            QTimer::singleShot(0, this, [self] {
                if (!self) return;
                // The page is reached through self here, so the test after the wait covers each
                // later use of it.
                self->start(
                    [self]() -> QCoro::Task<> {
                        QCoro::Task<QList<MedDebtor>> reading = MedStore::debtors(self->clinicScope());
                        QList<MedDebtor> debtors = co_await reading;
                        if (!self) co_return;
                        // Only the first six debtors are kept for the card; the rebuild then lays
                        // the page out again, now with entries to show.
                        self->debtors_ = debtors.mid(0, 6);
                        self->rebuild();
                    },
                    QStringLiteral("QuickHome.Debtors"));
            });
        }
        // On the pass that schedules the read, the list is still empty and the card is left out.
        // It needs the desk width, the right to take payments, at least one debtor and an
        // available flow.
        const bool payShown = desk && mainQuickCanPay() && !debtors_.isEmpty() &&
                              main_screens::hasAction(QStringLiteral("quickFlow"));
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // The queue takes the width left over by the pay card, which is fixed at 460 px; without
        // that card it fills the line. Both are aligned to the top, so the shorter one is not
        // stretched.
        row->addWidget(_quickQueue(desk), 1, Qt::AlignTop);
        if (payShown) {
            QWidget* pay = _quickPayCard();
            pay->setFixedWidth(460);
            row->addWidget(pay, 0, Qt::AlignTop);
        }
        col->addWidget(line);
        if (QWidget* free = _firstFreeCard()) col->addWidget(free);
    }
    return w;
}

// Returns null when there is no free slot, the user may not book, or the flow is not available;
// the caller has to test for it.
QWidget* MainPage::_firstFreeCard() {
    if (!firstFree_ || !main_rules::mayBook() || !main_screens::hasAction(QStringLiteral("quickFlow")))
        return nullptr;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new KitText(L::f(QStringLiteral("qk.firstFree"), {format::hm(*firstFree_)}),
                               [] { return T::semi(15); }),
                   1);
    auto* book = new Btn(L::t(QStringLiteral("med.apBook")));
    book->setObjectName(QStringLiteral("qkFirstFreeBook"));
    book->setOnPressed([this] {
        start(
            [this]() -> QCoro::Task<> {
                // Nothing of the page is used after the wait, so this task keeps no QPointer.
                QCoro::Task<bool> running = main_screens::run(
                    QStringLiteral("quickFlow"), this, {{QStringLiteral("flow"), QStringLiteral("book")}});
                co_await running;
            },
            QStringLiteral("QuickHome.Book"));
    });
    row->addWidget(book);
    auto* card = new CoatCard(body);
    card->setObjectName(QStringLiteral("qkFirstFree"));
    return card;
}

// Lists the people in debtors_ with a pay button each. The heading takes its count and sum from
// dueCount_ and dueText_, not from the rows, so it can speak of nine people above six rows.
QWidget* MainPage::_quickPayCard() {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* head = new QWidget;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QWidget;
    auto* titleCol = new QVBoxLayout(titles);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->addWidget(new KitText(L::t(QStringLiteral("qk.payList")), [] { return T::bold(16); }));
    titleCol->addWidget(new KitText(L::n(QStringLiteral("qk.oldestFirst"), dueCount_),
                                    [] { return T::reg(12.5, C::muted()); }));
    headRow->addWidget(titles, 1);
    auto* total = new KitText(dueText_, [] { return T::bold(22); });
    total->setLtr(true);
    headRow->addWidget(total);
    col->addWidget(head);
    // Read once before the loop, so that the rows are compared with the same date even around
    // midnight.
    const QDate today = Clock::now().date();
    for (const MedDebtor& d : debtors_) {
        ListRowParts parts;
        parts.avatar = new InitialsAvatar(d.name, d.patientId, 36);
        parts.title = d.name;
        parts.titleStyle = [] { return T::semi(14); };
        const QDateTime oldest = d.oldest();
        // A debt that began today gets the word for today; an older one shows the day and month it
        // dates from.
        parts.subtitle = oldest.isValid() && oldest.date() == today
                             ? L::t(QStringLiteral("qk.today"))
                             : L::f(QStringLiteral("due.since"), {dash::dayMonth(oldest.date())});
        parts.subtitleStyle = [] { return T::reg(12, C::muted()); };
        auto* amount = new KitText(format::n0(d.amount), [] { return T::semi(14); });
        auto* pay = new Btn(L::t(QStringLiteral("med.billPay")), BtnKind::success);
        pay->setObjectName(QStringLiteral("qkPay-") + d.patientId);
        // d refers into debtors_, which a reload or the late read can replace while the card is on
        // screen. The handler therefore keeps its own copy of the id.
        const QString id = d.patientId;
        pay->setOnPressed([this, id] {
            start(
                [this, id]() -> QCoro::Task<> {
                    QPointer<MainPage> self(this);
                    QCoro::Task<std::optional<MedPatient>> reading = MedStore::get(id);
                    const std::optional<MedPatient> patient = co_await reading;
                    // The record is read only to make sure the patient still exists; the flow
                    // itself gets the id. If it is not found, the press has no effect.
                    if (!self || !patient) co_return;
                    QCoro::Task<bool> running = main_screens::run(
                        QStringLiteral("quickFlow"), this,
                        {{QStringLiteral("flow"), QStringLiteral("pay")}, {QStringLiteral("patientId"), id}});
                    co_await running;
                    if (!self) co_return;
                    // The reload runs after the flow whatever it returned, so the sums and rows
                    // are read again.
                    QCoro::Task<> loading = _load();
                    co_await loading;
                },
                QStringLiteral("QuickHome.Pay"));
        });
        parts.trailing = {amount, pay};
        // parts is moved into the row, so nothing may read it after this line; the next turn of
        // the loop starts with a new one.
        col->addWidget(new ListRow(std::move(parts)));
    }
    auto* card = new CoatCard(body);
    card->setObjectName(QStringLiteral("qkPayCard"));
    return card;
}
