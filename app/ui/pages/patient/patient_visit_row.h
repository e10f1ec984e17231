#pragma once
// One visit of the patient file's visits card: an outlined box with the visit's head line over its
// facts line, both wrapped to the width. A patient brings up to 200 of them at once, so the row is
// one widget that lays out and paints its two texts itself rather than a box of labels.
#include <QHash>
#include <QString>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/text_styles.h"

class TextWidths;

class NUV_APP_EXPORT PatientVisitRow : public KitTap {
    Q_OBJECT
  public:
    using Style = std::function<TextStyle()>;
    // `widths`, when given, measures the texts at construction: the rows of one list share it.
    PatientVisitRow(QString head, Style headStyle, QString facts, Style factsStyle,
                    std::function<void()> onTap = {}, TextWidths* widths = nullptr,
                    QWidget* parent = nullptr);

    QString head() const { return head_; }
    QString facts() const { return facts_; }
    const TextStyle& headStyle() const { return headMade_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

  protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent*) override;
    void restyle() override;

  private:
    // Measures what does not depend on the width, after every change of style.
    void measure(TextWidths* widths = nullptr);
    // The height of each text wrapped to the inner width `w`.
    std::pair<int, int> lineHeights(double w) const;
    QString head_, facts_;
    Style headStyle_, factsStyle_;
    TextStyle headMade_, factsMade_;
    double headNatural_ = 0, factsNatural_ = 0;
    double headLine_ = 0, factsLine_ = 0;
    // Layouts ask the same heights many times over while the card is laid out.
    mutable QHash<int, int> heights_;
};
