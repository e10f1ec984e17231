#pragma once
// The pieces both live searches of the quick visit share: the search field and one result row.
#include <QString>
#include <functional>

#include "app_export.h"

class Field;
class QObject;
class QVBoxLayout;
class QWidget;

namespace quick_search {

// A one-line search field with the hint; `key` is its object name.
NUV_APP_EXPORT Field* field(const QString& hint, const QString& key);
// The search field made again in place of `old` (deleted; null for the first), keeping its text,
// at the top of `into`; each change of its text goes to `onChanged` while `context` lives.
NUV_APP_EXPORT Field* remade(Field* old, const QString& hint, const QString& key, QVBoxLayout* into,
                             QObject* context, std::function<void(const QString&)> onChanged);
// A tappable result row; `accent` draws its text in the accent colour (the free-text row).
NUV_APP_EXPORT QWidget* hitRow(const QString& text, std::function<void()> onTap, bool accent,
                               const QString& key);

}  // namespace quick_search
