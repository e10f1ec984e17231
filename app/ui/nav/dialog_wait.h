#pragma once
// Opening a dialog over its window and waiting for it to close.
#include <QCoro/QCoroTask>
#include <QDialog>

#include "app_export.h"

namespace dialog_wait {
// The veil laid over the dialog's window while it is open; a tap on it dismisses the dialog.
constexpr QRgb kBarrierColor = 0x8A000000;

// Shows the dialog over a dismissible barrier that covers its parent window (no nested event loop)
// and completes with the dialog's result code once it has finished, or with 0 when it is destroyed
// unfinished (its window closed under it). A tap on the barrier rejects the dialog; the window's
// own controls take no input meanwhile. A dialog without a parent is application-modal instead.
// The dialog may delete itself on close: values it holds must be read as it finishes.
NUV_APP_EXPORT QCoro::Task<int> openAndWait(QDialog* dlg);
}  // namespace dialog_wait
