#pragma once
// The pieces both live searches of the quick visit share: the search field and one result row.
#include <QString>
#include <functional>

#include "app_export.h"

class Field;
class QWidget;

namespace quick_search {

// A one-line search field with the hint; `key` is its object name.
NUV_APP_EXPORT Field* field(const QString& hint, const QString& key);
// A tappable result row; `accent` draws its text in the accent colour (the free-text row).
NUV_APP_EXPORT QWidget* hitRow(const QString& text, std::function<void()> onTap, bool accent,
                               const QString& key);

}  // namespace quick_search
