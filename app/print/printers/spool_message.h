#pragma once
// The user's text for a print failure.
#include <QString>
#include <exception>

#include "app_export.h"

// A SpoolError by its kind, naming the printer it was asked for; any other failure its own text form.
NUV_APP_EXPORT QString spoolMessage(std::exception_ptr failure);
