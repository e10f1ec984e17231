#pragma once
// A thin endless progress bar: an accent segment that runs along a soft accent track, from the
// leading edge to the trailing one, while the bar is visible.
#include <QSize>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class QTimer;

class NUV_APP_EXPORT BusyBar : public KitWidget {
    Q_OBJECT
  public:
    // A bar `thickness` high that takes the width its layout gives it.
    explicit BusyBar(int thickness, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether the segment is running now: only while the bar is shown.
    bool _moving() const;
    // Where the segment is painted now, within the bar (empty between two passes).
    QRect _segment() const;
    // Moves the segment one step along, as each tick of the bar's timer does.
    void _step();

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    int thickness_;
    int tick_;
    QTimer* steps_;
};
