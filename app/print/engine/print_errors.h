#pragma once
// The failures of printing through the host's view: a refused channel call and the engine's own.
#include <QString>
#include <stdexcept>

#include "app_export.h"

// The host answered a print channel call with an error: its code ("no_webview", "busy", "load_failed",
// "cdp_failed", "too_old", "print_failed") and message, passed on unchanged. Reads as the message, or
// the code when there is none.
class NUV_APP_EXPORT PrintChannelError : public std::runtime_error {
  public:
    PrintChannelError(QString code, QString message);
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }

  private:
    QString code_;
    QString message_;
};

// A state the engine cannot go on from ("no MediaBox", "empty page", "script: …"); reads as
// "Bad state: " followed by the text.
class NUV_APP_EXPORT PrintStateError : public std::runtime_error {
  public:
    explicit PrintStateError(const QString& text);
};
