#pragma once
// A plain-text label in a kit style; the style is made again on every rebuild.
#include <QHash>
#include <QSize>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"
#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/text_styles.h"

class NUV_APP_EXPORT KitText : public KitWidget {
    Q_OBJECT
  public:
    using Style = std::function<TextStyle()>;
    KitText(QString text, Style style, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setStyle(Style style);
    // 0 = no limit; the last line is cut with an ellipsis.
    void setMaxLines(int lines);
    // Off: one line cut to the width.
    void setWrap(bool wrap);
    // Horizontal part: start (AlignLeading), centre or end; vertical part as given.
    void setAlignment(Qt::Alignment align);
    // Always lay out left to right (numbers, codes).
    void setLtr(bool ltr);
    const TextStyle& style() const { return made_; }
    // The direction its paragraph is laid out in: left to right when set so, else the widget's.
    Qt::LayoutDirection direction() const;
    // Whether the text, laid in the widget's box as it is painted, loses part of itself: its last
    // line is cut with an ellipsis, or its lines run below the box.
    bool cut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int w) const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void restyle() override;

  private:
    // Drops the kept measures: the text, its style or how it breaks changed.
    void remeasure();
    // No line break in the text: it lays out as one paragraph.
    bool oneParagraph() const;
    QString text_;
    Style style_;
    TextStyle made_;
    int maxLines_ = 0;
    bool wrap_ = true;
    bool ltr_ = false;
    Qt::Alignment align_ = Qt::AlignLeading | Qt::AlignVCenter;
    // Layouts ask the same sizes many times over while a page is laid out, and each answer is a
    // full text layout: they are kept until the text or its look changes.
    mutable QSize hint_, minHint_;
    mutable QHash<int, int> heights_;
    // The lines as last painted: a window's frame repaints every text in it, and a text drawn again in
    // the same box is not broken into lines again.
    std::optional<text_block::Laid> laid_;
    // Its width on one line, taken for its hint: a paint of a text that fits is not broken into lines.
    mutable std::optional<double> natural_;
};
