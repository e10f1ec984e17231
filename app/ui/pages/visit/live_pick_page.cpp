/*
 * Searches while the user types and returns the chosen entry to the page that opened it. Each
 * change restarts a one-shot timer, and when it runs out search() stores the query in shown_ and
 * its answer in found_ for redrawList() to draw. Those two change together, because a pick returns
 * both. A tap or Enter goes through pick() and close(), which pops the page with a LivePicked that
 * the opener reads with pickedOf().
 */
#include "ui/pages/visit/live_pick_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/log/uncaught.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/nav.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/quick_squares.h"

LivePickPage::LivePickPage(LivePickArgs args, QWidget* parent) : PageFrame(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("livePickPage"));
    setHeader(new ClinicHeader(args_.title));
    FieldOptions o;
    o.hint = args_.hint;
    o.autofocus = true;
    input_ = new Field(QString(), o);
    input_->setObjectName(args_.fieldKey);
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { Uncaught::spawn(search()); });
    connect(input_, &Field::changed, this, [this] { changed(); });
    // Enter takes the free entry of the query whose answer is shown, whatever was typed since.
    connect(input_, &Field::submitted, this, [this] {
        if (found_) pick(found_->labels.size() - 1);
    });
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(12, 12, 12, 0);
    box->setSpacing(10);
    box->addWidget(input_);
    listHolder_ = new QWidget;
    auto* holderBox = new QVBoxLayout(listHolder_);
    holderBox->setContentsMargins(0, 0, 0, 0);
    box->addWidget(listHolder_, 1);
    setBody(page);
    redrawList();
}

std::optional<LivePicked> LivePickPage::pickedOf(const QVariant& result) {
    if (!result.canConvert<LivePicked>()) return std::nullopt;
    return result.value<LivePicked>();
}

void LivePickPage::changed() {
    // Starting a running timer sets it back to the full interval, so quick typing leads to one
    // search after the last change.
    pause_.start();
}

QCoro::Task<> LivePickPage::search() {
    QPointer<LivePickPage> self(this);
    // Answers may arrive out of order. If search 1 for "an" ends after search 2 for "ana" has
    // begun, 1 no longer equals gen_ and its answer is dropped. An emptied field takes a number
    // too, so a late answer cannot refill the list.
    const int gen = ++gen_;
    const QString q = input_->text().trimmed();
    if (q.isEmpty()) {
        shown_.clear();
        found_.reset();
        redrawList();
        co_return;
    }
    auto searching = args_.search(q);
    LiveFound answer = co_await searching;
    if (!self || gen != gen_) co_return;
    shown_ = q;
    found_ = std::move(answer);
    redrawList();
}

void LivePickPage::pick(int index) {
    // Enter passes the last index, which is -1 when the answer has no labels; the range test
    // covers that.
    if (!found_ || shown_.isEmpty() || index < 0 || index >= found_->labels.size()) return;
    close({index, shown_, found_->payload, -1});
}

void LivePickPage::close(const LivePicked& picked) {
    pause_.stop();
    // Pops only while this page is on top, so a late or repeated pick cannot close another page.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this)
        nav->pop(QVariant::fromValue(picked));
}

void LivePickPage::redrawList() {
    auto* box = static_cast<QVBoxLayout*>(listHolder_->layout());
    // takeAt() hands over the layout item but not its widget, so each is released separately.
    // Hiding and detaching the widget clears it from view before the deferred deletion.
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    if (shown_.isEmpty() && !args_.top.isEmpty()) {
        QPointer<LivePickPage> self(this);
        auto* quick = new QuickSquares(
            args_.topTitle, args_.top,
            [self](int i) {
                // An index of -1 marks a pick from the squares, whose position travels in the last
                // field.
                if (self) self->close({-1, QString(), std::any(), i});
            },
            args_.topIcon);
        quick->setObjectName(QStringLiteral("pickTop"));
        box->addWidget(quick);
        box->addStretch(1);
        return;
    }
    QVBoxLayout* col = nullptr;
    auto* scroll = page_parts::scrollColumn(&col, 0);
    scroll->setObjectName(QStringLiteral("pickList"));
    const QStringList labels = found_ ? found_->labels : QStringList();
    for (int i = 0; i < labels.size(); ++i) {
        // The last label is the free entry, set apart by the accent colour.
        const bool free = i == labels.size() - 1;
        ListRowParts parts;
        parts.title = labels[i];
        parts.titleStyle = [free] { return T::reg(14, free ? C::accent() : C::ink()); };
        QPointer<LivePickPage> self(this);
        parts.onTap = [self, i] {
            if (self) self->pick(i);
        };
        auto* row = new ListRow(parts);
        row->setObjectName(QStringLiteral("pickRow-") + QString::number(i));
        col->addWidget(row);
    }
    col->addStretch(1);
    box->addWidget(scroll, 1);
}
