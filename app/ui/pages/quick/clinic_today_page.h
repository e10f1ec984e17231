#pragma once
// The clinic's day on a screen of its own, as it was when the screen opened; nothing on it is tapped.
#include "app_export.h"
#include "ui/parts/page_frame.h"
#include "ui/quick/clinic_day.h"

class NUV_APP_EXPORT ClinicTodayPage : public PageFrame {
    Q_OBJECT
  public:
    explicit ClinicTodayPage(ClinicDay day, QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* e) override;
};
