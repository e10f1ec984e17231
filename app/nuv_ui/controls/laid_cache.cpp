#include "nuv_ui/controls/laid_cache.h"

#include <QHashFunctions>
#include <QThreadStorage>

namespace {

// Enough for the texts of the rows and cells a page paints without keeping their lines.
constexpr qsizetype kLaidCacheTexts = 512;

}  // namespace

LaidCache::LaidCache(qsizetype capacity) : kept_(capacity) {}

LaidCache& LaidCache::ofThisThread() {
    static QThreadStorage<LaidCache*> perThread;
    if (!perThread.hasLocalData()) perThread.setLocalData(new LaidCache(kLaidCacheTexts));
    return *perThread.localData();
}

size_t qHash(const LaidCache::Key& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, key.width, key.maxLines, key.wrap, int(key.dir));
}
