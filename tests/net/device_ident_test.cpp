/*
 * Checks how a device's identity is built from a machine identifier, a host name, a version and
 * stored preferences. The tests replace the sources with lambdas, run `DeviceIdent::init` and then
 * read the results, so a changed source is followed by another `init`. Running `init` again in the
 * same process plays the part of a restart.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/env/prefs.h"
#include "net/device_ident.h"
#include "support/async.h"

using testing_support::run;

namespace {

class DeviceIdentTest : public ::testing::Test {
  protected:
    // The sources outlive a single test, so plain ones are put back for whatever runs next.
    void TearDown() override {
        DeviceIdent::setMachineIdSource([] { return std::optional<QString>(); });
        DeviceIdent::setHostNameSource([] { return QString("host"); });
    }
    static void forgetStoredIds() {
        Prefs* p = run(Prefs::instance());
        run(p->remove("nuv-devid"));
        run(p->remove("nuv-installid"));
    }
};

TEST_F(DeviceIdentTest, MachineIdentifierGivesAStableDeviceIdAcrossLostPreferences) {
    DeviceIdent::setMachineIdSource(
        [] { return std::optional<QString>("0f3c2a9e1b7d4c55a3e0c1d2b3a49586"); });
    DeviceIdent::setHostNameSource([] { return QString("reception-1"); });
    // Ids left by an earlier run would otherwise be found and hide how new ones are made.
    forgetStoredIds();
    run(DeviceIdent::init());
    const QString device = DeviceIdent::deviceId();
    const QString install = DeviceIdent::installId();
    EXPECT_TRUE(QRegularExpression("^win-[0-9a-f]{32}$").match(device).hasMatch()) << device.toStdString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(install).hasMatch());
    EXPECT_EQ(DeviceIdent::deviceName(), "reception-1 (Windows)");

    forgetStoredIds();
    run(DeviceIdent::init());
    // The device id follows from the machine identifier and comes back the same, while the install
    // id lived only in the preferences and is made anew.
    EXPECT_EQ(DeviceIdent::deviceId(), device);
    EXPECT_NE(DeviceIdent::installId(), install);
}

TEST_F(DeviceIdentTest, WithoutMachineIdentifierAStoredRandomIdSurvivesRestarts) {
    // With no machine identifier the id has no "win-" prefix, and only its copy under "nuv-devid"
    // keeps it stable.
    DeviceIdent::setMachineIdSource([] { return std::optional<QString>(); });
    forgetStoredIds();
    run(DeviceIdent::init());
    const QString device = DeviceIdent::deviceId();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(device).hasMatch()) << device.toStdString();
    run(DeviceIdent::init());
    EXPECT_EQ(DeviceIdent::deviceId(), device);
    EXPECT_EQ(run(Prefs::instance())->getString("nuv-devid").value(), device);
}

TEST_F(DeviceIdentTest, ClientDescriptionIsPrintableAscii) {
    DeviceIdent::setHostNameSource([] { return QString::fromUtf8("عيادة"); });
    DeviceIdent::setVersionSource([] { return std::optional<std::pair<QString, QString>>(); });
    run(DeviceIdent::init());
    EXPECT_EQ(DeviceIdent::deviceName(), QString::fromUtf8("عيادة (Windows)"));
    const QString client = DeviceIdent::client();
    // With no version the text falls back to 1.0(0), and each of the five Arabic letters becomes
    // one question mark.
    EXPECT_TRUE(client.startsWith("NUVClinic Windows 1.0(0) ????? os")) << client.toStdString();
    for (QChar c : client) EXPECT_TRUE(c.unicode() >= 32 && c.unicode() <= 126);
    DeviceIdent::setVersionSource(
        [] { return std::make_optional(std::make_pair(QString("2.3"), QString("41"))); });
    // An empty host name leaves its place in the client text empty, hence the two spaces before
    // "os".
    DeviceIdent::setHostNameSource([] { return QString(); });
    run(DeviceIdent::init());
    EXPECT_EQ(DeviceIdent::deviceName(), "Windows");
    EXPECT_TRUE(DeviceIdent::client().startsWith("NUVClinic Windows 2.3(41)  os"));
}

}  // namespace
