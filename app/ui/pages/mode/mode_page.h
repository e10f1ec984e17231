#pragma once
// The working-mode page: Tarvex (quick) mode or the full mode, for the signed-in user on this
// device, with the one-time note on the mode's new name while it is pending.
#include <QCoro/QCoroTask>
#include <QPointer>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

class NUV_APP_EXPORT ModePage : public BuiltWidget {
    Q_OBJECT
  public:
    explicit ModePage(QWidget* parent = nullptr);

    // Switches to the mode when it differs, always dismisses the note, then (still shown)
    // rebuilds and names the chosen mode. A failed save reaches the caller.
    static QCoro::Task<> wear(QPointer<ModePage> page, bool quick);

  protected:
    QWidget* build() override;
    void changeEvent(QEvent* event) override;
};
