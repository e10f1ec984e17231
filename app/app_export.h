#pragma once
#include <QtCore/qglobal.h>

// The application library exports everything the host and the tests call.
#define NUV_APP_EXPORT Q_DECL_EXPORT
