/*
 * Sets up the web engine for a test process and gives its tests one shared print channel. Scheme
 * registration and the rendering choice run during static initialisation; the channel is built at
 * the first call and destroyed by a test environment after the last test. Script evaluation goes
 * through the same call path as other channel methods and unwraps the JSON reply.
 */
#include "print_view_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <nlohmann/json.hpp>

#include "print_channel.h"
#include "print_origin.h"
#include "support/async.h"
#include "web_gpu.h"

namespace {

// Before main: the web engine reads its schemes once, before the application object; its software
// rendering is set here too, as the program sets it, so the suite draws the same on every machine.
const bool printFixtureEarly = [] {
    print_origin::registerScheme();
    web_gpu::offForPrinting();
    return true;
}();

// A function-local static, so the slot exists whenever it is first asked for. The reference lets
// channel() fill it and the teardown empty it.
std::unique_ptr<PrintChannel>& printFixtureChannel() {
    static std::unique_ptr<PrintChannel> channel;
    return channel;
}

// Takes the view down while the application object still lives.
class PrintFixtureTeardown : public ::testing::Environment {
  public:
    void TearDown() override { printFixtureChannel().reset(); }
};
::testing::Environment* const printFixtureTeardown =
    ::testing::AddGlobalTestEnvironment(new PrintFixtureTeardown);

}  // namespace

namespace print_fixture {

// A program at /b/app gives /b/data/assets/fonts; without NUV_PROGRAM, a test binary in /b/tests
// leads to the same folder through its parent.
QString fontsDir() {
    const QString program = qEnvironmentVariable("NUV_PROGRAM");
    const QString dir = program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                          : QFileInfo(program).absolutePath();
    return QDir(dir + QStringLiteral("/data/assets/fonts")).absolutePath();
}

PrintChannel& channel() {
    auto& c = printFixtureChannel();
    // The fonts folder is fixed here, so changing NUV_PROGRAM after the first call has no effect
    // on the channel.
    if (!c) c = std::make_unique<PrintChannel>(nullptr, fontsDir());
    return *c;
}

QString outPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/print-out");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

nuv::ChannelReply call(const QString& method, const QVariantMap& args) {
    return testing_support::run(channel().invoke(method, args));
}

QByteArray evalJson(const QString& script) {
    QVariantMap args;
    args.insert(QStringLiteral("method"), QStringLiteral("Runtime.evaluate"));
    args.insert(QStringLiteral("params"),
                QString::fromStdString(nlohmann::json{
                    {"expression", script.toStdString()}, {"awaitPromise", true}, {"returnByValue", true}}
                                           .dump()));
    const nuv::ChannelReply reply = call(QStringLiteral("cdp"), args);
    EXPECT_EQ(reply.kind, nuv::ChannelReply::Kind::Value)
        << reply.code.toStdString() << " " << reply.message.toStdString();
    // Parsing without exceptions matters because the check above does not stop the function: a
    // failed call's text ends as an empty result.
    const auto parsed = nlohmann::json::parse(reply.value.toString().toStdString(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("result")) return {};
    // The value stays JSON, so a string keeps its quotes, and a result without a value reads
    // "null", distinct from the empty bytes of a failure.
    return QByteArray::fromStdString(parsed["result"].value("value", nlohmann::json()).dump());
}

}  // namespace print_fixture
