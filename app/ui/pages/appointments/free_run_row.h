#pragma once
// A run of free slots in the narrow day list: the book symbol, the time or time range, the targets
// that are free and "Book", in a dashed rounded outline.
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"
#include "ui/pages/appointments/desk_rules.h"

class NUV_APP_EXPORT FreeRunRow : public KitTap {
    Q_OBJECT
  public:
    FreeRunRow(const desk_rules::FreeRun& run, std::function<void()> onTap, QWidget* parent = nullptr);
    // "Free: A، B +2".
    static QString targetsLine(const desk_rules::FreeRun& run);

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;
};
