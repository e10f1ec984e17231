#pragma once
// The painted body shared by the kit's chips and pills: a rounded box hugging a row of an optional
// dot, an optional icon and one line of text. Subclasses say how it looks, read when it paints.
#include <QColor>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/text_styles.h"

struct NUV_APP_EXPORT ChipLook {
    double radius = 12;
    double padX = 10, padY = 6;
    QColor fill;
    std::optional<QColor> border;  // width 1 when given
    std::optional<QColor> dot;     // a circle of 8
    double dotGap = 8;
    std::optional<int> icon;
    double iconSize = 16;
    QColor iconColor;
    double iconGap = 6;
    TextStyle text;
    bool wrap = false;  // else one line cut with an ellipsis
};

class NUV_APP_EXPORT ChipFace : public KitTap {
    Q_OBJECT
  public:
    ChipFace(QString text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    virtual ChipLook look() const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    double leadWidth(const ChipLook& l) const;
    QString text_;
};
