/*
 * Counts font database changes for the whole process, so each thread's cache can compare the count
 * with its own and drop old widths.
 */
#include "nuv_ui/controls/kept_widths.h"

#include <QGuiApplication>
#include <QThread>
#include <atomic>

int KeptWidths::fontChanges() {
    static std::atomic<int> changes{0};
    static std::atomic<bool> watching{false};
    // Watched from the application's thread, once it is there.
    if (!watching.load(std::memory_order_acquire) && qGuiApp &&
        QThread::currentThread() == qGuiApp->thread() && !watching.exchange(true))
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ++changes; });
    return changes.load(std::memory_order_relaxed);
}
