/*
 * Delivers restyle and language events synchronously to live widgets, without recreating them.
 */
#include "nuv_ui/controls/rebuild.h"

#include <QApplication>
#include <QPointer>

QEvent::Type RebuildEvent::kind() {
    // A static, so the type is registered once and stays the same for senders and receivers.
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

namespace {
void walk(QWidget* w, bool repaint) {
    RebuildEvent e;
    QApplication::sendEvent(w, &e);
    if (repaint) w->update();
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child)) walk(cw, repaint);
}
}  // namespace

void rebuildAll(QWidget* root, bool repaint) {
    if (root) walk(root, repaint);
}

void retranslateAll() {
    const auto widgets = QApplication::allWidgets();
    // Guarded pointers, since a handler may delete widgets later in the list.
    QList<QPointer<QWidget>> live(widgets.begin(), widgets.end());
    for (const auto& w : live) {
        if (!w) continue;
        QEvent e(QEvent::LanguageChange);
        QApplication::sendEvent(w, &e);
    }
}
