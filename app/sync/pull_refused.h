#pragma once
// The change feed answered "ok" false: the server's message, or the empty text when it gave none.
#include <QString>
#include <stdexcept>

#include "app_export.h"
#include "core/log/outside_words.h"

class NUV_APP_EXPORT PullRefused : public std::runtime_error, public OutsideWords {
  public:
    explicit PullRefused(QString message)
        : std::runtime_error(message.toStdString()), message(std::move(message)) {}
    QString filedText() const override { return QStringLiteral("pull refused by the server"); }
    const QString message;
};
