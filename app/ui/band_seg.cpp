/*
 * Draws a row of tappable segments over a rounded container and reports the tapped index through a
 * callback. The container holds the selection and the colours, and each segment asks it for its
 * fill and text colour while painting. The selection is fixed at construction: a tap only calls
 * the callback, so showing another choice takes a new widget.
 */
#include "ui/band_seg.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "nuv_ui/c.h"
#include "nuv_ui/corner_path.h"
#include "nuv_ui/nuv_theme.h"
#include "nuv_ui/text_block.h"
#include "nuv_ui/text_styles.h"

namespace {

constexpr int kInset = 3;
constexpr double kRadius = 12;

class Segment : public KitTap {
  public:
    Segment(const BandSeg* seg, int index, QString label)
        : seg_(seg), index_(index), label_(std::move(label)) {
        setAccessibleName(label_);
    }
    QSize sizeHint() const override {
        // Measured as one line, then padded: a text 40.2 wide and 17 high gives 41 + 28 = 69 by
        // max(36, 29) = 36.
        const QSizeF t = text_block::measure(label_, style(), 1000, 1, false);
        return {int(std::ceil(t.width())) + 28, std::max(36, int(std::ceil(t.height())) + 12)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    // The inset is taken off the container's radius, 12 - 3 = 9, so the inner corners run parallel
    // to the outer ones.
    QPainterPath shape() const override { return roundPath(rect(), kRadius - kInset); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape(), seg_->segmentFill(index_));
        paintHighlight(p);
        text_block::paint(p, rect(), label_, style(), 1, false, Qt::AlignCenter, layoutDirection());
    }

  private:
    TextStyle style() const { return T::semi(13.5, seg_->segmentText(index_)); }
    // Not owned; the layout makes this BandSeg the segment's parent.
    const BandSeg* seg_;
    int index_;
    QString label_;
};

}  // namespace

BandSeg::BandSeg(QStringList labels, int selected, std::function<void(int)> onSelect, QStringList keys,
                 bool light, QWidget* parent)
    : KitWidget(parent), labels_(std::move(labels)), selected_(selected), light_(light) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(2);
    for (int i = 0; i < labels_.size(); ++i) {
        auto* s = new Segment(this, i, labels_[i]);
        // `keys` may be shorter than `labels`; the segments past its end get no object name.
        if (i < keys.size()) s->setObjectName(keys[i]);
        s->setOnTap([onSelect, i] {
            if (onSelect) onSelect(i);
        });
        segments_.append(s);
        row->addWidget(s);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor BandSeg::containerColor() const {
    return light_ ? C::tone(0xFFF1F4F3) : C::onDeepFill();
}

QColor BandSeg::segmentFill(int i) const {
    // Transparent lets the container's colour show through.
    if (i != selected_) return Qt::transparent;
    return light_ ? C::coat() : C::bandChip();
}

QColor BandSeg::segmentText(int i) const {
    if (i == selected_) return light_ ? C::accentDeep() : C::onBandChip();
    return light_ ? argb(NuvTheme::current().ink2) : C::onDeep();
}

void BandSeg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundPath(rect(), kRadius), containerColor());
}
