#pragma once
// The two lines of a book column's or day's head: a bold label and a caption, each cut to one line.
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

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QString label_;
    QString caption_;
    std::optional<QColor> labelColor_;
};
