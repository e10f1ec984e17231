#pragma once
// The change feed answered "ok" false: the server's message, or the empty text when it gave none.
#include <QString>
#include <stdexcept>

#include "app_export.h"

class NUV_APP_EXPORT PullRefused : public std::runtime_error {
  public:
    explicit PullRefused(QString message)
        : std::runtime_error(message.toStdString()), message(std::move(message)) {}
    const QString message;
};
