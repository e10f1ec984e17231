#pragma once
// Re-applying styles and texts on every open screen without recreating it.
#include <QEvent>
#include <QWidget>

#include "app_export.h"

class NUV_APP_EXPORT RebuildEvent : public QEvent {
  public:
    static QEvent::Type kind();
    RebuildEvent() : QEvent(kind()) {}
};

// Sends a RebuildEvent to the widget and every widget below it, depth first; with `repaint`
// each one is also scheduled for painting.
NUV_APP_EXPORT void rebuildAll(QWidget* root, bool repaint);
// Sends the toolkit's language-change event to every widget, so pages re-apply their texts.
NUV_APP_EXPORT void retranslateAll();
