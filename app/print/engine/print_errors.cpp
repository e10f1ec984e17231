/*
 * Sets the what() text of both errors, as UTF-8.
 */
#include "print/engine/print_errors.h"

// The base is built first, so it reads both strings before they are moved from.
PrintChannelError::PrintChannelError(QString code, QString message)
    : std::runtime_error((message.isEmpty() ? code : message).toStdString()),
      code_(std::move(code)),
      message_(std::move(message)) {}

PrintStateError::PrintStateError(const QString& text)
    : std::runtime_error(("Bad state: " + text).toStdString()) {}
