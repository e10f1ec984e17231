#pragma once
// Natural widths of texts in kit styles, each text measured once while a list of rows is made: the
// rows of one list repeat the same words (a status, a doctor's name) over and over. UI thread.
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <utility>

#include "app_export.h"
#include "nuv_ui/theme/text_styles.h"

class NUV_APP_EXPORT TextWidths {
  public:
    // The width `text_block::naturalWidth` gives, measured at the first call for the text and font.
    double of(const QString& text, const TextStyle& style);

  private:
    QList<std::pair<QFont, QHash<QString, double>>> fonts_;
};
