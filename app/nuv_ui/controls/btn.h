#pragma once
// The kit's text button in five colour schemes.
#include <QColor>
#include <QFont>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/text_block.h"

enum class BtnKind { primary = 0, ghost = 1, success = 2, danger = 3, plain = 4 };

class NUV_APP_EXPORT Btn : public KitTap {
    Q_OBJECT
  public:
    Btn(QString label, BtnKind kind = BtnKind::primary, QWidget* parent = nullptr);

    // No action: the button shows as disabled and takes no taps.
    void setOnPressed(std::function<void()> action);
    void setLabel(const QString& label);
    void setIcon(std::optional<int> codePoint);
    void setKind(BtnKind kind);
    void setHeight(std::optional<double> height);
    void setFontSize(std::optional<double> size);
    void setTextColor(std::optional<QColor> color);
    void setFill(std::optional<QColor> color);
    void setFullWidth(bool on);

    QString label() const { return label_; }
    BtnKind kind() const { return kind_; }
    // The colours it paints with now (disabled opacity applied).
    QColor fillColor() const;
    QColor contentColor() const;
    double fontSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    QString label_;
    BtnKind kind_;
    std::optional<int> icon_;
    std::optional<double> height_;
    std::optional<double> fontSize_;
    std::optional<QColor> textColor_;
    std::optional<QColor> fill_;
    bool fullWidth_ = false;
    // The label's width on one line in the font it was measured in, and its lines as last painted:
    // a frame that repaints the window does not shape them again.
    QString measured_;
    QFont measuredFont_;
    double natural_ = 0;
    std::optional<text_block::Laid> laid_;
};
