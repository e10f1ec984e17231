#pragma once
// One test of the patient file's lab card: its name over its facts at the start, its newest value and
// the trend arrow at the end, a thin line under it. A file brings one per test the patient ever had,
// so the row is one widget that lays out and paints its texts itself rather than a box of labels.
#include <QHash>
#include <QString>
#include <functional>

#include "app_export.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/text_styles.h"

class TextWidths;

class NUV_APP_EXPORT PatientLabRow : public KitTap {
    Q_OBJECT
  public:
    struct Texts {
        QString name;
        QString facts;  // under the name; may be empty
        QString value;  // laid out left to right
        QString trend;  // "▲", "▼" or empty
    };
    using Style = std::function<TextStyle()>;
    // `widths`, when given, is shared by the rows of one card, whose values and arrows repeat; it is used
    // only while the row is made.
    PatientLabRow(Texts texts, Style valueStyle, std::function<void()> onTap = {},
                  TextWidths* widths = nullptr, QWidget* parent = nullptr);

    const Texts& texts() const { return texts_; }
    const TextStyle& valueStyle() const { return valueMade_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void restyle() override;

  private:
    // Makes the styles of the palette and font in use, then measures.
    void makeStyles(TextWidths* widths = nullptr);
    // Measures what does not depend on the width, after every change of style.
    void measure(TextWidths* widths);
    // The width the value and the arrow take at the end of the row.
    int endWidth() const;
    // The height of the name and of the facts wrapped to the width left beside the value.
    std::pair<int, int> lineHeights(double w) const;
    Texts texts_;
    Style valueStyle_;
    TextStyle nameMade_, factsMade_, valueMade_, trendMade_;
    double nameNatural_ = 0, factsNatural_ = 0, valueNatural_ = 0, trendNatural_ = 0;
    double nameLine_ = 0, factsLine_ = 0, valueLine_ = 0, trendLine_ = 0;
    mutable QHash<int, int> heights_;
};
