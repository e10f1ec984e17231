/*
 * Shows the usual materials as tiles, the chosen ones as rows and a search field with its hits, in
 * one vertical box. An edit works out a new list and passes it through `_set` to the change
 * action; `items_` stays as it was until the caller answers with `setItems`, which rebuilds the
 * tiles, rows and hits. The field itself is made once and kept, so its text survives a redraw.
 * Searches and amount prompts are coroutines: after each wait they check that the picker still
 * exists before touching it.
 */
#include "ui/used/used_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/store/med_ref.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/quick_squares.h"
#include "ui/used/used_edit.h"

namespace {

constexpr int kUsedCheckGlyph = 59500;  // "check_circle"
constexpr int kUsedMinusGlyph = 57691;  // "remove"
constexpr int kUsedPlusGlyph = 57669;   // "add"
constexpr QRgb kUsedChosenFill = 0xFFF4FBF9;

// A row with a thin line along its bottom.
class UsedRowFrame : public KitWidget {
  public:
    using KitWidget::KitWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), C::line());
    }
};

// A tappable line of the hits: its text, and an icon before it when given.
QWidget* usedHitRow(const QString& key, const QString& text, std::optional<int> icon, KitText::Style style,
                    std::function<void()> onTap) {
    auto* tap = new KitTap;
    tap->setObjectName(key);
    tap->setAccessibleName(text);
    auto* row = new QHBoxLayout(tap);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(8);
    if (icon) row->addWidget(new GlyphBox(*icon, 18, [] { return C::accent(); }));
    row->addWidget(new KitText(text, std::move(style)), 1);
    tap->setOnTap(std::move(onTap));
    return tap;
}

}  // namespace

UsedPicker::UsedPicker(QList<UsedItem> items, QList<UsedItem> known, OnChanged onChanged, QWidget* parent)
    : KitWidget(parent),
      items_(std::move(items)),
      known_(std::move(known)),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("usedPicker"));
    search_ = [](QString text) { return MedRef::searchDrugs(std::move(text), kMaxHits, false); };
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(10);
    FieldOptions o;
    o.hint = L::t(QStringLiteral("used.other"));
    o.noSuggestions = true;
    o.maxLength = UsedItem::maxName;
    field_ = new Field({}, o);
    field_->setObjectName(QStringLiteral("usedSearch"));
    connect(field_, &Field::changed, this, [this](const QString& text) {
        // The rows are redrawn at once so the free entry matches the new text, still with the
        // earlier hits; the search replaces those when it ends.
        redrawHits();
        Uncaught::spawn(_search(text));
    });
    box_->addWidget(field_);
    // The field has to be in the box by now, because the redraw reads its text and its position.
    // The column count found here may be wrong before the window is shown; `showEvent` corrects
    // it.
    redraw();
}

void UsedPicker::setItems(QList<UsedItem> items) {
    // The change action is not called from here, so a caller may call this from inside that action
    // without a loop.
    items_ = std::move(items);
    redraw();
}

int UsedPicker::windowColumns() const {
    return QuickSquares::columnsFor(window()->width());
}

void UsedPicker::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        if (field_->line()) field_->line()->setPlaceholderText(L::t(QStringLiteral("used.other")));
        redraw();
    }
    KitWidget::changeEvent(e);
}

void UsedPicker::showEvent(QShowEvent* e) {
    KitWidget::showEvent(e);
    // The tiles' columns follow the window, known only once shown.
    QWidget* win = window();
    // The picker can be moved to another window between two shows, so the filter leaves the old
    // window before it goes on the new one.
    if (watched_ != win) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = win;
        win->installEventFilter(this);
    }
    if (columns_ != windowColumns()) redraw();
}

bool UsedPicker::eventFilter(QObject* watched, QEvent* e) {
    // A resize that leaves the column count alone rebuilds nothing, so dragging the window edge
    // does not replace the tiles at each step.
    if (watched == watched_ && e->type() == QEvent::Resize && columns_ != windowColumns()) redraw();
    return KitWidget::eventFilter(watched, e);
}

// `index` is the place in the box once the old part has left it. A null `next` just empties the
// slot.
void UsedPicker::place(QPointer<QWidget>& slot, QWidget* next, int index) {
    if (slot) {
        box_->removeWidget(slot);
        slot->hide();
        // A redraw may come from a tap inside the old part: free it once that tap is over.
        slot->setParent(nullptr);
        slot->deleteLater();
    }
    slot = next;
    if (next) box_->insertWidget(index, next);
}

void UsedPicker::redraw() {
    columns_ = windowColumns();
    place(tiles_, tiles(), 0);
    // `tiles_` already holds the new tiles here, so the order of these calls matters. With tiles
    // and rows the box reads tiles 0, rows 1, field 2, hits 3; with neither, the field is 0 and
    // the hits 1.
    place(chosen_, chosen(), tiles_ ? 1 : 0);
    redrawHits();
}

void UsedPicker::redrawHits() {
    // The hits come after the field, so taking the old list out does not shift this index.
    place(hitList_, hitList(), box_->indexOf(field_) + 1);
}

QWidget* UsedPicker::tiles() {
    if (known_.isEmpty()) return nullptr;
    QList<QWidget*> cells;
    for (int i = 0; i < known_.size(); ++i) cells << tile(known_[i], i);
    auto* grid = new EqualGrid(columns_, cells, 8);
    grid->setObjectName(QStringLiteral("usedTiles"));
    return grid;
}

QWidget* UsedPicker::tile(const UsedItem& known, int position) {
    const bool on = used_edit::has(items_, known.name);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new CatIcon(kMaterialsGlyph, 1, 32, 10), 0, Qt::AlignVCenter);
    auto* name = new KitText(known.name, [] { return T::semi(13); });
    name->setMaxLines(2);
    row->addWidget(name, 1, Qt::AlignVCenter);
    if (on) {
        auto* check = new GlyphBox(kUsedCheckGlyph, 18, [] { return C::accent(); });
        check->setObjectName(QStringLiteral("usedTileCheck"));
        row->addWidget(check, 0, Qt::AlignVCenter);
    }
    CoatCardOptions o;
    o.padding = {10, 8, 10, 8};
    o.radius = 14;
    o.borderWidth = on ? 2 : 1;
    if (on) {
        o.border = C::accent();
        o.fill = C::tone(kUsedChosenFill);
    }
    o.semanticLabel = known.name;
    // A replaced tile is detached from the picker and lives on until its delayed delete, so the
    // tap holds a guarded pointer and its own copy of the material.
    QPointer<UsedPicker> self(this);
    auto* card = new CoatCard(content, o, [self, known] {
        if (self) self->_toggle(known);
    });
    card->setObjectName(QStringLiteral("usedTile-") + QString::number(position));
    card->setFixedHeight(60);
    return card;
}

QWidget* UsedPicker::chosen() {
    if (items_.isEmpty()) return nullptr;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("usedRows"));
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (qsizetype i = 0; i < items_.size(); ++i) col->addWidget(chosenRow(i));
    return list;
}

QWidget* UsedPicker::chosenRow(qsizetype index) {
    const UsedItem& item = items_[index];
    const QString n = QString::number(index);
    auto* frame = new UsedRowFrame;
    frame->setObjectName(QStringLiteral("usedRow-") + n);
    auto* row = new QHBoxLayout(frame);
    // The bottom margin has one pixel more than the top, for the line painted by the frame.
    row->setContentsMargins(2, 6, 2, 7);
    row->setSpacing(8);
    row->addWidget(new GlyphBox(kMaterialsGlyph, 18, [] { return Cat::of(1); }), 0, Qt::AlignVCenter);
    auto* name = new KitText(item.name, [] { return T::semi(14); });
    name->setMaxLines(2);
    row->addWidget(name, 1, Qt::AlignVCenter);
    QPointer<UsedPicker> self(this);
    // `index` stays right because `setItems` rebuilds the rows whenever it replaces the list.
    auto* less = new IconBtn(kUsedMinusGlyph, [self, index] {
        if (self) self->_step(index, -1);
    });
    less->setObjectName(QStringLiteral("usedLess-") + n);
    less->setTip(L::t(QStringLiteral("used.less")));
    row->addWidget(less, 0, Qt::AlignVCenter);
    const QString shown = item.amountText();
    auto* amountText =
        new KitText(shown.isEmpty() ? QStringLiteral("\u2014") : shown, [] { return T::semi(13.5); });
    amountText->setLtr(true);
    amountText->setAlignment(Qt::AlignCenter);
    amountText->setWrap(false);
    CoatCardOptions o;
    o.padding = {8, 6, 8, 6};
    o.radius = 8;
    o.fill = C::coatShade();
    o.border = C::coatShade();
    o.shadow = false;
    auto* amount = new CoatCard(amountText, o, [self, index] {
        if (self) Uncaught::spawn(self->_typeAmount(index));
    });
    amount->setObjectName(QStringLiteral("usedAmount-") + n);
    amount->setMinimumWidth(44);
    row->addWidget(amount, 0, Qt::AlignVCenter);
    auto* more = new IconBtn(kUsedPlusGlyph, [self, index] {
        if (self) self->_step(index, +1);
    });
    more->setObjectName(QStringLiteral("usedMore-") + n);
    more->setTip(L::t(QStringLiteral("used.more")));
    row->addWidget(more, 0, Qt::AlignVCenter);
    return frame;
}

QWidget* UsedPicker::hitList() {
    const QString typed = field_->text().trimmed();
    if (typed.isEmpty()) return nullptr;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("usedHits"));
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<UsedPicker> self(this);
    for (int i = 0; i < hits_.size(); ++i) {
        const DrugItem& d = hits_[i];
        // The trim drops the joining space when `st` is empty. This text is what gets added, while
        // the row shows `label()`.
        const QString name = (d.name + QLatin1Char(' ') + d.st).trimmed();
        col->addWidget(usedHitRow(
            QStringLiteral("usedHit-") + QString::number(i), d.label(), std::nullopt,
            [] { return T::reg(14, C::ink()); },
            [self, name] {
                if (self) self->_add(name);
            }));
    }
    // This row is there for any non-blank text, even with no hits, so a material absent from the
    // reference can be added.
    col->addWidget(usedHitRow(
        QStringLiteral("usedAddFree"), L::f(QStringLiteral("used.addFree"), {typed}), kUsedPlusGlyph,
        [] { return T::semi(14, C::accentDeep()); },
        [self, typed] {
            if (self) self->_add(typed);
        }));
    return list;
}

void UsedPicker::_toggle(const UsedItem& known) {
    _set(used_edit::toggled(items_, known));
}

void UsedPicker::_add(const QString& name) {
    if (name.trimmed().isEmpty()) return;
    if (const auto next = used_edit::added(items_, name)) _set(*next);
    // Clearing the field drops the hits and any search still on its way.
    field_->setText(QString());
}

void UsedPicker::_step(qsizetype index, int step) {
    _set(used_edit::stepped(items_, index, step));
}

QCoro::Task<> UsedPicker::_typeAmount(qsizetype index) {
    if (index < 0 || index >= items_.size()) co_return;
    // A copy, because `setItems` may replace the list while the prompt is open.
    const UsedItem item = items_[index];
    QPointer<UsedPicker> self(this);
    dialogs::PromptOptions o;
    o.initial = item.amountText();
    o.maxLength = UsedItem::maxAmount + 1 + UsedItem::maxUnit;
    auto asking = dialogs::prompt(this, item.name, L::t(QStringLiteral("used.amountPrompt")), o);
    const std::optional<QString> answer = co_await asking;
    if (!self || !answer) co_return;
    // The list may have changed under the prompt: replace the item where it now is.
    const qsizetype at = items_.indexOf(item);
    // If item 2 was asked about and item 0 has gone since, `at` is 1. If the item itself was
    // changed or removed, the answer is dropped.
    if (at < 0) co_return;
    QList<UsedItem> next = items_;
    // An empty answer leaves the item with no amount or unit; unlike stepping to 0 it does not
    // remove it.
    next[at] = used_edit::typed(item, *answer);
    _set(next);
}

QCoro::Task<> UsedPicker::_search(QString text) {
    // Counting before the blank test lets a cleared field outdate searches still running. If "ga"
    // is search 1 and "gau" search 2, the result of 1 finds the counter at 2 and is thrown away.
    const int mine = ++counter_;
    const QString q = text.trimmed();
    QPointer<UsedPicker> self(this);
    if (q.isEmpty()) {
        hits_.clear();
        redrawHits();
        co_return;
    }
    auto searching = search_(q);
    QList<DrugItem> found = co_await searching;
    // `self` is tested first: with the picker gone, `counter_` must not be read.
    if (!self || mine != counter_) co_return;
    hits_ = std::move(found);
    redrawHits();
}

void UsedPicker::_set(const QList<UsedItem>& items) {
    // The list is full: the material that would be the next one is not kept, and the user is told.
    if (items.size() > UsedItem::maxItems)
        dialogs::toast(this, L::n(QStringLiteral("used.full"), UsedItem::maxItems));
    // With `maxItems` chosen, one more gives `maxItems` + 1 and the cap cuts the last, so the
    // action gets the earlier items again. `items_` is not set here.
    if (onChanged_) onChanged_(used_edit::capped(items));
}
