#pragma once
// The middle of the print screen and of HtmlView: an error text, a spinner, or the preview picture in a
// vertical scroll view, drawn at most at the width available; it tells its owner when its width moved
// enough to want a new preview.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "print/engine/sheet.h"

class QLabel;
class QScrollArea;
class BusyBar;
class KitText;

class NUV_APP_EXPORT PreviewPane : public QWidget {
    Q_OBJECT
  public:
    // `onWidth` runs after the current frame, while the pane is shown, with the new width whenever it
    // differs by more than 1 pixel from `laidOut()`; the owner then sets laidOut and loads.
    explicit PreviewPane(std::function<void(double)> onWidth, QWidget* parent = nullptr);

    void setError(const std::optional<QString>& error);
    // Without a picture a spinner shows; with one, it replaces the old picture once decoded.
    void setShot(const std::optional<PreviewShot>& shot);
    void setLaidOut(double width) { laidOut_ = width; }
    double laidOut() const { return laidOut_; }
    // The width the picture is drawn at (0 while none shows).
    int pictureWidth() const;
    // Checks the width now (a new document whose laid-out width was reset).
    void recheck();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void place();
    std::function<void(double)> onWidth_;
    double laidOut_ = 0;
    bool checkQueued_ = false;
    QImage picture_;
    double cssWidth_ = 0;
    KitText* error_;
    BusyBar* spinner_;
    QScrollArea* scroll_;
    QLabel* image_;
};
