#pragma once
// A label beside its control (a 110-wide label column), or above it in a narrow window.
#include <QPointer>
#include <QWidget>

#include "app_export.h"

class KitText;
class QGridLayout;

class NUV_APP_EXPORT FormRow : public QWidget {
    Q_OBJECT
  public:
    FormRow(const QString& label, QWidget* field, QWidget* parent = nullptr);
    bool stacked() const { return stacked_; }

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void watchWindow();
    void arrange();
    KitText* label_;
    QWidget* field_;
    QGridLayout* grid_;
    QPointer<QWidget> window_;
    bool stacked_ = false;
    bool arranged_ = false;
};
