/*
 * Assembles dashboard cards by stacking a header row and a body in one column, which becomes the
 * child of the card surface. The plain card takes a finished body. The sliver card starts with an
 * empty list and asks its builder for items in index order, as far as they are needed to pass the
 * bottom of the scrolling view around it. Showing the card, resizing that view and scrolling it
 * vertically each lead to another filling pass. Built items stay, so a pass continues from the
 * count reached before.
 */
#include "nuv_ui/cards/dash_card.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"

DashHeader::DashHeader(int icon, int cat, const QString& title, const QString& subtitle, QWidget* trailing,
                       QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new CatIcon(icon, cat, 36, 12, std::nullopt, false, this), 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* head = new KitText(
        title, [] { return T::semi(15.5); }, this);
    head->setObjectName(QStringLiteral("dashTitle"));
    head->setWrap(false);
    // Ignored keeps the text's width out of the row's hint and minimum, so a long title does not
    // force the card wider; it gets what the stretch below leaves it.
    head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(head);
    if (!subtitle.isEmpty()) {
        auto* sub = new KitText(
            subtitle, [] { return T::reg(12.5, C::muted()); }, this);
        sub->setObjectName(QStringLiteral("dashSubtitle"));
        sub->setMaxLines(2);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    if (trailing) {
        row->addSpacing(8);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

namespace {

// A line 1 high in the soft line colour.
class SoftRule : public KitWidget {
  public:
    explicit SoftRule(QWidget* parent) : KitWidget(parent) { setFixedHeight(1); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), C::lineSoft());
    }
};

QWidget* dashColumn(QWidget* header, QWidget* body, bool divider) {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(header);
    if (divider) {
        box->addSpacing(14);
        box->addWidget(new SoftRule(col));
        box->addSpacing(14);
    } else {
        box->addSpacing(12);
    }
    if (body) box->addWidget(body);
    return col;
}

CoatCardOptions dashOptions(QMargins padding) {
    // Border and fill colours are left absent, so the card looks up the theme's colours when it
    // paints. The rest is border width 1, radius 20, no margin, shadow on and no label.
    return {padding, std::nullopt, std::nullopt, 1, 20, {}, true, {}};
}

}  // namespace

DashCard::DashCard(int icon, int cat, const QString& title, QWidget* body, DashCardOptions o,
                   std::function<void()> onTap, QWidget* parent)
    : CoatCard(dashColumn(new DashHeader(icon, cat, title, o.subtitle, o.trailing), body, o.divider),
               dashOptions(o.padding), std::move(onTap), parent) {}

namespace {
QWidget* sliverColumn(QWidget* header, double gap, QWidget* list) {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(header);
    box->addSpacing(qRound(gap));
    list->setObjectName(QStringLiteral("sliverItems"));
    box->addWidget(list);
    return col;
}
}  // namespace

// The column is made inside the base constructor's arguments, so the list widget is found again
// through child() by its object name. fill() relies on the layout given to it here.
SliverDashCard::SliverDashCard(int icon, int cat, const QString& title, const QString& subtitle,
                               int itemCount, ItemBuilder itemBuilder, QMargins padding, double headerGap,
                               QWidget* parent)
    : CoatCard(sliverColumn(new DashHeader(icon, cat, title, subtitle, nullptr), headerGap, new QWidget),
               dashOptions(padding), {}, parent),
      list_(child()->findChild<QWidget*>(QStringLiteral("sliverItems"))),
      count_(itemCount),
      builder_(std::move(itemBuilder)) {
    auto* box = new QVBoxLayout(list_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
}

void SliverDashCard::watchViewport() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            // Showing the card again under the same viewport stops here, which keeps the scroll
            // bar from being connected twice.
            if (viewport_ == area->viewport()) return;
            viewport_ = area->viewport();
            viewport_->installEventFilter(this);
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &SliverDashCard::fill);
            return;
        }
    }
}

void SliverDashCard::showEvent(QShowEvent* e) {
    CoatCard::showEvent(e);
    watchViewport();
    // The zero timer runs the pass from the event loop, after the show has been handled.
    QTimer::singleShot(0, this, &SliverDashCard::fill);
}

bool SliverDashCard::eventFilter(QObject* watched, QEvent* e) {
    if (watched == viewport_ && e->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &SliverDashCard::fill);
    return CoatCard::eventFilter(watched, e);
}

// Adds items until the list's bottom lies below the viewport's. With a view 600 high, the list's
// top at 100 and items of 80, six items end at 580, so a seventh is built; it ends at 660 and the
// loop stops.
void SliverDashCard::fill() {
    // Without a scrolling view around it every item is in view.
    const int limit = viewport_ ? viewport_->height() : QWIDGETSIZE_MAX;
    auto* box = static_cast<QVBoxLayout*>(list_->layout());
    while (built_ < count_) {
        if (viewport_) {
            layout()->activate();
            list_->layout()->activate();
            // The position is taken in the viewport, so scrolling down makes it smaller and lets
            // more items in. The size hint is used because the list's actual height can lag behind
            // the items just added.
            const int bottom = list_->mapTo(viewport_, QPoint(0, list_->sizeHint().height())).y();
            if (bottom > limit) break;
        }
        QWidget* item = builder_(built_);
        // Counted before the null check: an index for which the builder returns null is used up
        // and not asked for again.
        ++built_;
        if (!item) continue;
        box->addWidget(item);
        // Shown now, so that it counts in the height measured for the next one.
        item->show();
    }
    updateGeometry();
}
