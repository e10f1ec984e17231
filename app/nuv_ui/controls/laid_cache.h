#pragma once
// The texts a thread painted lately in boxes it did not keep, broken into lines and shaped: a widget
// that paints the same texts in boxes as wide again neither breaks nor shapes them anew. It holds a
// bounded number of texts and lets go first of the one painted longest ago.
#include <QCache>
#include <QFont>
#include <QString>
#include <utility>

#include "app_export.h"
#include "nuv_ui/controls/text_block.h"

class NUV_APP_EXPORT LaidCache {
  public:
    // What decides the lines and their glyphs; not where they stand in the box or their colour.
    struct Key {
        QString text;
        QFont font;
        double width = 0;
        int maxLines = 0;
        bool wrap = true;
        Qt::LayoutDirection dir = Qt::LeftToRight;
        bool operator==(const Key&) const = default;
    };

    explicit LaidCache(qsizetype capacity);

    // The text kept for `key`, laid out by `lay()` when none is: valid until the next call.
    template <class Lay>
    text_block::Laid& laid(const Key& key, Lay&& lay) {
        if (text_block::Laid* kept = kept_.object(key)) return *kept;
        auto* made = new text_block::Laid(std::forward<Lay>(lay)());
        kept_.insert(key, made);
        return *made;
    }
    qsizetype size() const { return kept_.size(); }
    qsizetype capacity() const { return kept_.maxCost(); }

    // The calling thread's own: it goes with the thread, the main thread's with the application.
    static LaidCache& ofThisThread();

  private:
    QCache<Key, text_block::Laid> kept_;
};

NUV_APP_EXPORT size_t qHash(const LaidCache::Key& key, size_t seed = 0);
