/*
 * Builds one card per palette plus a shuffle card and places them by hand in a scrolled page. A
 * tap or a shuffle runs wear, which awaits the caller's onApply and then rebuilds the cards, so
 * that the tick and the thick border follow the current palette. The page is resized by the scroll
 * area and on each resize asks cellRects for the geometry. The coroutines may outlast the grid, so
 * they hold it through a QPointer and touch no member after waiting without checking it.
 */
#include "nuv_ui/theme/nuv_theme_grid.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/log/uncaught.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/theme_preview.h"

namespace {

constexpr double kPadLeft = 12, kPadTop = 14, kPadRight = 12, kPadBottom = 24;

// A dot in a palette's accent with a thin frame.
class AccentDot : public KitWidget {
  public:
    explicit AccentDot(QRgb accent) : accent_(accent) { setFixedSize(12, 12); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(argb(accent_));
        p.setPen(QPen(C::line(), 1));
        // Inset by half the pen's width, so the frame is not cut off at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

  private:
    QRgb accent_;
};

// The tick badge of the chosen palette's card.
class TickBadge : public KitWidget {
  public:
    TickBadge() {
        setObjectName(QStringLiteral("theme-tick"));
        setFixedSize(26, 26);
        // Mouse events over the badge go to the card beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(C::accent());
        p.setPen(QPen(C::coat(), 2));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        glyph::paint(p, rect(), glyph::kTick, 16, C::onAccent());
    }
};

// The card's content: the column, and the badge floating at top 6 / end 6 over it.
class CardContent : public QWidget {
  public:
    explicit CardContent(bool selected) {
        if (selected) badge_ = new TickBadge;
    }
    // Call this once the column is filled: the badge gets its parent last and is raised, so it
    // lies over the preview. Until then it has no parent.
    void finish() {
        if (!badge_) return;
        badge_->setParent(this);
        badge_->raise();
    }

  protected:
    void resizeEvent(QResizeEvent*) override {
        if (!badge_) return;
        // The badge is in no layout, so it is placed on each resize. At a width of 150 its x is
        // 118 from left to right, and 6 from right to left.
        const int x = layoutDirection() == Qt::RightToLeft ? 6 : width() - 6 - badge_->width();
        badge_->move(x, 6);
    }

  private:
    QWidget* badge_ = nullptr;
};

// The square with the shuffle glyph.
class ShuffleArt : public KitWidget {
  public:
    ShuffleArt() { setFixedSize(52, 52); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::accentSoft());
        p.drawRoundedRect(rect(), 16, 16);
        glyph::paint(p, rect(), NuvThemeGrid::kShuffleGlyph, 28, C::accent());
    }
};

KitText* oneLine(const QString& text, KitText::Style style) {
    auto* t = new KitText(text, std::move(style));
    t->setWrap(false);
    t->setMaxLines(1);
    return t;
}

}  // namespace

// The scrolled page: lays the cards out in the cells for the window's width.
class ThemeGridPage : public QWidget {
  public:
    explicit ThemeGridPage(NuvThemeGrid* grid) : grid_(grid) {}
    void place() {
        // The window's width decides the number of columns, while the page's own width decides how
        // wide the cells are.
        const auto cells =
            NuvThemeGrid::cellRects(window()->width(), width(), layoutDirection() == Qt::RightToLeft);
        const auto cards = grid_->cards();
        for (qsizetype i = 0; i < cards.size() && i < cells.size(); ++i)
            cards[i]->setGeometry(cells[i].toRect());
        const int h = cells.isEmpty() ? 0 : int(std::ceil(cells.last().bottom() + kPadBottom));
        // The page has no layout, so this minimum height is what makes it scroll: 804 with two
        // columns, 416 with four. Setting it can resize the page and call place again, hence the
        // check for a real change.
        if (minimumHeight() != h) setMinimumHeight(h);
    }

  protected:
    void resizeEvent(QResizeEvent*) override { place(); }

  private:
    NuvThemeGrid* grid_;
};

NuvThemeGrid::NuvThemeGrid(NuvThemeGridArgs args, QWidget* parent)
    : KitWidget(parent), args_(std::move(args)), random_(std::random_device{}()) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, which triggers its resizeEvent and so place.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    page_ = new ThemeGridPage(this);
    scroll_->setWidget(page_);
    box->addWidget(scroll_);
    // Comes after page_ is set, because the cards are given to that page and placed in it.
    rebuildCards();
}

int NuvThemeGrid::columnsFor(double windowWidth) {
    if (windowWidth >= 1000) return 4;
    if (windowWidth >= 600) return 3;
    return 2;
}

QList<QRectF> NuvThemeGrid::cellRects(double windowWidth, double pageWidth, bool rtl) {
    const int cols = columnsFor(windowWidth);
    // A page narrower than its side padding gives cells of zero width, not negative ones.
    const double inner = std::max(0.0, pageWidth - kPadLeft - kPadRight);
    const double w = std::min(inner, kMaxWidth);
    // Beyond kMaxWidth the block is centred: a page of 1200 has 1176 inside, so the cells start at
    // 12 + 38 = 50.
    const double left = kPadLeft + (inner - w) / 2;
    const double cellW = std::max(0.0, (w - kGap * (cols - 1)) / cols);
    QList<QRectF> out;
    for (int i = 0; i < 8; ++i) {
        const int r = i / cols, c = i % cols;
        const double x = left + c * (cellW + kGap);
        // Right to left mirrors x within the page. With window and page at 1000 there are four
        // cells of 236.5; the first starts at 12, or mirrored at 1000 - 12 - 236.5 = 751.5.
        out.append(
            QRectF(rtl ? pageWidth - x - cellW : x, kPadTop + r * (kCellHeight + kGap), cellW, kCellHeight));
    }
    return out;
}

void NuvThemeGrid::rebuildCards() {
    // A rebuild can run inside the tap of one of these cards, so they are hidden and detached now
    // but deleted only back in the event loop.
    for (QWidget* card : std::as_const(cards_)) {
        card->hide();
        card->setParent(nullptr);
        card->deleteLater();
    }
    cards_.clear();
    for (const NuvPalette* p : NuvTheme::all()) cards_.append(paletteCard(*p));
    cards_.append(shuffleCard());
    for (QWidget* card : std::as_const(cards_)) {
        card->setParent(page_);
        // Setting a parent hides a widget, and a page already on screen does not show new children
        // by itself.
        card->show();
    }
    // New cards do not resize the page, so no resizeEvent would place them.
    static_cast<ThemeGridPage*>(page_)->place();
}

QWidget* NuvThemeGrid::paletteCard(const NuvPalette& P) {
    const bool selected = &NuvTheme::current() == &P;
    auto* content = new CardContent(selected);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The preview takes the height left over by the name and caption rows.
    col->addWidget(new ThemePreview(P), 1);

    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(4, 8, 4, 0);
    nameRow->setSpacing(0);
    nameRow->addWidget(new AccentDot(P.accent), 0, Qt::AlignVCenter);
    nameRow->addSpacing(6);
    // Without a nameOf callback the palette's id serves as its name.
    const QString name = args_.nameOf ? args_.nameOf(P) : P.id;
    auto* nameText = oneLine(name, [] { return T::bold(14.5); });
    nameText->setObjectName(QStringLiteral("theme-name"));
    nameRow->addWidget(nameText, 1);
    col->addLayout(nameRow);

    QString caption;
    if (&P == &NuvTheme::appDefault())
        caption = args_.defaultCaption;
    else if (P.dark)
        caption = args_.darkCaption;
    auto* captionText = oneLine(caption, [] { return T::reg(11.5, C::muted()); });
    captionText->setObjectName(QStringLiteral("theme-caption"));
    captionText->setContentsMargins(0, 0, 0, 0);
    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(4, 0, 0, 0);
    captionRow->addWidget(captionText);
    auto* captionBox = new QWidget;
    // Palettes without a caption keep the empty row, so the previews in all cards are equally
    // high.
    captionBox->setFixedHeight(18);
    captionBox->setLayout(captionRow);
    col->addWidget(captionBox);
    content->finish();

    CoatCardOptions o;
    // Padding and border add up to 9 in both states, 7 + 2 or 8 + 1.
    const int pad = selected ? 7 : 8;
    o.padding = {pad, pad, pad, pad};
    o.border = selected ? C::accent() : C::line();
    o.borderWidth = selected ? 2 : 1;
    o.radius = 18;
    o.shadow = true;
    o.semanticLabel = name;
    std::function<void()> tap;
    // The current palette's card gets an empty tap. The others capture a copy of onApply and the
    // address of a static palette, so the work can finish after card and grid are gone.
    if (!selected)
        tap = [g = QPointer<NuvThemeGrid>(this), apply = args_.onApply, P = &P] {
            Uncaught::spawn(wear(g, apply, P));
        };
    auto* card = new CoatCard(content, o, tap);
    card->setObjectName(QStringLiteral("theme-") + P.id);
    return card;
}

QWidget* NuvThemeGrid::shuffleCard() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Equal stretches above and below keep the square and its label centred in the card's height.
    col->addStretch(1);
    col->addWidget(new ShuffleArt, 0, Qt::AlignHCenter);
    col->addSpacing(8);
    auto* label = new KitText(args_.shuffleLabel, [] { return T::bold(14.5, C::accentDeep()); });
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(label, 0, Qt::AlignHCenter);
    col->addStretch(1);

    CoatCardOptions o;
    o.padding = {14, 14, 14, 14};
    o.border = C::lineStrong();
    o.borderWidth = 1.5;
    o.fill = QColor(Qt::transparent);
    o.radius = 18;
    o.shadow = false;
    o.semanticLabel = args_.shuffleLabel;
    auto* card = new CoatCard(content, o, [g = QPointer<NuvThemeGrid>(this)] {
        // shuffle is a member function, so the grid must still exist when it starts.
        if (g) Uncaught::spawn(g->shuffle());
    });
    card->setObjectName(QStringLiteral("theme-shuffle"));
    return card;
}

// Static, with parameters by value: the coroutine's frame owns what it needs while it waits, even
// if the tapped card is deleted. An empty apply leads straight to the rebuild. If apply throws,
// the rebuild is skipped and the exception passes to the awaiting caller.
QCoro::Task<> NuvThemeGrid::wear(QPointer<NuvThemeGrid> grid,
                                 std::function<QCoro::Task<>(const NuvPalette&)> apply,
                                 const NuvPalette* palette) {
    if (apply) {
        auto task = apply(*palette);
        co_await task;
    }
    // The pointer is null if the grid was destroyed during the wait.
    if (grid) grid->rebuildCards();
}

QCoro::Task<> NuvThemeGrid::shuffle() {
    QList<const NuvPalette*> candidates;
    for (const NuvPalette* p : NuvTheme::all())
        if (p != &NuvTheme::current()) candidates.append(p);
    // An empty list would give the distribution below an upper bound of -1.
    if (candidates.isEmpty()) co_return;
    // Both bounds are included: with six candidates the index runs from 0 to 5.
    std::uniform_int_distribution<qsizetype> pick(0, candidates.size() - 1);
    const NuvPalette* choice = candidates[pick(random_)];
    // The grid may go away while the palette is applied: keep what comes after.
    auto onShuffled = args_.onShuffled;
    auto task = wear(QPointer<NuvThemeGrid>(this), args_.onApply, choice);
    co_await task;
    // choice points at a static palette, so it is still valid here. A failed apply does not get
    // this far.
    if (onShuffled) onShuffled(*choice);
}
