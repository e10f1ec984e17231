/*
 * Loads the clinic's services and this month's use counts and draws them as a grid that can be
 * searched, filtered and sorted. load() stores the outcome in services_, uses_ and error_, and
 * redraw() builds the body from these: the error, a busy bar or the list. Within a list, refill()
 * puts the filtered entries in drawn_, and the grid asks squareAt() for a square by index into it.
 * The search field, the add button and the hint outlast a redraw, so a language change renews them
 * separately.
 */
#include "ui/pages/services/services_page.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/records/med_essentials.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/billing/lazy_grid.h"
#include "ui/pages/services/price_square.h"
#include "ui/pages/services/service_form.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

// One height for all squares, whichever optional lines they carry; the stretch inside PriceSquare
// evens out the difference.
constexpr int kSrvSquareHeight = 188;
constexpr int kSrvListGlyph = 57582;  // "sort" by list order

}  // namespace

ServicesPage::ServicesPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("servicesPage"));
    FieldOptions o;
    o.hint = L::t(QStringLiteral("srv.search"));
    o.noSuggestions = true;
    search_ = new Field({}, o, this);
    search_->setObjectName(QStringLiteral("srvSearch"));
    search_->hide();
    // Typing only refills the grid. A full redraw would take the field out of the page and put it
    // back at each keystroke.
    connect(search_, &Field::changed, this, [this](const QString&) { refill(); });
    setFooter(footer());
    // Draws the busy bar, as there is neither a list nor an error yet; load() redraws when it is
    // done.
    redraw();
    Uncaught::spawn(load());
}

// The squares and the service form both ask here, so a department is shown and offered under the
// same condition.
bool ServicesPage::deptLinks() {
    const MedEssentials& med = AppSession::med();
    return med.serverBuild >= 17 && !med.depts.isEmpty();
}

// Each bound belongs to the wider layout: 600 gives 4 columns and 599 gives 2. There is no step
// with 3.
int ServicesPage::columnsFor(int width) {
    if (width >= 1200) return 6;
    if (width >= 900) return 5;
    if (width >= 600) return 4;
    return 2;
}

// Empty until a list is loaded. The query is read from the field at the time of the call.
QList<PriceListEntry> ServicesPage::shown() const {
    if (!services_) return {};
    return price_list::shown(*services_, filter_, search_->text(), byUse_, uses_);
}

void ServicesPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        if (search_->line()) search_->line()->setPlaceholderText(L::t(QStringLiteral("srv.search")));
        if (add_) add_->setLabel(QStringLiteral("+ ") + L::t(QStringLiteral("srv.new")));
        // The hint is made from its key in the language of the moment.
        if (hint_) {
            // The row is fetched before the delete, since hint_ is null afterwards. The new hint
            // goes to index 0 with stretch 1, the place footer() gave the old one.
            QWidget* bar = hint_->parentWidget();
            delete hint_;
            static_cast<QHBoxLayout*>(bar->layout())->insertWidget(0, hint(), 1);
            hint_->show();
        }
        redraw();
    }
    PageFrame::changeEvent(e);
}

void ServicesPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    // Rebuilds only when the column count changes: 950 to 880 goes from 5 columns to 4, while 950
    // to 1000 stays at 5. Without a grid there is nothing to lay out again.
    if (grid_ && columnsFor(e->size().width()) != columns_) redrawLater();
}

void ServicesPage::redrawLater() {
    page_parts::later(this, [this] { redraw(); });
}

// Both answers are gathered in locals and stored only after the last wait, once the page is known
// to exist. If either call throws, the list and counts in memory stay as they were, but error_ is
// set and redraw() shows it in place of the list. A refusal by the server drops the list.
QCoro::Task<> ServicesPage::load() {
    QPointer<ServicesPage> self(this);
    // A count and not a flag: when two loads overlap, loading() stays true until both have ended.
    ++loads_;
    std::optional<Js> reply;
    QHash<long long, long long> uses;
    std::exception_ptr failure;
    try {
        QCoro::Task<Js> asking = ApiClient::services();
        reply = co_await asking;
        // Uses are counted from the first of the current month, so on the 17th the count starts 16
        // days back.
        const QDate today = Clock::now().date();
        QCoro::Task<QHash<long long, long long>> counting =
            MedStore::serviceUse(AppSession::clinicScope(), QDate(today.year(), today.month(), 1));
        uses = co_await counting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    --loads_;
    if (failure) {
        error_ = request_outcome::failureText(failure, QStringLiteral("mat.online"));
    } else {
        if (request_outcome::accepted(*reply)) {
            services_ = price_list::fromReply(*reply);
            error_.reset();
        } else {
            services_.reset();
            error_ = request_outcome::refusalText(*reply, QStringLiteral("error"));
        }
        uses_ = std::move(uses);
    }
    redraw();
}

void ServicesPage::redraw() {
    std::optional<QString> subtitle;
    if (services_)
        subtitle = L::f(QStringLiteral("srv.count"),
                        {int(std::count_if(services_->cbegin(), services_->cend(),
                                           [](const PriceListEntry& s) { return s.active; }))});
    setHeader(new ClinicHeader(L::t(QStringLiteral("srv.title")), subtitle));
    // The field is taken out of the old body before that is replaced, so the typed query outlives
    // it. It stays hidden unless the list branch below places it.
    search_->setParent(this);
    search_->hide();
    // From here until a new grid is made, refill() and resizeEvent() do nothing. In the error,
    // loading and empty cases it stays null.
    grid_ = nullptr;
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(10);
    if (error_) {
        col->addStretch();
        col->addWidget(page_parts::failedText(*error_, QStringLiteral("srvError")));
        col->addStretch();
    } else if (!services_) {
        col->addWidget(page_parts::busyBar(QStringLiteral("srvLoading")));
        col->addStretch();
    } else {
        col->addWidget(search_);
        search_->show();
        col->addWidget(chips());
        if (services_->isEmpty()) {
            auto* none = page_parts::muted(L::t(QStringLiteral("srv.none")), 14);
            none->setObjectName(QStringLiteral("srvNone"));
            none->setAlignment(Qt::AlignCenter);
            col->addStretch();
            col->addWidget(none);
            col->addStretch();
        } else {
            // Kept for resizeEvent(), which compares it with the count for the new width.
            columns_ = columnsFor(width());
            grid_ = new LazyGrid(columns_, kSrvSquareHeight, [this](int i) { return squareAt(i); });
            grid_->setObjectName(QStringLiteral("srvGrid"));
            col->addWidget(grid_, 1);
            refill();
        }
    }
    setBody(body);
}

void ServicesPage::refill() {
    if (!grid_) return;
    // drawn_ is set before the count, because squareAt() looks up the grid's indexes in it.
    drawn_ = shown();
    grid_->setCount(int(drawn_.size()));
}

QWidget* ServicesPage::squareAt(int index) {
    // value() gives a default entry for an index out of range. The tap callback holds its own
    // copy, so it opens the service that was drawn even if drawn_ has changed since.
    const PriceListEntry s = drawn_.value(index);
    QString dept;
    if (deptLinks() && !s.deptId.isEmpty())
        if (const auto d = AppSession::med().dept(s.deptId)) dept = d->name;
    QPointer<ServicesPage> self(this);
    return new PriceSquare(s, uses_.value(s.id), dept, [self, s] {
        if (self) Uncaught::spawn(self->edit(s));
    });
}

// Needs a loaded list, as it reads services_ unchecked; redraw() calls it only in that branch. The
// numbers cover the whole list, whatever is typed in the search: 10 services with 7 active give
// 10, 7 and 3.
QWidget* ServicesPage::chips() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    const QList<PriceListEntry>& all = *services_;
    const int active =
        int(std::count_if(all.cbegin(), all.cend(), [](const PriceListEntry& s) { return s.active; }));
    // The position in this list is the value stored in filter_ and passed to price_list::shown, so
    // the order must stay all, active, stopped.
    const QList<std::pair<QString, int>> filters{{QStringLiteral("lab.all"), int(all.size())},
                                                 {QStringLiteral("srv.active"), active},
                                                 {QStringLiteral("srv.stopped"), int(all.size()) - active}};
    QPointer<ServicesPage> self(this);
    for (int i = 0; i < filters.size(); ++i) {
        const QString label =
            L::t(filters[i].first) + QStringLiteral("  ") + QString::number(filters[i].second);
        line->addWidget(
            page_parts::choiceChip(label, filter_ == i, QStringLiteral("srvFilter%1").arg(i), [self, i] {
                if (!self) return;
                self->filter_ = i;
                // Redrawn once the chip's tap is over: the chip is one of those made anew.
                self->redrawLater();
            }));
    }
    line->addStretch(1);
    // Label and glyph name the order in force, and a tap switches to the other one.
    auto* order = new Pill(
        L::t(byUse_ ? QStringLiteral("srv.byUse") : QStringLiteral("srv.byList")), [] { return C::accent(); },
        [] { return C::accentSoft(); }, byUse_ ? PriceSquare::kUseGlyph : kSrvListGlyph,
        [self] {
            if (!self) return;
            self->byUse_ = !self->byUse_;
            self->redrawLater();
        });
    order->setObjectName(QStringLiteral("srvSort"));
    line->addWidget(order);
    return row;
}

// Made once by the constructor. It keeps add_ and hint_ so that changeEvent() can renew them
// without building the bar again.
QWidget* ServicesPage::footer() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(hint(), 1);
    add_ = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("srv.new")), BtnKind::primary);
    add_->setObjectName(QStringLiteral("srvNew"));
    QPointer<ServicesPage> self(this);
    add_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->edit(std::nullopt));
    });
    row->addWidget(add_);
    return new BottomBar(bar, QMargins(16, 10, 16, 10));
}

QWidget* ServicesPage::hint() {
    hint_ = new HintText(
        QStringLiteral("srv.hintShort"), [] { return T::reg(12.5, C::muted()); }, Qt::AlignLeading, 2);
    return hint_;
}

// No service opens an empty form. The form is given its own copy of the entry, and load() is
// handed over as the step that fetches the list again.
QCoro::Task<> ServicesPage::edit(std::optional<PriceListEntry> service) {
    // The essentials carry the price list the other screens charge from.
    QCoro::Task<> editing =
        request_outcome::editThenReload(this, new ServiceForm(std::move(service)), [this] { return load(); });
    co_await editing;
}
