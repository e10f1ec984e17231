#pragma once
// The row of the page headers on the deep band: back button, title over subtitle, actions.
#include <QList>
#include <QWidget>
#include <optional>

#include "app_export.h"

// With `back`, the round back button ("header-back") first; the title ("header-title") and,
// when not empty, the subtitle ("header-subtitle"); 6 before each action.
NUV_APP_EXPORT QWidget* headerRow(const QString& title, const std::optional<QString>& subtitle,
                                  const QList<QWidget*>& actions, bool back);
