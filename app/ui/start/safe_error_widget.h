#pragma once
// The placeholder shown in place of a part of a screen whose build failed.
#include <QWidget>
#include <functional>

#include "app_export.h"

NUV_APP_EXPORT QWidget* safeErrorWidget(QWidget* parent = nullptr);

// Builds a part of a screen; a failure is reported to the framework hook and the placeholder
// stands in its place, so the rest of the screen keeps working.
NUV_APP_EXPORT QWidget* buildGuarded(const std::function<QWidget*()>& build, QWidget* parent = nullptr);

// The hook for failures of the toolkit's work (building, painting, event handlers).
NUV_APP_EXPORT void setFrameworkErrorHook(std::function<void(std::exception_ptr)> hook);
NUV_APP_EXPORT void reportFrameworkError(std::exception_ptr error);
