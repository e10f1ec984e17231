/*
 * Assembles a tappable card from an icon, a title over a subtitle and a small drawn picture at the
 * end. The constructor stores its arguments before it calls rebuild(), because build() reads them
 * from the fields. The picture takes its geometry from miniatureCells(), which paints nothing and
 * knows no layout direction, so mirroring happens while painting.
 */
#include "nuv_ui/cards/nuv_mode_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"

namespace {

constexpr double kPad = 7;

class Miniature : public KitWidget {
  public:
    Miniature(bool quick, QList<NuvModeCard::Item> items) : quick_(quick), items_(std::move(items)) {
        setObjectName(QStringLiteral("mode-miniature"));
        setFixedSize(int(NuvModeCard::kMiniature), int(NuvModeCard::kMiniature));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::tone(0xFFD6E8E3));
        p.drawRoundedRect(rect(), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The quick case gets no more cells than there are items, so items_[i] stays in range
        // below. The full case never reads items_.
        const auto cells = NuvModeCard::miniatureCells(quick_, items_.size());
        for (qsizetype i = 0; i < cells.size(); ++i) {
            QRectF r = cells[i];
            // Cells are computed left to right; a cell from 7 to 30.5 in the 66 wide box is
            // mirrored to start at 35.5.
            if (rtl) r.moveLeft(width() - r.right());
            p.setBrush(C::coat());
            p.drawRoundedRect(r, quick_ ? 7 : 3, quick_ ? 7 : 3);
            if (quick_) glyph::paint(p, r, items_[i].first, 15, PicColors::of(items_[i].second));
        }
    }

  private:
    bool quick_;
    QList<NuvModeCard::Item> items_;
};

}  // namespace

NuvModeCard::NuvModeCard(bool quick, bool selected, std::function<void()> onTap, QString title,
                         QString subtitle, QList<Item> items, QWidget* parent)
    : BuiltWidget(parent),
      quick_(quick),
      selected_(selected),
      onTap_(std::move(onTap)),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      items_(std::move(items)) {
    setObjectName(quick ? QStringLiteral("mode-quick") : QStringLiteral("mode-full"));
    rebuild();
}

QList<QRectF> NuvModeCard::miniatureCells(bool quick, qsizetype items) {
    QList<QRectF> out;
    const double inner = kMiniature - 2 * kPad;
    if (quick) {
        // The inner side is 66 - 14 = 52, so a cell is (52 - 5) / 2 = 23.5 and the columns start
        // at 7 and 35.5. Rows fill first: item 2 opens the second row. No items gives an empty
        // list.
        const double cell = (inner - 5) / 2;
        for (qsizetype i = 0; i < std::min<qsizetype>(items, 4); ++i)
            out.append(QRectF(kPad + (i % 2) * (cell + 5), kPad + (i / 2) * (cell + 5), cell, cell));
        return out;
    }
    // Five bars of 6 and four gaps of 4 take 46 of the 52, so the first bar starts at 7 + 3 = 10
    // and the last ends at 56.
    const double total = 5 * 6 + 4 * 4;
    const double top = kPad + (inner - total) / 2;
    for (int i = 0; i < 5; ++i) out.append(QRectF(kPad, top + i * 10, inner, 6));
    return out;
}

QWidget* NuvModeCard::build() {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new CatIcon(quick_ ? kQuickGlyph : kFullGlyph, quick_ ? 3 : 9, 44, 13, 24.0), 0,
                   Qt::AlignVCenter);
    row->addSpacing(12);

    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    auto* title = new KitText(title_, [] { return T::bold(16.5); });
    title->setObjectName(QStringLiteral("mode-title"));
    titleRow->addWidget(title, 0);
    if (selected_) {
        titleRow->addSpacing(6);
        auto* mark = new GlyphBox(kChosenGlyph, 20, [] { return C::accent(); });
        mark->setObjectName(QStringLiteral("mode-chosen"));
        titleRow->addWidget(mark, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    col->addLayout(titleRow);
    col->addSpacing(2);
    col->addWidget(new KitText(subtitle_, [] { return T::reg(12.5, C::muted()); }));
    row->addLayout(col, 1);
    row->addSpacing(10);
    row->addWidget(new Miniature(quick_, items_), 0, Qt::AlignVCenter);

    CoatCardOptions o;
    o.padding = {12, 12, 12, 12};
    o.radius = 18;
    o.shadow = false;
    o.semanticLabel = title_;
    // Border and fill colours are read here, once per build, unlike the text and mark colours,
    // which are passed as functions.
    o.border = selected_ ? C::accent() : C::line();
    o.borderWidth = selected_ ? 2 : 1;
    o.fill = selected_ ? C::tone(0xFFF3FAF8) : C::coat();
    // onTap_ is passed without a move, so a later build still has it.
    return new CoatCard(content, o, onTap_);
}
