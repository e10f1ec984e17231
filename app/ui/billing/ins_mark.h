#pragma once
// The insurance mark: the insurance icon on a rounded tile, in a small (heading) or large form.
#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT InsMark : public KitWidget {
    Q_OBJECT
  public:
    static constexpr int kGlyph = 57813;

    explicit InsMark(bool small = false, QWidget* parent = nullptr);

    bool small() const { return small_; }
    // The tile's fill and the icon's colour as painted now.
    QColor fill() const;
    QColor iconColor() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    bool small_;
};
