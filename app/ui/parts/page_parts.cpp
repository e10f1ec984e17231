/*
 * Builds the small widgets and scrolling columns that screens are put together from. Most are
 * returned without a parent, so the caller has to place them; the two sheet helpers instead build
 * inside the owner they are given. Text styles go in as functions that read the palette when
 * called, while chips and cards get colour values read at build time.
 */
#include "ui/parts/page_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/busy_bar.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kept_scroll_bar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// As high as the list screens' loading bar has always been.
constexpr int kPageListLoadingHeight = 26;

}  // namespace

namespace page_parts {

KitText* muted(const QString& text, double size) {
    return new KitText(text, [size] { return T::reg(size, C::muted()); });
}

KitText* ink(const QString& text, double size, int weight) {
    // Size and weight are captured by value, since the style function outlives this call.
    return new KitText(text, [size, weight] {
        TextStyle s = T::reg(size, C::ink());
        s.weight = weight;
        return s;
    });
}

QWidget* switchTile(const QString& title, const QString& hint, bool on, bool enabled, const QString& key,
                    std::function<void(bool)> onToggled) {
    auto* tile = new QWidget;
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ink(title, 14, 600));
    if (!hint.isEmpty()) texts->addWidget(muted(hint, 12));
    row->addLayout(texts, 1);
    auto* box = new QCheckBox(tile);
    box->setObjectName(key);
    // Set before the signal is connected, so building a tile that starts switched on does not call
    // onToggled.
    box->setChecked(on);
    box->setEnabled(enabled);
    box->setAccessibleName(title);
    // The tile is the context of the connection, so the callback is dropped together with it. An
    // empty callback is allowed and leaves the switch working without a listener.
    QObject::connect(box, &QCheckBox::toggled, tile, [onToggled = std::move(onToggled)](bool value) {
        if (onToggled) onToggled(value);
    });
    row->addWidget(box, 0, Qt::AlignVCenter);
    return tile;
}

ChipFace* choiceChip(const QString& text, bool chosen, const QString& key, std::function<void()> onTap) {
    TagChipOptions o;
    // The chosen look changes tick, text, fill and border together; the other branch leaves icon
    // and fill at the options' defaults.
    if (chosen) {
        o.icon = glyph::kTick;
        o.iconColor = C::accentDeep();
        o.textColor = C::accentDeep();
        o.fill = C::accentSoft();
        o.border = C::accent();
    } else {
        o.textColor = C::ink();
        o.border = C::lineStrong();
    }
    auto* chip = new TagChip(text, o);
    chip->setObjectName(key);
    chip->setOnTap(std::move(onTap));
    return chip;
}

QWidget* busyBar(const QString& key, int thickness) {
    auto* bar = new BusyBar(thickness);
    bar->setObjectName(key);
    return bar;
}

QWidget* listLoadingBody(const QString& key) {
    // The body takes the page below the header, so the header stays at the top; a bar alone, which
    // cannot grow, would leave the page's layout to spread the header and the bar over its height.
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->addStretch();
    col->addWidget(busyBar(key, kPageListLoadingHeight));
    col->addStretch();
    return body;
}

KitText* failedText(const QString& text, const QString& key) {
    KitText* shown = muted(text, 14);
    shown->setObjectName(key);
    shown->setAlignment(Qt::AlignCenter);
    return shown;
}

QWidget* waitingBody(const QString& busyKey) {
    auto* waiting = new QWidget;
    auto* col = new QVBoxLayout(waiting);
    col->addWidget(busyBar(busyKey));
    // The single stretch below takes the spare height and holds the bar at the top, where
    // listLoadingBody uses two to centre it.
    col->addStretch();
    return waiting;
}

QScrollArea* scrollColumn(QVBoxLayout** column, int spacing) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The page is resized with the viewport, so its content has to wrap or shrink to that width:
    // with the horizontal bar off, nothing would show that more lies to the side.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBar(new KeptScrollBar(Qt::Vertical));
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(12, 12, 12, 16);
    col->setSpacing(spacing);
    // The area takes ownership of the page, and with it the column. The column is handed back
    // still empty, for the caller to fill.
    area->setWidget(page);
    *column = col;
    return area;
}

void barFromStartWhenTaller(QScrollArea* area, int width, int room) {
    QWidget* column = area->widget();
    // Only the as-needed policy is touched. A second call before the first layout finds the bar
    // already forced on and leaves here, so the connection below is not made twice.
    if (!column || area->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded) return;
    // Measured as the area itself measures it, at the same width, so its layout finds this cached.
    column->ensurePolished();
    // The column is measured at the width left beside the bar. With a width of 400 and a bar of 10
    // that is 390; if the column is then 900 high and the room is 700, the bar is forced on.
    const int beside = width - area->verticalScrollBar()->sizeHint().width();
    const int height =
        column->hasHeightForWidth() ? column->heightForWidth(beside) : column->minimumSizeHint().height();
    if (height <= room) return;
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The area's first layout gives the bar its range; from there the policy can follow it again.
    QObject::connect(
        area->verticalScrollBar(), &QScrollBar::rangeChanged, area,
        [area] { area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); }, Qt::SingleShotConnection);
}

QWidget* itemCard(const ItemCard& item) {
    constexpr int editGlyph = 57680;    // "edit"
    constexpr int removeGlyph = 59506;  // "delete"
    auto* edit = new IconBtn(editGlyph);
    // The object names are built from the item's name, so prefix "user" and name "Ann" give
    // "userEdit-Ann". Two items of one name under the same prefix would share their keys, so a
    // lookup by key needs distinct names.
    edit->setObjectName(item.prefix + QStringLiteral("Edit-") + item.name);
    edit->setTip(L::t(QStringLiteral("users.edit")));
    auto* remove = new IconBtn(removeGlyph);
    remove->setObjectName(item.prefix + item.removeKey + QLatin1Char('-') + item.name);
    remove->setTip(item.removeTip);
    // A disabled card still shows both buttons; they just get no handler, so the row keeps its
    // layout.
    if (item.enabled) {
        edit->setOnTap(item.onEdit);
        remove->setOnTap(item.onRemove);
    }
    ListRowParts parts;
    parts.avatar = item.avatar;
    parts.title = item.name;
    parts.titleStyle = [] { return T::bold(14.5, C::ink()); };
    parts.subtitle = item.facts;
    parts.subtitleStyle = [] { return T::reg(12, C::muted()); };
    parts.subtitleLines = 2;
    parts.trailing = {edit, remove};
    auto* inner = new ListRow(std::move(parts));
    // The row may have no subtitle label, in which case the pointer is null and there is nothing
    // to name.
    if (KitText* line = inner->subtitleText())
        line->setObjectName(item.prefix + QStringLiteral("Line-") + item.name);
    CoatCardOptions o;
    o.radius = 16;
    o.shadow = false;
    o.border = item.current ? C::accent() : C::line();
    o.fill = item.current ? C::coatShade() : C::coat();
    auto* card = new CoatCard(inner, o);
    card->setObjectName(item.prefix + QStringLiteral("Card-") + item.name);
    return card;
}

void later(QObject* owner, std::function<void()> job) {
    // The queued connection puts the job off even on the owner's own thread, where the default
    // would run it at once. Qt discards the queued call if the owner is destroyed first.
    QMetaObject::invokeMethod(owner, std::move(job), Qt::QueuedConnection);
}

Field* keyedField(const QString& key, const QString& text, FieldOptions options) {
    auto* f = new Field(text, std::move(options));
    f->setObjectName(key);
    return f;
}

QScrollArea* fillingScroll(QWidget* owner) {
    // The owner must not have a layout yet, because Qt does not replace an existing one with this.
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    return scroll;
}

QVBoxLayout* sheetColumn(QWidget* owner) {
    QScrollArea* scroll = fillingScroll(owner);
    // The viewport paints its own fill as well as the page, so both have to be turned off; either
    // one alone would cover the sheet's colour.
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 0, 20, 20);
    scroll->setWidget(page);
    // The scroll area turns its widget's fill on when it takes it: the sheet's own colour shows through.
    page->setAutoFillBackground(false);
    // The page owns this layout and the scroll area owns the page, so the caller adds to the
    // column but must not delete it.
    return column;
}

}  // namespace page_parts
