#pragma once
// Bounds of the natural widths of texts in one kit style, found from the widths of their words,
// each word measured once: the rows of a long list repeat the same words (a status, a doctor's
// name, the hours of a day), so most rows are placed without shaping a whole line. UI thread.
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>
#include <utility>

#include "app_export.h"
#include "nuv_ui/theme/text_styles.h"

class NUV_APP_EXPORT WordWidths {
  public:
    struct Bounds {
        double low = 0, high = 0;
    };
    explicit WordWidths(const TextStyle& style);

    // Holds the advance that `text_block::naturalWidth` rounds up, for a text of one paragraph:
    // words are shaped whole, and each place where shaping may join two of them (a space, or two
    // characters of a date or an hour, which are measured one by one) widens the bounds by a
    // kerning's worth.
    Bounds of(const QString& text);

  private:
    // The advance of one word and how many of its joins were left unshaped.
    std::pair<double, int> word(QStringView w);

    QFontMetricsF metrics_;
    double space_, join_;
    QHash<QString, double> words_;
    QHash<char16_t, double> figures_;
};
