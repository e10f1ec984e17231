/*
 * Builds a card whose header folds and unfolds a body. The group keeps the open state under the
 * card's id, and open_ records the state the present widgets were built for. A tap asks the group
 * for the opposite state, and its changed signal rebuilds the card when the two differ. The texts,
 * the badge and the body come from callbacks that are asked again at a build, the summary only for
 * a closed card and the body only for an open one.
 */
#include "ui/parts/fold_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QPainter>
#include <cmath>
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/cards/shape_pieces.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/nuv_theme.h"

namespace {

// Treats a missing callback, a missing value and a blank text alike, so the caller adds neither a
// label nor the space before it. A text that passes is returned untrimmed.
std::optional<QString> shown(const std::function<std::optional<QString>()>& f) {
    if (!f) return std::nullopt;
    auto v = f();
    if (!v || v->trimmed().isEmpty()) return std::nullopt;
    return v;
}

KitText* oneLine(const QString& text, KitText::Style style) {
    auto* t = new KitText(text, std::move(style));
    t->setWrap(false);
    t->setMaxLines(1);
    return t;
}

constexpr double kFoldBadgeRadius = 10;

// Key: the fill.
void foldBadgeDraw(QPainter& p, const QRectF& r, const ShapeKey& k, int) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundPath(r, kFoldBadgeRadius), k.color(0));
    p.restore();
}

// The header's count: accent text on the soft accent, corners rounded 10.
class Badge : public KitWidget {
  public:
    explicit Badge(QString text) : text_(std::move(text)) { setAccessibleName(text_); }
    QString text() const { return text_; }
    QSize sizeHint() const override {
        const QSizeF t = text_block::measure(text_, style(), 1000, 1, false);
        // Adds 8 at each side and 1 above and below, the same margins paintEvent takes off again
        // before it draws the text.
        return {int(std::ceil(t.width() + 16)), int(std::ceil(t.height() + 2))};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = C::accentSoft();
        ShapeLook look{foldBadgeDraw, 1, 1, {}, {}, fill.alpha() == 255};
        // foldBadgeDraw reads the fill back as color(0), so it has to be the first colour added to
        // the key.
        look.key.add(fill);
        // Gives 10 + 1 = 11 on each side, so the margins take in the whole rounded corner and one
        // pixel more.
        const int bend = int(std::ceil(kFoldBadgeRadius)) + 1;
        look.bend = QMargins(bend, bend, bend, bend);
        shape_pieces::paint(p, rect(), look);
        text_block::paint(p, QRectF(rect()).adjusted(8, 1, -8, -1), text_, style(), 1, false, Qt::AlignCenter,
                          layoutDirection());
    }

  private:
    static TextStyle style() { return T::semi(11.5, C::accent()); }
    QString text_;
};

}  // namespace

FoldCard::FoldCard(FoldGroup* group, FoldCardArgs args, QWidget* parent)
    : BuiltWidget(parent), group_(group), args_(std::move(args)) {
    setObjectName(QStringLiteral("foldCard-") + args_.id);
    // A group's change is about one card, or all of them: the others keep what they have made.
    connect(group, &FoldGroup::changed, this, [this] {
        if (group_ && group_->isOpen(args_.id, args_.defaultOpen) != open_) rebuild();
    });
    rebuild();
}

QWidget* FoldCard::build() {
    // Read once and used for the whole build, so the chevron, the summary, the body and the tap
    // handler agree on one state. Without a group the default decides.
    open_ = group_ ? group_->isOpen(args_.id, args_.defaultOpen) : args_.defaultOpen;

    auto* head = new KitTap;
    head->setObjectName(QStringLiteral("fold-") + args_.id);
    head->setAccessibleName(args_.title);
    // Holds copies and never touches the card, which may be rebuilt by the very call made here.
    // The target is the opposite of the state this header was built for.
    head->setOnTap([g = group_, id = args_.id, open = open_] {
        if (g) g->setOpen(id, !open);
    });
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(0);
    if (args_.icon) {
        row->addWidget(new CatIcon(*args_.icon, args_.iconCategory, 34, 11, 19.0), 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    const bool withIcon = args_.icon.has_value();
    titles->addWidget(
        oneLine(args_.title, [withIcon] { return withIcon ? T::semi(15.5) : T::semi(15, C::title()); }));
    if (!open_) {
        if (auto summary = shown(args_.summary)) {
            titles->addSpacing(1);
            auto* s = oneLine(*summary, [] { return T::reg(12.5, C::muted()); });
            s->setObjectName(QStringLiteral("fold-summary"));
            titles->addWidget(s);
        }
    }
    row->addLayout(titles, 1);
    if (auto trailing = shown(args_.trailing)) {
        row->addSpacing(8);
        row->addWidget(oneLine(*trailing, [] { return T::semi(13.5); }), 0, Qt::AlignVCenter);
    }
    if (args_.badge) {
        // Only a missing value leaves the badge out; the text does not pass through shown(), so a
        // blank one still gets its pill.
        if (auto badge = args_.badge()) {
            row->addSpacing(8);
            auto* b = new Badge(*badge);
            b->setObjectName(QStringLiteral("fold-badge"));
            row->addWidget(b, 0, Qt::AlignVCenter);
        }
    }
    row->addSpacing(8);
    auto* chevron =
        new GlyphBox(open_ ? glyph::kExpandLess : glyph::kExpandMore, 22, [] { return C::accent(); });
    chevron->setObjectName(QStringLiteral("fold-chevron"));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    header_ = head;

    // A closed card is its header alone; an open one stacks the header over the padded body, in
    // layouts rather than boxes of their own, as a page has many cards to make and show.
    QWidget* face = head;
    // Null for a closed card, so body_ does not point to a body from an earlier build. The
    // callback may also give null, in which case the open card has just the header and the
    // padding.
    body_ = open_ && args_.body ? args_.body() : nullptr;
    if (open_ && args_.body) {
        face = new QWidget;
        auto* col = new QVBoxLayout(face);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(head);
        auto* pad = new QVBoxLayout;
        // No margin on top, as the header's own lower margin of 14 already parts it from the body.
        pad->setContentsMargins(14, 0, 14, 14);
        if (body_) pad->addWidget(body_);
        col->addLayout(pad);
    }

    CoatCardOptions o;
    // The card adds no padding, because the header has margins of 14 inside its tap area; a tap
    // near the card's edge therefore still folds it.
    o.padding = {};
    o.borderWidth = 1;
    o.radius = 18;
    o.shadow = true;
    return new CoatCard(face, o);
}
