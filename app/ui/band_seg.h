#pragma once
// A segmented choice for the deep band (or, `light`, for a card): segments side by side in a
// rounded container as wide as its content.
#include <QStringList>
#include <functional>

#include "app_export.h"
#include "nuv_ui/kit_tap.h"

class NUV_APP_EXPORT BandSeg : public KitWidget {
    Q_OBJECT
  public:
    BandSeg(QStringList labels, int selected, std::function<void(int)> onSelect, QStringList keys = {},
            bool light = false, QWidget* parent = nullptr);

    QList<KitTap*> segments() const { return segments_; }
    int selected() const { return selected_; }
    QColor containerColor() const;
    QColor segmentFill(int i) const;
    QColor segmentText(int i) const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QStringList labels_;
    int selected_;
    bool light_;
    QList<KitTap*> segments_;
};
