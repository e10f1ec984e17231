#pragma once
// A segmented choice for the deep band (or, `light`, for a card): segments side by side in a
// rounded container as wide as its content. A screen that keeps the control and moves its selection
// (`setSelected`) sees the colours pass from the old look to the new over 200 ms.
#include <QStringList>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class QVariantAnimation;

class NUV_APP_EXPORT BandSeg : public KitWidget {
    Q_OBJECT
  public:
    BandSeg(QStringList labels, int selected, std::function<void(int)> onSelect, QStringList keys = {},
            bool light = false, QWidget* parent = nullptr);

    static constexpr int kAnimationMs = 200;

    QList<KitTap*> segments() const { return segments_; }
    int selected() const { return selected_; }
    // Moves the selection; the colours follow over kAnimationMs.
    void setSelected(int index);
    QVariantAnimation* animation() const { return anim_; }

    QColor containerColor() const;
    // The colours as drawn now, part way between the two looks while the animation runs.
    QColor segmentFill(int i) const;
    QColor segmentText(int i) const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    // How selected segment i looks now: 0 the plain look, 1 the selected one.
    double selectedness(int i) const;
    QStringList labels_;
    int selected_;
    int previous_;
    bool light_;
    QList<KitTap*> segments_;
    QVariantAnimation* anim_;
};
