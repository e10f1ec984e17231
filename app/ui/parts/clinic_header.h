#pragma once
// A page's header on the deep band: 64 high with the default font, 68 with the others.
#include <QList>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

class NUV_APP_EXPORT ClinicHeader : public BuiltWidget {
    Q_OBJECT
  public:
    ClinicHeader(QString title, std::optional<QString> subtitle = std::nullopt, QList<QWidget*> actions = {},
                 bool back = true, QWidget* parent = nullptr);

    static int preferredHeight();

  protected:
    QWidget* build() override;

  private:
    QString title_;
    std::optional<QString> subtitle_;
    QList<QWidget*> actions_;
    bool back_;
};
