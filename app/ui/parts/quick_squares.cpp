/*
 * Builds a title and a grid of tappable tiles, and builds them again when the window's width calls
 * for another number of columns. The first build happens in the constructor; showEvent then finds
 * the real window, watches its resizes through an event filter and corrects the count if needed.
 * columns_ holds the count of the last build, and both checks compare against it.
 */
#include "ui/parts/quick_squares.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "ui/parts/equal_grid.h"

QuickSquares::QuickSquares(QString title, QStringList items, std::function<void(int)> onTap,
                           std::optional<int> icon, int tone, QWidget* parent)
    : BuiltWidget(parent),
      title_(std::move(title)),
      items_(std::move(items)),
      onTap_(std::move(onTap)),
      icon_(icon),
      tone_(tone) {
    setObjectName(QStringLiteral("quickSquares"));
    rebuild();
}

int QuickSquares::windowColumns() const {
    return columnsFor(window()->width());
}

void QuickSquares::showEvent(QShowEvent* e) {
    BuiltWidget::showEvent(e);
    // The column count follows the window, which is known only once shown.
    QWidget* win = window();
    // The list may be shown again under another window, so the filter is taken off the old one
    // before the new one is watched.
    if (watched_ != win) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = win;
        win->installEventFilter(this);
    }
    if (columns_ != windowColumns()) rebuild();
}

bool QuickSquares::eventFilter(QObject* watched, QEvent* e) {
    // Rebuilds only when the count changes: going from 700 to 750 keeps 2 columns, and reaching
    // 760 switches to 4.
    if (watched == watched_ && e->type() == QEvent::Resize && columns_ != windowColumns()) rebuild();
    return BuiltWidget::eventFilter(watched, e);
}

QWidget* QuickSquares::build() {
    // Recorded before the return for an empty list, so that later checks find the count up to date
    // and do not rebuild for nothing.
    columns_ = windowColumns();
    if (items_.isEmpty()) return nullptr;
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new KitText(title_, [] { return T::semi(13, argb(NuvTheme::current().ink2)); });
    head->setObjectName(QStringLiteral("quickSquares-title"));
    col->addWidget(head);
    col->addSpacing(8);
    QList<QWidget*> tiles;
    for (int i = 0; i < items_.size(); ++i) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (icon_) {
            row->addWidget(new CatIcon(*icon_, tone_, 34, 10, 19.0), 0, Qt::AlignVCenter);
            row->addSpacing(8);
        }
        auto* text = new KitText(items_[i], [] { return T::semi(13); });
        text->setMaxLines(2);
        row->addWidget(text, 1, Qt::AlignVCenter);
        CoatCardOptions o;
        o.padding = {10, 8, 10, 8};
        o.radius = 14;
        o.borderWidth = 1;
        o.shadow = true;
        o.semanticLabel = items_[i];
        // Each tile keeps its own copy of the callback and its index in items_; with an empty
        // callback a tap does nothing.
        auto* tile = new CoatCard(content, o, [tap = onTap_, i] {
            if (tap) tap(i);
        });
        tile->setObjectName(QStringLiteral("quick-") + QString::number(i));
        tile->setFixedHeight(64);
        tiles.append(tile);
    }
    col->addWidget(new EqualGrid(columns_, tiles, 8));
    return column;
}
