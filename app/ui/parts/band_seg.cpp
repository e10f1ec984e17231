/*
 * Draws a row of tappable segments whose colours blend when the selection moves. BandSeg holds the
 * selection and one animation from 0 to 1, while a Segment knows its index and asks for its
 * colours at each paint. setSelected notes the old selection and starts the animation, whose steps
 * repaint the segments, and selectedness turns its value into a share for each of them. A tap only
 * reports the index through onSelect; the selection moves when setSelected is called.
 */
#include "ui/parts/band_seg.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

#include "nuv_ui/cards/corner_path.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

constexpr int kInset = 3;
constexpr double kRadius = 12;

// Channel by channel, as the toolkit blends colours in its animations.
QColor lerp(const QColor& a, const QColor& b, double t) {
    // Rounds to the nearest step: from 0 to 255 at t = 0.5 gives 127.5, so 128.
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

class Segment : public KitTap {
  public:
    Segment(const BandSeg* seg, int index, QString label)
        : seg_(seg), index_(index), label_(std::move(label)) {
        setAccessibleName(label_);
    }
    QSize sizeHint() const override {
        const QSizeF t = text_block::measure(label_, style(), 1000, 1, false);
        return {int(std::ceil(t.width())) + 28, std::max(36, int(std::ceil(t.height())) + 12)};
    }
    // The same as the hint, so a layout does not squeeze a label below its measured width.
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    // The radius is 12 - 3 = 9: less the inset, the corner runs parallel to the container's.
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
    const BandSeg* seg_;
    int index_;
    QString label_;
};

}  // namespace

BandSeg::BandSeg(QStringList labels, int selected, std::function<void(int)> onSelect, QStringList keys,
                 bool light, QWidget* parent)
    : KitWidget(parent),
      labels_(std::move(labels)),
      selected_(selected),
      previous_(selected),
      light_(light),
      anim_(new QVariantAnimation(this)) {
    anim_->setDuration(kAnimationMs);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    // The container's colour does not depend on the animation, so only the segments ask for a
    // repaint.
    connect(anim_, &QVariantAnimation::valueChanged, this, [this] {
        for (KitTap* s : segments_) s->update();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(2);
    for (int i = 0; i < labels_.size(); ++i) {
        auto* s = new Segment(this, i, labels_[i]);
        // There may be fewer keys than labels; the segments past the last key get no object name.
        if (i < keys.size()) s->setObjectName(keys[i]);
        s->setOnTap([onSelect, i] {
            if (onSelect) onSelect(i);
        });
        segments_.append(s);
        row->addWidget(s);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BandSeg::setSelected(int index) {
    if (index == selected_) return;
    // Must be noted before selected_ is overwritten, since the fade out is drawn from it. A move
    // made during another one starts again from 0, with the segment chosen last as the one that
    // fades.
    previous_ = selected_;
    selected_ = index;
    anim_->stop();
    anim_->start();
}

double BandSeg::selectedness(int i) const {
    // At rest t counts as 1, the finished look. Moving from 0 to 2, at t = 0.25 segment 2 is at
    // 0.25, segment 0 at 0.75 and segment 1 at 0. Before the first move both indexes are equal,
    // and that segment is at 1.
    const double t = anim_->state() == QAbstractAnimation::Running ? anim_->currentValue().toDouble() : 1.0;
    if (i == selected_) return i == previous_ ? 1.0 : t;
    return i == previous_ ? 1.0 - t : 0.0;
}

QColor BandSeg::containerColor() const {
    return light_ ? C::tone(0xFFF1F4F3) : C::onDeepFill();
}

QColor BandSeg::segmentFill(int i) const {
    const QColor on = light_ ? C::coat() : C::bandChip();
    return lerp(QColor(Qt::transparent), on, selectedness(i));
}

QColor BandSeg::segmentText(int i) const {
    const QColor on = light_ ? C::accentDeep() : C::onBandChip();
    const QColor off = light_ ? argb(NuvTheme::current().ink2) : C::onDeep();
    return lerp(off, on, selectedness(i));
}

void BandSeg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundPath(rect(), kRadius), containerColor());
}
