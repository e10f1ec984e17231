// Shared main of every test executable: an isolated home for settings and data, Qt's
// offscreen platform, a QApplication so that tests can drive QCoro tasks and widgets, and fewer key
// derivation rounds for the databases they make (key_derivation.h), and CUPS clients pointed at a
// scheduler of the process's own (private_cups.h). The suites that draw add the
// kit's fonts (kit_fonts.cpp).
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <cstdio>

#include "support/key_derivation.h"
#include "support/private_cups.h"

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    qputenv("LOCALAPPDATA", (home.path() + "/local").toUtf8());
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Before any CUPS call: no test reaches the machine's scheduler.
    testing_support::PrivateCups::pointClients();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!testing_support::setDefaultKeyRounds(testing_support::testKeyRounds)) {
        std::fprintf(stderr, "the database library refused its key derivation setting\n");
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    testing_support::PrivateCups::stop();
    return failed;
}
