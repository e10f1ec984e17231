#pragma once
// The first page of the application root: it decides, once, which screen comes first.
#include <QWidget>

#include "app_export.h"

class QLabel;

class NUV_APP_EXPORT StartPage : public QWidget {
    Q_OBJECT
  public:
    explicit StartPage(QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QLabel* status_ = nullptr;
};
