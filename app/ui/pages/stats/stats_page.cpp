/*
 * Asks the server for figures over a chosen period, scope and condition, and draws the reply as
 * native cards, as the server's own page or as an error panel. The constructor draws once with the
 * defaults; start() then reads the stored choices and makes the first request. load() leaves its
 * outcome in html_, csv_, data_ and error_, and redraw() builds header and body anew from them, so
 * a changed field shows only after a redraw. The coroutines hold the page by QPointer and test it
 * before touching it again after a wait, since it can be gone by then.
 */
#include "ui/pages/stats/stats_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "net/api_client.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/print/html_view.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/stats/stats_csv.h"
#include "ui/pages/stats/stats_html.h"
#include "ui/pages/stats/stats_native.h"
#include "ui/pages/stats/stats_period.h"
#include "ui/parts/band_header.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"
#include "ui/parts/toast_bar.h"

namespace {

constexpr int kStatsCsvGlyph = 61584;    // "download"
constexpr int kStatsPrintGlyph = 59565;  // "print"
constexpr int kStatsCloudGlyph = 58045;  // "cloud_off"
// The lowest server build that is asked for the data object: 13 gets the request without it and
// shows the server's page, 14 can show cards.
constexpr int kStatsServerBuildWithData = 14;
const QString kStatsPeriodKey = QStringLiteral("stats.period");
const QString kStatsViewKey = QStringLiteral("stats.view");

// One function shared by all pages of the process. It starts empty, which today() reads as "use
// the clock".
std::function<QDate()>& statsToday() {
    static std::function<QDate()> today;
    return today;
}

// Tell widths apart only where the layout changes.
int statsWidthClass(int width) {
    // The classes meet at 700 and 1100: 699 gives 0, 700 and 1099 give 1, 1100 gives 2. The first
    // limit is the cards' own, so both change together.
    return width < stats_native::narrowBelow ? 0 : width < 1100 ? 1 : 2;
}

}  // namespace

void StatsPage::setToday(std::function<QDate()> today) {
    statsToday() = std::move(today);
}

QDate StatsPage::today() {
    return statsToday() ? statsToday()() : format::today().date();
}

// The condition field has to exist before the first redraw(), which reparents it and reads its
// line. That first drawing uses the default period, as the stored choices arrive only in start().
StatsPage::StatsPage(QWidget* parent) : PageFrame(parent), period_(stats_period::defaultPeriod) {
    setObjectName(QStringLiteral("statsPage"));
    FieldOptions o;
    o.hint = L::t(QStringLiteral("med.stQ"));
    query_ = new Field({}, o, this);
    query_->setObjectName(QStringLiteral("statsQ"));
    QPointer<StatsPage> self(this);
    connect(query_, &Field::submitted, this, [self](const QString&) {
        if (self) Uncaught::spawn(self->load());
    });
    query_->hide();
    redraw();
    Uncaught::spawn(start());
}

// Personal access has no scope switch and no condition field; load() then sends an empty
// condition, and the view stays 0.
bool StatsPage::personal() const {
    return !AppSession::med().medical();
}

std::pair<QDate, QDate> StatsPage::range() const {
    return stats_period::range(period_, today());
}

// The first request waits for the preferences, so it asks for the stored period and view instead
// of asking for the defaults first and again afterwards.
QCoro::Task<> StatsPage::start() {
    QPointer<StatsPage> self(this);
    auto opening = Prefs::instance();
    Prefs* prefs = co_await opening;
    if (!self) co_return;
    period_ = stats_period::periodOf(prefs->getString(kStatsPeriodKey));
    view_ = stats_period::viewOf(prefs->getString(kStatsViewKey), personal());
    prefsReady_ = true;
    redraw();
    auto loading = load();
    co_await loading;
}

void StatsPage::store(const QString& key, int value) {
    // Until start() has read the stored choices nothing is written, so a default cannot replace
    // them.
    if (!prefsReady_) return;
    Prefs* prefs = Prefs::opened();
    if (!prefs) return;
    // The key and value are captured by copy, so the write does not depend on the page still being
    // there.
    Crash::run([prefs, key, value]() { return prefs->setString(key, QString::number(value)); },
               QStringLiteral("Stats.Prefs"));
}

void StatsPage::setPeriod(int index) {
    // An index outside the four periods is pulled to the nearest one: -1 gives 0 and 9 gives 3.
    period_ = std::clamp(index, 0, 3);
    // The new choice and its dates show at once; the figures below stay those of the last reply
    // until load() ends.
    redraw();
    store(kStatsPeriodKey, period_);
    Uncaught::spawn(load());
}

void StatsPage::setView(int index) {
    // Only index 1 without personal access selects the network; anything else falls back to the
    // clinic, so personal access cannot reach the network view from here.
    view_ = index == 1 && !personal() ? 1 : 0;
    redraw();
    store(kStatsViewKey, view_);
    Uncaught::spawn(load());
}

QCoro::Task<> StatsPage::load() {
    // These sessions make no request: the reason is shown as an error and busy_ is left alone.
    if (AppSession::offline() || AppSession::demo() || AppSession::pendingReg()) {
        setError(
            [] { return AppSession::localOnlyReason().value_or(L::t(QStringLiteral("med.stOffline"))); });
        redraw();
        co_return;
    }
    QPointer<StatsPage> self(this);
    // Numbers the request. If A takes 1 and B then takes 2, A comes back with 1 against 2 and
    // leaves without touching a field, so busy_ stays true until B is done.
    const int mine = ++loads_;
    busy_ = true;
    // The text and the function that rewords it are cleared together. html_, csv_ and data_ are
    // kept, so the earlier figures remain on screen under the busy bar.
    error_.reset();
    errorWords_ = {};
    redraw();
    const auto [from, to] = range();
    const bool withData = AppSession::med().serverBuild >= kStatsServerBuildWithData;
    // The condition is read here, before the wait, so typing during the request does not alter
    // what was asked.
    const QString q = personal() ? QString() : query_->text().trimmed();
    const QString view = view_ == 1 ? QStringLiteral("network") : QStringLiteral("clinic");
    std::optional<Js> reply;
    std::exception_ptr failure;
    try {
        auto asking = ApiClient::stats(from, to, q, view, withData);
        reply = co_await asking;
    } catch (...) {
        // The exception is kept and handled after the try block, because the check for a closed
        // page or a newer request has to come first for failures as well.
        failure = std::current_exception();
    }
    // A newer request is running: its reply, not this older one, says what the choices show.
    if (!self || mine != loads_) co_return;
    if (failure && request_outcome::isNetwork(failure)) {
        setError([] { return L::t(QStringLiteral("med.stOffline")); });
    } else if (failure) {
        // This text has no function behind it, so a change of language leaves it as it is, unlike
        // the errors set through setError().
        error_ = Crash::describe(failure);
    } else if (request_outcome::accepted(*reply)) {
        html_ = reply->s(QStringLiteral("html"));
        csv_ = reply->s(QStringLiteral("csv"));
        // A data object with no section the cards know would show an empty screen: the server's own
        // page shows instead.
        const bool cards = withData && (*reply)[QStringLiteral("data")].is_object() &&
                           stats_native::hasSections(reply->o(QStringLiteral("data")));
        // A reply without usable sections must also clear the cards of the previous one, since
        // content() prefers data_ to the page in html_.
        if (cards)
            data_ = reply->o(QStringLiteral("data"));
        else
            data_.reset();
    } else {
        // The reply came but was refused: the server's own message is shown if it has one, else a
        // general one that can be reworded.
        const QString message = reply->message().value_or(QString());
        if (message.isEmpty())
            setError([] { return L::t(QStringLiteral("svc.unexpected")); });
        else
            error_ = message;
    }
    busy_ = false;
    redraw();
}

QCoro::Task<> StatsPage::exportCsv() {
    // An empty CSV counts as none, the same test by which header() leaves the button out.
    if (!csv_ || csv_->isEmpty()) co_return;
    QPointer<StatsPage> self(this);
    const QString name = stats_period::csvName(range());
    QString path;
    std::exception_ptr failure;
    try {
        auto saving = stats_csv::save(name, *csv_);
        path = co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    // The file may already be saved when the page has gone; then nothing is said about it.
    if (!self) co_return;
    if (failure) {
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        co_return;
    }
    ToastBar::post(window(), L::f(QStringLiteral("prn.pdfSaved"), {path}));
    stats_csv::show(path);
}

void StatsPage::setError(std::function<QString()> words) {
    // The words are kept as a function and also called now, so redraw() can call them again in
    // another language.
    errorWords_ = std::move(words);
    error_ = errorWords_();
}

void StatsPage::changeEvent(QEvent* e) {
    // The texts are fixed when the widgets are built, so a new language needs a full rebuild,
    // without a new request.
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

void StatsPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    // Only the cards depend on the width class. Going from 690 to 710 rebuilds them, from 710 to
    // 1000 does not, which spares a rebuild at each step of a drag.
    if (data_ && !error_ && statsWidthClass(width()) != drawnFor_) redraw();
}

QWidget* StatsPage::header() {
    QPointer<StatsPage> self(this);
    const auto [from, to] = range();
    QStringList subtitle;
    // The title comes from the data object, so with the server's page alone the subtitle is just
    // the dates.
    if (data_ && !data_->s(QStringLiteral("title")).isEmpty()) subtitle << data_->s(QStringLiteral("title"));
    subtitle << dash::dayMonth(from, true) + QStringLiteral(" – ") + dash::dayMonth(to, true);
    QList<QWidget*> actions;
    // The test is on html_ and not on data_: printing uses the server's page even while the cards
    // show. During an error the button is left out, though html_ may still hold an earlier page.
    if (html_ && !error_) {
        auto* print = new RoundBtn(kStatsPrintGlyph, [self] {
            if (self) Uncaught::spawn(self->print());
        });
        print->setObjectName(QStringLiteral("statsPrint"));
        print->setTip(L::t(QStringLiteral("st.print")));
        actions << print;
    }
    if (csv_ && !csv_->isEmpty() && !error_) {
        auto* csv = new RoundBtn(kStatsCsvGlyph, [self] {
            if (self) Uncaught::spawn(self->exportCsv());
        });
        csv->setObjectName(QStringLiteral("statsCsv"));
        csv->setTip(L::t(QStringLiteral("st.csv")));
        actions << csv;
    }

    auto* under = new QWidget;
    auto* col = new QVBoxLayout(under);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* periods = new BandSeg(
        {L::t(QStringLiteral("med.stMonth")), L::t(QStringLiteral("med.st3")),
         L::t(QStringLiteral("med.st12")), L::t(QStringLiteral("med.stYear"))},
        period_,
        [self](int i) {
            if (self) self->setPeriod(i);
        },
        {QStringLiteral("stP0"), QStringLiteral("stP1"), QStringLiteral("stP2"), QStringLiteral("stP3")});
    auto* periodsArea = new QScrollArea;
    periodsArea->setFrameShape(QFrame::NoFrame);
    periodsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    periodsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    periodsArea->setWidget(periods);
    // The height is taken once from the choices and captured below, so showing and hiding the
    // scroll bar starts from the same base and does not add up.
    const int periodsHeight = periods->sizeHint().height() + 4;
    periodsArea->setFixedHeight(periodsHeight);
    // The scroll bar of a strip that does not fit goes under it, not over the choices' lower half.
    connect(periodsArea->horizontalScrollBar(), &QScrollBar::rangeChanged, periodsArea,
            [periodsArea, periodsHeight](int, int max) {
                periodsArea->setFixedHeight(
                    periodsHeight + (max > 0 ? periodsArea->horizontalScrollBar()->sizeHint().height() : 0));
            });
    // The band shows through; no style sheet, under which the scroll bar would be drawn as bare boxes.
    periodsArea->viewport()->setAutoFillBackground(false);
    periods->setAutoFillBackground(false);
    col->addWidget(periodsArea);
    if (!personal()) {
        auto* views =
            new BandSeg({L::t(QStringLiteral("med.stClinic")), L::t(QStringLiteral("med.stNetwork"))}, view_,
                        [self](int i) {
                            if (self) self->setView(i);
                        },
                        {QStringLiteral("stClinic"), QStringLiteral("stNetwork")});
        auto* viewRow = new QHBoxLayout;
        viewRow->addWidget(views);
        viewRow->addStretch();
        col->addLayout(viewRow);
        auto* condition = new QHBoxLayout;
        condition->setSpacing(8);
        // The one lasting field moves into the new band here. redraw() has hidden it, so it must
        // be shown again; for personal access it stays hidden on the page.
        query_->setParent(under);
        query_->show();
        condition->addWidget(query_, 1);
        auto* go = new Btn(L::t(QStringLiteral("st.showCond")), BtnKind::ghost);
        go->setObjectName(QStringLiteral("statsGo"));
        go->setEnabled(!busy_);
        // The button does nothing during a request, but Enter in the field still calls load() and
        // supersedes the running one.
        if (!busy_)
            go->setOnPressed([self] {
                if (self) Uncaught::spawn(self->load());
            });
        condition->addWidget(go);
        col->addLayout(condition);
    }
    return new BandHeader(L::t(QStringLiteral("med.stTitle")), subtitle.join(QStringLiteral(" · ")), actions,
                          under);
}

QWidget* StatsPage::content() {
    QPointer<StatsPage> self(this);
    // An error comes before everything else, so figures kept from an earlier reply are not shown
    // under choices they do not belong to.
    if (error_) {
        EmptyStateOptions o;
        o.message = *error_;
        // Demo and pending registration get no retry, as load() would stop at its first test with
        // the same error. Offline keeps it, since that state is tested again at each press.
        if (!AppSession::demo() && !AppSession::pendingReg()) {
            o.actionLabel = L::t(QStringLiteral("st.retry"));
            o.actionPrimary = true;
            o.onAction = [self] {
                if (self) Uncaught::spawn(self->load());
            };
        }
        auto* panel = new EmptyState(kStatsCloudGlyph, 9, L::t(QStringLiteral("st.needsNet")), o);
        panel->setObjectName(QStringLiteral("statsMsg"));
        return panel;
    }
    // The bar stands alone only until a first page has come; later requests keep the old figures
    // and, over the cards, add the bar on top.
    if (busy_ && !html_) {
        auto* holder = new QWidget;
        auto* col = new QVBoxLayout(holder);
        col->addStretch();
        col->addWidget(page_parts::busyBar(QStringLiteral("statsBusy")));
        col->addStretch();
        return holder;
    }
    if (!data_) return serverPage();
    // Records the class the cards are built for, which resizeEvent() compares with the current
    // width.
    drawnFor_ = statsWidthClass(width());
    auto* holder = new QWidget;
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (busy_) col->addWidget(page_parts::busyBar(QStringLiteral("statsBusy")));
    // The cards get the first day of the month, so 17 May is passed as 1 May.
    const QDate now = today();
    col->addWidget(stats_native::view(*data_, width(), QDate(now.year(), now.month(), 1)), 1);
    return holder;
}

QWidget* StatsPage::serverPage() {
    auto* holder = new QWidget;
    if (!html_) return holder;
    // The view runs no script of the page; the page is made inert all the same, as the same page goes
    // to the print view.
    const QString page = stats_html::inert(*html_);
    // A view that outlived the last redraw gets the page set again; a new one is made only for the
    // first page or after redraw() dropped the old one.
    if (serverPage_) {
        serverPage_->setHtml(page);
    } else {
        serverPage_ = new HtmlView(page, this);
        serverPage_->setObjectName(QStringLiteral("statsHtml"));
    }
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    // Adding the view to the layout moves it under the holder. redraw() reads this new parent as
    // the sign that the view is in use.
    col->addWidget(serverPage_);
    serverPage_->show();
    return holder;
}

void StatsPage::redraw() {
    // Rewords an error in the current language before content() reads it; a server's message has
    // no function and passes unchanged.
    if (error_ && errorWords_) error_ = errorWords_();
    // The condition field outlives the band it sits in, with what is typed in it.
    query_->setParent(this);
    query_->hide();
    // So does the server's page, with its picture; content() takes it back or drops it.
    QPointer<HtmlView> shown = serverPage_;
    if (shown) {
        shown->setParent(this);
        shown->hide();
    }
    if (query_->line()) query_->line()->setPlaceholderText(L::t(QStringLiteral("med.stQ")));
    setHeader(header());
    setBody(content());
    // Still being a child of the page means that content() showed something else. The pointer is
    // cleared first, so the next serverPage() makes a new view and does not take up one about to
    // be deleted.
    if (shown && shown->parentWidget() == this) {
        serverPage_ = nullptr;
        shown->setParent(nullptr);
        shown->deleteLater();
    }
}

QCoro::Task<> StatsPage::print() {
    if (!html_) co_return;
    // The print view runs no script either; the page is made inert before it gets there all the same.
    auto showing = dialogs::push(
        this, PrintPage::document(L::t(QStringLiteral("med.stTitle")), QStringLiteral("NUVClinic-Stats"),
                                  stats_html::inert(*html_)));
    co_await showing;
}
