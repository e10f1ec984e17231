#pragma once
// QuickSquare: the quick visit's square one-tap tile: a title of up to two lines over an optional
// subtitle, filled with the accent while selected (the fill changes over 200 ms).
#include <QColor>
#include <QString>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"

class QVariantAnimation;

class NUV_APP_EXPORT QuickSquare : public KitTap {
    Q_OBJECT
  public:
    // `ltr` lays the title out left to right (drug names and strengths). `key` is its object name.
    QuickSquare(const QString& title, const QString& subtitle, bool selected, std::function<void()> onTap,
                const QString& key, bool ltr = false, QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // The fill it paints now (between the two while it changes).
    QColor fillColor() const;

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;

  private:
    QColor fillFor(bool selected) const;
    void arrange();

    QString title_, subtitle_;
    bool selected_;
    bool ltr_;
    QVariantAnimation* fade_;
};
