#pragma once
// Where the system print dialog goes: centred over the main window, kept inside the monitor's work area.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// The dialog's top-left corner. Without a work area the dialog is only centred; with one, the right and
// bottom edges are pulled in first and the left and top edges win last (a dialog larger than the work
// area sits at its left and top).
QPoint printDialogPlace(const QRect& host, const QSize& dialog, const std::optional<QRect>& workArea);
