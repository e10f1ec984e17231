#pragma once
// The clinic devices screen: the header band over the equipment editor in one card.
#include "app_export.h"
#include "ui/parts/page_frame.h"

class DevicesEditor;

class NUV_APP_EXPORT DevicesPage : public PageFrame {
    Q_OBJECT
  public:
    explicit DevicesPage(QWidget* parent = nullptr);
    // Null when the session may not edit the devices.
    DevicesEditor* editor() const { return editor_; }

  protected:
    void changeEvent(QEvent* e) override;

  private:
    DevicesEditor* editor_ = nullptr;
};
