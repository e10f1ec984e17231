#pragma once
// The HTTP client pointed at a fresh clinic server stand-in, with one clinic user and a re-login hook
// that signs that user in again.
#include <gtest/gtest.h>

#include <QTcpServer>

#include "core/log/net_log.h"
#include "net/api_client.h"
#include "net/device_ident.h"
#include "net/server_message.h"
#include "support/async.h"
#include "support/clinic_server.h"

namespace api_client_test {

inline const QString clinic = QStringLiteral("alnoor");
inline const QString user = QStringLiteral("dr.sami");
inline const QString password = QStringLiteral("s3cret pass");

inline QCoro::Task<bool> signInAgain() {
    auto signingIn = ApiClient::login(clinic, user, password, QString());
    const Js reply = co_await signingIn;
    co_return reply.b(QStringLiteral("ok"));
}

// A loopback port with nobody listening on it.
inline int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

inline int pathEntries(const QString& path) {
    int n = 0;
    for (const NetLogEntry& e : NetLog::snapshot())
        if (e.path == path) ++n;
    return n;
}

class ApiClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testing_support::run(DeviceIdent::init());
        testing_support::run(ApiClient::init());
    }
    void SetUp() override {
        server.addUser(clinic, user, password, QStringLiteral("Dr. Sami"), true, 0);
        server.handle(QStringLiteral("Med/Essentials"), [](const testing_support::ClinicRequest&) {
            return testing_support::ClinicReply::ok({{"clinic", {{"name", "Al Noor"}}}});
        });
        server.start();
        testing_support::run(ApiClient::setMode(QStringLiteral("local")));
        testing_support::run(ApiClient::setLocalUrl(server.baseUrl()));
        ApiClient::setReloginHook(nullptr);
        NetLog::clear();
    }
    void TearDown() override {
        ApiClient::setReloginHook(nullptr);
        server.stop();
    }
    void signIn() {
        const Js reply = testing_support::run(ApiClient::login(clinic, user, password, QString()));
        ASSERT_TRUE(reply.b("ok"));
    }
    void useServerAt(const QString& address) { testing_support::run(ApiClient::setLocalUrl(address)); }
    testing_support::ClinicServer server;
};

// The failure of a task, for tests that assert on its kind and text.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T>&& task) {
    try {
        testing_support::run(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

inline testing_support::ClinicFault fault(testing_support::ClinicFault::Kind kind, int times = -1,
                                          QString text = {}, int status = 0) {
    testing_support::ClinicFault f{kind};
    f.times = times;
    f.text = std::move(text);
    f.status = status;
    return f;
}

// The failure as an error of that kind; nullptr when it is of another.
template <typename E>
const E* as(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const E& e) {
        // The caller's exception_ptr keeps the object alive.
        return &e;
    } catch (...) {
    }
    return nullptr;
}

}  // namespace api_client_test
