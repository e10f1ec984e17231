#pragma once
// Widths of texts a thread measured, kept per font and text: screens are made again on every change
// they show and measure the same labels, titles and lists each time. A font is its own key, as one
// that measures differently compares unequal. All are let go when application fonts come or go, and
// when as many are kept as may be. One per thread and kind of measure.
#include <QFont>
#include <QHash>
#include <QString>
#include <utility>

#include "app_export.h"

class NUV_APP_EXPORT KeptWidths {
  public:
    static constexpr qsizetype kMostKept = 4096;

    // The width `measure()` gives the text in the font, measured at the first call.
    template <class Measure>
    double of(const QFont& font, const QString& text, Measure&& measure) {
        if (const int changes = fontChanges(); changes != fonts_) {
            widths_.clear();
            fonts_ = changes;
        }
        std::pair<QFont, QString> key(font, text);
        if (const auto found = widths_.constFind(key); found != widths_.constEnd()) return *found;
        const double width = measure();
        if (widths_.size() >= kMostKept) widths_.clear();
        widths_.insert(std::move(key), width);
        return width;
    }

  private:
    // How many times application fonts came or went.
    static int fontChanges();

    int fonts_ = 0;
    QHash<std::pair<QFont, QString>, double> widths_;
};
