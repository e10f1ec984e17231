#pragma once
// Small layout parts shared by the patient dashboard's cards: section labels, code chips, columns.
#include <QList>
#include <QString>
#include <QWidget>

#include "app_export.h"
#include "nuv_ui/controls/kit_text.h"

namespace dash_parts {

// The palette's secondary ink, read while painting.
NUV_APP_EXPORT QColor ink2();
// A section label: semi-bold 12.5 in the secondary ink, 8 px of space under it.
NUV_APP_EXPORT QWidget* label(const QString& text);
// A diagnosis code on a small neutral fill, always left to right.
NUV_APP_EXPORT QWidget* code(const QString& text);
// The items one under another, `space` apart, none before the first or after the last.
NUV_APP_EXPORT QWidget* gap(const QList<QWidget*>& items, int space);
// The items side by side, `space` apart; `stretchAt` takes the free width (-1: none).
NUV_APP_EXPORT QWidget* row(const QList<QWidget*>& items, int space, int stretchAt = -1);
// A plain text in a style, with a key for tests.
NUV_APP_EXPORT KitText* text(const QString& text, KitText::Style style, const QString& key = {});

}  // namespace dash_parts
