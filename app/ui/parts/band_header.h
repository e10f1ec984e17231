#pragma once
// A header on the deep band with a part under its row (the week strip of the appointment book).
#include <QList>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

class NUV_APP_EXPORT BandHeader : public BuiltWidget {
    Q_OBJECT
  public:
    BandHeader(QString title, std::optional<QString> subtitle, QList<QWidget*> actions, QWidget* bottom,
               QWidget* parent = nullptr);

  protected:
    QWidget* build() override;

  private:
    QString title_;
    std::optional<QString> subtitle_;
    QList<QWidget*> actions_;
    QWidget* bottom_;
};
