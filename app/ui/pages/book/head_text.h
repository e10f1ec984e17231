#pragma once
// The two parts of a book column's or day's head: a bold label on one line and a caption under it,
// which takes a second line when one is too narrow for it.
#include <QColor>
#include <QWidget>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT HeadText : public QWidget {
    Q_OBJECT
  public:
    // No colour: the palette's ink and muted colours, read at paint time.
    HeadText(QString label, QString caption, std::optional<QColor> labelColor = std::nullopt,
             QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    const QString& caption() const { return caption_; }
    // Whether the caption, laid in the widget's present box, loses part of itself.
    bool captionCut() const;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    // Where the label and the caption stand, and how many lines the caption takes (1 or 2).
    struct Boxes {
        QRectF label, caption;
        int captionLines = 1;
    };
    Boxes boxes() const;
    QString label_;
    QString caption_;
    std::optional<QColor> labelColor_;
};
