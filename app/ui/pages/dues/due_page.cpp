/*
 * Shows what patients owe: a total, a searchable list of cards in one of two orders, and a
 * printout. loading_ hands each read that counts to debtors_ and redraw(), which rebuilds the
 * header and body. search_ holds the sorted rows, found_ holds positions in it, and built_ counts
 * how many of those have a card, so a change to one must be followed by the next. A keystroke
 * renews only found_ and what depends on it, through redrawList() and growList(); a new order,
 * language or read takes the full redraw().
 */
#include "ui/pages/dues/due_page.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/dues/due_row.h"
#include "ui/pages/dues/due_search.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/print/print_page.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kDuePrintGlyph = 59565;  // "print"
constexpr int kDueRowsAtOnce = 20;     // more than a tall screen holds

// The object name of a patient's card. redrawList() files spare cards under it and growList()
// looks them up by it, so both rely on the same form.
QString dueCardKey(const QString& patientId) {
    return QStringLiteral("due-") + patientId;
}

QString dueTitle() {
    return L::t(QStringLiteral("due.title"));
}

}  // namespace

DuePage::DuePage(QWidget* parent)
    : PageFrame(parent), loading_(this, [this](QList<MedDebtor> rows) {
          debtors_ = std::move(rows);
          redraw();
      }) {
    setObjectName(QStringLiteral("duePage"));
    listening_ = connect(SyncService::changed(), &Notifier::changed, this,
                         [this] { loading_.onSync(SyncService::syncing()); });
    // debtors_ is still unset here, so this draws the loading body, which stays until a read is
    // applied.
    redraw();
    Uncaught::spawn(loading_.load());
}

DuePage::~DuePage() {
    // The connected lambda uses loading_, a member that is destroyed before the QObject base would
    // drop the connection, so it is cut here first.
    disconnect(listening_);
}

void DuePage::changeEvent(QEvent* e) {
    // The texts are looked up while the widgets are built, so a new language needs new widgets.
    // The query and the order are members and survive this.
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

QList<MedDebtor> DuePage::_shown(const std::optional<QList<MedDebtor>>& debtors, const QString& query,
                                 bool oldestFirst) {
    // Sorting comes first: matching() answers places in ascending order, so the narrowed rows keep
    // the chosen order.
    const DueSearch search(_sorted(debtors, oldestFirst));
    return search.copies(search.matching(query));
}

QList<MedDebtor> DuePage::_sorted(const std::optional<QList<MedDebtor>>& debtors, bool oldestFirst) {
    QList<MedDebtor> sorted;
    if (!debtors) return sorted;
    for (const MedDebtor& d : *debtors) sorted.append(d.copy());
    // The comparers answer a signed number, and only a negative one puts the first row ahead. On 0
    // the stable sort keeps the order in which the rows were read.
    std::stable_sort(sorted.begin(), sorted.end(), [oldestFirst](const MedDebtor& a, const MedDebtor& b) {
        return (oldestFirst ? MedDebtor::byOldest(a, b) : MedDebtor::byAmount(a, b)) < 0;
    });
    return sorted;
}

void DuePage::redrawHeader() {
    QPointer<DuePage> self(this);
    QList<QWidget*> actions;
    // The print action exists only while rows are found, so found_ must be up to date before this
    // runs.
    if (!found_.isEmpty()) {
        auto* printing = new RoundBtn(kDuePrintGlyph, [self] {
            if (self) Uncaught::spawn(self->print());
        });
        printing->setObjectName(QStringLiteral("duePrint"));
        printing->setTip(L::t(QStringLiteral("due.print")));
        actions << printing;
    }
    setHeader(new ClinicHeader(dueTitle(), std::nullopt, actions));
}

void DuePage::redraw() {
    QPointer<DuePage> self(this);
    // The places in found_ count only for the DueSearch that gave them, so both are renewed
    // together, and ahead of redrawHeader(), which reads found_.
    search_ = DueSearch(_sorted(debtors_, oldestFirst_));
    found_ = search_.matching(query_);
    redrawHeader();
    // Forgets the old body's list. While it is null, redrawList() and growList() do nothing, which
    // covers the loading body and an empty list of debtors.
    list_ = nullptr;
    if (!debtors_) {
        setBody(page_parts::listLoadingBody());
        return;
    }

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    double total = 0;
    for (const MedDebtor& d : *debtors_) total += d.amount;
    // Rounds away the error of adding binary fractions: 0.1 + 0.2 gives slightly more than 0.3,
    // which becomes 30 hundredths and then 0.3. The total covers all debtors, not just those the
    // query finds.
    total = std::round(total * 100) / 100;
    auto* summary = new QWidget;
    auto* summaryLines = new QVBoxLayout(summary);
    auto* totalText = new KitText(format::n0(total), [] { return T::bold(26, C::amber()); });
    totalText->setObjectName(QStringLiteral("dueTotal"));
    summaryLines->addWidget(totalText);
    summaryLines->addWidget(new KitText(debtors_->isEmpty()
                                            ? L::t(QStringLiteral("due.none"))
                                            : L::n(QStringLiteral("med.tdDuePatients"), debtors_->size()),
                                        [] { return T::muted(); }));
    column->addWidget(new CoatCard(summary));

    if (!debtors_->isEmpty()) {
        FieldOptions searchOptions;
        searchOptions.hint = L::t(QStringLiteral("due.searchHint"));
        auto* search = new Field(query_, searchOptions);
        search->setObjectName(QStringLiteral("dueSearch"));
        connect(search, &Field::changed, this, [this](const QString& text) {
            query_ = text;
            // Read before found_ is replaced. Going from 3 rows to 0 redraws the header to drop
            // the print action; going from 3 to 1 leaves it alone.
            const bool printable = !found_.isEmpty();
            found_ = search_.matching(query_);
            // Only the list below the field is drawn again, and the header when the print action comes
            // or goes: the field keeps its focus.
            if (printable != !found_.isEmpty()) redrawHeader();
            redrawList();
        });
        column->addWidget(search);
        auto* chips = new QHBoxLayout;
        for (const bool oldest : {false, true}) {
            TagChipOptions look;
            if (oldest == oldestFirst_) {
                look.fill = C::accentSoft();
                look.border = C::accent();
                look.textColor = C::accentDeep();
            }
            auto* chip = new TagChip(
                L::t(oldest ? QStringLiteral("due.sortOldest") : QStringLiteral("due.sortAmount")), look);
            chip->setObjectName(oldest ? QStringLiteral("dueSortOldest") : QStringLiteral("dueSortAmount"));
            chip->setProperty("selected", oldest == oldestFirst_);
            chip->setOnTap([self, oldest] {
                if (!self) return;
                self->oldestFirst_ = oldest;
                self->redraw();
            });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
        // The cards get a container of their own, so redrawList() can empty it without touching
        // the total, the search field or the chips.
        list_ = new QWidget;
        new QVBoxLayout(list_);
        list_->layout()->setContentsMargins(0, 0, 0, 0);
        column->addWidget(list_);
        redrawList();
    }
    column->addStretch(1);
    scroll->setWidget(content);
    // More cards once the list's end comes within a screen; a batch fills more than one.
    QScrollBar* bar = scroll->verticalScrollBar();
    // The page step is the visible height: with a maximum of 2000 and a page step of 600,
    // scrolling to 1400 or beyond adds a batch, until each found row has its card.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (built_ < found_.size() && value >= bar->maximum() - bar->pageStep()) growList();
    });
    setBody(scroll);
}

void DuePage::redrawList() {
    if (!list_) return;
    QLayout* lines = list_->layout();
    // The cards of rows that the query still finds are kept and put back in their new places: their
    // texts are shaped already.
    QHash<QString, QWidget*> spare;
    // takeAt() hands over the layout item but leaves its widget a child of list_, so the item is
    // deleted here, and so is a widget that is not a card, such as the no-match text.
    while (QLayoutItem* item = lines->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            if (qobject_cast<DueRow*>(w))
                spare.insert(w->objectName(), w);
            else
                delete w;
        }
        delete item;
    }
    // The layout is empty now, so growList() must start again from the first found row.
    built_ = 0;
    if (found_.isEmpty()) {
        auto* none = new KitText(L::t(QStringLiteral("med.noMatch")), [] { return T::muted(); });
        none->setObjectName(QStringLiteral("dueNoMatch"));
        none->setAlignment(Qt::AlignCenter);
        lines->addWidget(none);
    }
    growList(&spare);
    // What is left are cards of rows no longer found, or found beyond the first batch; the latter
    // are made anew when scrolling reaches them.
    qDeleteAll(spare);
}

void DuePage::growList(QHash<QString, QWidget*>* spare) {
    if (!list_) return;
    // With 45 rows found, successive calls build up to 20, 40 and then 45.
    const int until = std::min<int>(static_cast<int>(found_.size()), built_ + kDueRowsAtOnce);
    if (built_ >= until) return;
    // Each card shown on its own would have the list laid out again; while the list is hidden, its
    // cards show together with it and it is laid out once. A card that holds the focus keeps it: the
    // list then stays shown.
    const bool together = list_->isVisible() && !list_->isAncestorOf(QApplication::focusWidget());
    if (together) list_->hide();
    for (; built_ < until; ++built_) {
        const MedDebtor& d = search_.rows()[found_[built_]];
        // take() also removes the card from the spares, so redrawList() does not delete one that
        // is back in the list. It answers null for a row without a spare card.
        QWidget* card = spare ? spare->take(dueCardKey(d.patientId)) : nullptr;
        list_->layout()->addWidget(card ? card : row(d));
    }
    if (together) list_->show();
}

QWidget* DuePage::row(const MedDebtor& d) {
    QPointer<DuePage> self(this);
    // The id is copied for the tap handler, since `d` refers to a row in search_, which a redraw
    // replaces.
    const QString id = d.patientId;
    auto* card = new DueRow(d, [self, id] {
        if (self) Uncaught::spawn(self->open(id));
    });
    card->setObjectName(dueCardKey(id));
    return card;
}

QCoro::Task<> DuePage::open(QString patientId) {
    QPointer<DuePage> self(this);
    // When no screen is made, the wait is skipped but the count and the debtors are still read
    // again.
    if (QWidget* file = main_screens::make(main_screens::patientDash, {{QStringLiteral("id"), patientId}})) {
        QCoro::Task<QVariant> opening = dialogs::push(this, file);
        co_await opening;
    }
    // The page may have closed during either wait, and loading_ goes with it, so this is checked
    // after both.
    if (!self) co_return;
    QCoro::Task<> counting = SyncService::refreshPending();
    co_await counting;
    if (!self) co_return;
    QCoro::Task<> reading = loading_.load();
    co_await reading;
}

QCoro::Task<> DuePage::print() {
    // The rows are copied before the wait, and no member is used after it, so no guard is needed
    // here.
    const QList<MedDebtor> rows = search_.copies(found_);
    if (rows.isEmpty()) co_return;
    QCoro::Task<QVariant> printing =
        dialogs::push(this, PrintPage::debtors(rows, !query_.trimmed().isEmpty(), oldestFirst_));
    co_await printing;
}
