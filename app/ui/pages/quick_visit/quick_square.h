#pragma once
// QuickSquare: the quick visit's square tile: a title on up to two lines over an optional subtitle;
// while selected, filled with the accent under a check mark. The fill moves between the two looks
// over 200 ms.
#include <QString>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class KitText;
class QVariantAnimation;

class NUV_APP_EXPORT QuickSquare : public KitTap {
    Q_OBJECT
  public:
    static constexpr int kMinHeight = 74;
    static constexpr int kAnimationMs = 200;

    QuickSquare(QString title, QString subtitle, bool selected, std::function<void()> onTap, bool ltr = false,
                QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    QString title() const;
    QString subtitle() const;
    void setSelected(bool selected);

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;
    void restyle() override;

  private:
    void applyLook();
    bool selected_;
    KitText* check_;
    KitText* title_;
    KitText* subtitle_ = nullptr;
    QVariantAnimation* anim_;
};
