#pragma once
// The small contract between the host program and the application library.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>

#include "app_export.h"

class QWidget;

namespace nuv {

// Reply of a method channel call: a value, an error with code and message, or "not implemented".
struct ChannelReply {
    enum class Kind { Value, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString code;
    QString message;

    static ChannelReply ok(QVariant v) { return {Kind::Value, std::move(v), {}, {}}; }
    static ChannelReply error(QString code, QString message = {}) {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static ChannelReply notImplemented() { return {}; }
};

// A named channel: method name and arguments in, reply later. Arguments and replies are copied.
class MethodChannel {
  public:
    virtual ~MethodChannel() = default;
    virtual QCoro::Task<ChannelReply> invoke(QString method, QVariant arguments) = 0;
};

// Channels the host registers by name before the application starts.
class ChannelRegistry {
  public:
    void add(const QString& name, MethodChannel* channel) { channels_.insert(name, channel); }
    void remove(const QString& name) { channels_.remove(name); }
    MethodChannel* find(const QString& name) const { return channels_.value(name, nullptr); }

  private:
    QHash<QString, MethodChannel*> channels_;
};

inline QString printChannelName() {
    return QStringLiteral("com.tarvex.clinic/print");
}

struct HostContext {
    QStringList arguments;  // the program's arguments after its name, UTF-8 decoded
    ChannelRegistry* channels = nullptr;
    QWidget* window = nullptr;              // the main window that holds the application's root
    std::function<void(QWidget*)> setRoot;  // hands over a new root; the host owns it from then on
    std::function<void()> firstFrame;       // the root has drawn its first frame
    // Filled by the application: receives failures that the host caught in the event loop.
    std::function<void(std::exception_ptr)> reportError;
    // Filled by the application: ends what must not be cut short (the outbox's work, the open
    // database) and then calls `done`, on the UI thread. The host runs it before the program ends.
    std::function<void(std::function<void()> done)> closeDown;
};

}  // namespace nuv

// The one exported entry of the application library; returns at once, the start runs on the event loop.
extern "C" NUV_APP_EXPORT void nuv_app_main(nuv::HostContext* context);
