#pragma once
// The clinic's day on a screen of its own, as it was when the screen opened; nothing on it is tapped.
#include "app_export.h"
#include "ui/pages/admin/admin_page.h"
#include "ui/quick/clinic_day.h"

class NUV_APP_EXPORT ClinicTodayPage : public AdminPage {
    Q_OBJECT
  public:
    explicit ClinicTodayPage(ClinicDay day, QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* e) override;
};
