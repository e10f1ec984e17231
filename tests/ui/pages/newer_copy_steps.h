#pragma once
// Steps of the tests of screens that follow their record while another desk changes it.
#include <QCoreApplication>
#include <QWidget>

#include "nuv_ui/controls/field.h"
#include "support/async.h"
#include "sync/sync_service.h"

namespace newer_copy_steps {

// An explicit sync of this desk, with what it pulled taken in by the screens.
inline void syncHere() {
    testing_support::run(SyncService::trySync());
    testing_support::run(SyncService::waitIdle());
    QCoreApplication::processEvents();
}

// What the field `key` of the screen `top` holds; "<none>" without such a field.
inline QString typedIn(QWidget* top, const QString& key) {
    auto* f = top ? top->findChild<Field*>(key) : nullptr;
    return f ? f->text() : QStringLiteral("<none>");
}

// Whether the screen `top` says that a newer copy came.
inline bool lineShownIn(QWidget* top) {
    auto* line = top ? top->findChild<QWidget*>(QStringLiteral("newerCopy")) : nullptr;
    return line && line->isVisible();
}

}  // namespace newer_copy_steps
