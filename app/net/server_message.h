#pragma once
// The errors of the HTTP client; their text is what the user is shown.
#include <QString>
#include <exception>

#include "app_export.h"
#include "core/log/outside_words.h"

class NUV_APP_EXPORT ServerMessage : public std::exception {
  public:
    virtual QString toString() const = 0;
    const char* what() const noexcept override;

  private:
    mutable std::string what_;
};

class NUV_APP_EXPORT NetFault : public ServerMessage {
  public:
    explicit NetFault(QString message) : message(std::move(message)) {}
    QString toString() const override { return QStringLiteral("NET ") + message; }
    const QString message;
};

// The body of a failed reply is the server's own text, which may quote patients.
class NUV_APP_EXPORT HttpStatusException : public ServerMessage, public OutsideWords {
  public:
    HttpStatusException(int status, QString body) : status(status), body(std::move(body)) {}
    QString toString() const override;
    QString filedText() const override;
    const int status;
    const QString body;
};

class NUV_APP_EXPORT SessionLostException : public ServerMessage {
  public:
    QString toString() const override;
};

class NUV_APP_EXPORT ServerFaultException : public ServerMessage {
  public:
    explicit ServerFaultException(int status) : status(status) {}
    QString message() const;
    QString toString() const override { return message(); }
    const int status;
};
