#pragma once
// The frame of a screen: the header band over one body on the palette's
// background; either can be replaced as the screen's state changes.
#include <QPointer>
#include <QWidget>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class QVBoxLayout;

class NUV_APP_EXPORT PageFrame : public KitWidget {
    Q_OBJECT
  public:
    explicit PageFrame(QWidget* parent = nullptr);

  protected:
    // The old header or body is deleted.
    void setHeader(QWidget* header);
    void setBody(QWidget* body);
    // A widget under the body (a bottom bar); set once.
    void setFooter(QWidget* footer);
    // A widget between the header and the body (a line about the record shown); set once, before
    // the first body, showing and hiding itself.
    void setNotice(QWidget* notice);
    QWidget* body() const { return body_; }
    void paintEvent(QPaintEvent*) override;

  private:
    void place(QPointer<QWidget>& slot, QWidget* widget, int index, int stretch);
    QVBoxLayout* box_;
    QPointer<QWidget> header_;
    QPointer<QWidget> body_;
    QPointer<QWidget> notice_;
};
