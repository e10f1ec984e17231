#pragma once
// A modal sheet along the bottom of its window: a drag handle over the content, as wide as the
// window (at most 640), as high as its content or a fixed share of the window's height.
#include <QDialog>
#include <functional>
#include <optional>

#include "app_export.h"

class QVBoxLayout;

class NUV_APP_EXPORT BottomSheet : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxWidth = 640;

    // `fill` is read at every paint; `heightShare` (0..1) fixes the height to that share of the
    // window's, else the content decides up to the window's height.
    BottomSheet(QWidget* context, const QString& key, std::function<QColor()> fill,
                std::optional<double> heightShare = std::nullopt);
    void setContent(QWidget* content);

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    // A language chosen while the sheet is open turns it the way that language reads.
    void changeEvent(QEvent* e) override;

  private:
    // Along the bottom edge of the window, centred.
    void place();
    void followDirection();
    std::function<QColor()> fill_;
    std::optional<double> heightShare_;
    QVBoxLayout* box_;
};
