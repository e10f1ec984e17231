// The update check: version order, the installer's address, and one run against the stand-in's
// description files.
#include <gtest/gtest.h>

#include <QSslConfiguration>

#include "session/session_fixture.h"
#include "support/tls_server.h"

using testing_support::run;

// The build number decides only between equal versions, so both rules are tried together.
TEST(UpdateOrder, VersionsCompareByNumberThenBuild) {
    struct Case {
        const char* offered;
        long long offeredBuild;
        const char* current;
        long long currentBuild;
        bool newer;
    };
    // "1.10" beats "1.9" because 10 is more than 9, whatever the text order. A missing part counts
    // as 0, so "1.2" equals "1.2.0" and build 6 beats 5. A part that is no number also reads as 0:
    // "1.x.3" is 1.0.3, above 1.0.2. Build 99 cannot lift 1.9 over 1.10.
    const QList<Case> cases{
        {"1.10", 0, "1.9", 0, true},     {"1.2", 6, "1.2.0", 5, true},  {"1.2", 5, "1.2.0", 5, false},
        {"2.0", 5, "2.0", 5, false},     {"1.9", 99, "1.10", 0, false}, {"1.x.3", 0, "1.0.2", 0, true},
        {" 3 . 1", 0, "3.0.9", 9, true}, {"", 0, "0", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateService::isNewer(c.offered, c.offeredBuild, c.current, c.currentBuild), c.newer)
            << c.offered << " vs " << c.current;
}

TEST(UpdateOrder, TheFileIsTheSetupElseTheArchive) {
    EXPECT_EQ(UpdateService::fileFor(Js(OJson::parse(R"({"setup": "a.exe", "zip": "a.zip"})"))), "a.exe");
    EXPECT_EQ(UpdateService::fileFor(Js(OJson::parse(R"({"zip": "a.zip"})"))), "a.zip");
    // A description that names neither file gives an empty name, not an error.
    EXPECT_EQ(UpdateService::fileFor(Js(OJson::parse(R"({"version": "1"})"))), "");
}

TEST(UpdateOrder, OnlyPlainNamesOverHttpsAreOffered) {
    const QString site = "https://updates.example/nuvclinic/";
    // The file name comes from a downloaded description, so a path, a query, a space or a whole
    // address in it is refused. Capitals do not matter. The last case has a good name and fails on
    // its http source.
    const QList<std::tuple<QString, QString, bool>> cases{
        {site, "NuvClinic-Setup-2.1.exe", true},
        {site, "nuvclinic_2.1.zip", true},
        {site, "setup.exe", false},  // not the application's
        {site, "../nuvclinic.exe", false},
        {site, "nuvclinic.exe?x=1", false},
        {site, "sub/nuvclinic.exe", false},
        {site, "nuvclinic setup.exe", false},
        {site, "https://evil.example/nuvclinic.exe", false},
        {"http://192.168.1.5/mobile-update/nuvclinic/", "nuvclinic.exe", false},
    };
    for (const auto& [source, file, ok] : cases) {
        const auto url = UpdateService::installerUrl(source, file);
        EXPECT_EQ(url.has_value(), ok) << file.toStdString();
        // The two parts are joined as they stand, so the source has to end with a slash.
        if (url) EXPECT_EQ(url->toString(), source + file);
    }
}

// One test server plays both sources, the clinic's own server and the update site, told apart by
// their paths.
class UpdateCheckTest : public SessionTest {
  protected:
    // The base comes first because the site's address is taken from its running server. The
    // service's memory outlives a test, so it is cleared to let the check run again.
    void SetUp() override {
        SessionTest::SetUp();
        UpdateService::clearMemory();
        UpdateService::setSite(server.baseUrl() + "/site/nuvclinic/");
        UpdateService::setOnOffer([this](UpdateService::Offer offer) -> QCoro::Task<> {
            offers << offer;
            co_return;
        });
    }
    // Status and body are captured by value, as the answer is given after this call has returned.
    void serve(const QString& path, int status, const QByteArray& body) {
        server.handle(path, [status, body](const ClinicRequest&) {
            ClinicReply r;
            r.status = status;
            r.body = body;
            return r;
        });
    }
    QList<UpdateService::Offer> offers;
};

// The 404 sends the check on to the site, whose version is newer and whose file name is
// acceptable, leaving the http address as the reason for no offer.
TEST_F(UpdateCheckTest, TheLocalServerIsAskedFirstThenTheSiteOncePerRun) {
    serve("mobile-update/nuvclinic/version.json", 404, "{}");
    serve("site/nuvclinic/version.json", 200,
          R"({"version": "999.0", "build": 1, "setup": "nuvclinic-999.exe"})");
    run(UpdateService::checkOnce());
    QStringList asked;
    for (const ClinicRequest& r : server.requests()) asked << r.path;
    EXPECT_EQ(asked, QStringList({"mobile-update/nuvclinic/version.json", "site/nuvclinic/version.json"}));
    // A newer build from an http address is never offered.
    EXPECT_TRUE(offers.isEmpty());
    run(UpdateService::checkOnce());
    // Still the two requests of the first call: the second one asks nobody.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(UpdateCheckTest, UnusableDescriptionsMoveOnAndCloudModeSkipsTheLocalServer) {
    // In turn: no JSON, JSON that is not an object, an object with an empty version, and bytes
    // that are not UTF-8. All come with status 200, so the content alone has to send the check on.
    const QList<QByteArray> bodies{"not json", "[1]", R"({"version": ""})", "\xff\xfe{}"};
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        UpdateService::clearMemory();
        UpdateService::setSite(server.baseUrl() + "/site/nuvclinic/");
        // Lets the count of one below stand for this body alone.
        clearLog();
        serve("mobile-update/nuvclinic/version.json", 200, body);
        serve("site/nuvclinic/version.json", 200, R"({"version": "0.0.1"})");
        run(UpdateService::checkOnce());
        EXPECT_EQ(server.count("site/nuvclinic/version.json"), 1);
    }
    // Two sources while the local server is in use; in cloud mode the site is the one that
    // remains.
    EXPECT_EQ(UpdateService::_sources().size(), 2);
    run(ApiClient::setMode("cloud"));
    EXPECT_EQ(UpdateService::_sources(), QStringList({server.baseUrl() + "/site/nuvclinic/"}));
}

// The update site over https, with a certificate the test vouches for while it runs.
class UpdateOverHttpsTest : public UpdateCheckTest {
  protected:
    void SetUp() override {
        UpdateCheckTest::SetUp();
        ASSERT_TRUE(site.valid());
        // The default configuration belongs to the whole process. It is put back in TearDown, or
        // later tests would also accept this certificate.
        kept = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = kept;
        trusting.addCaCertificate(site.certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        // Leaves the https site as the one source, so no request goes to the local server first.
        run(ApiClient::setMode("cloud"));
        UpdateService::setSite(site.baseUrl() + "/site/nuvclinic/");
    }
    void TearDown() override {
        QSslConfiguration::setDefaultConfiguration(kept);
        UpdateCheckTest::TearDown();
    }
    testing_support::TlsServer site;
    QSslConfiguration kept;
};

TEST_F(UpdateOverHttpsTest, ANewerBuildIsOfferedOncePerRun) {
    site.serve("site/nuvclinic/version.json",
               R"({"version": "999.0", "build": 7, "setup": "NuvClinic-Setup-999.exe"})");
    run(UpdateService::checkOnce());
    run(UpdateService::checkOnce());
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers[0].offered, "999.0 (7)");
    EXPECT_EQ(offers[0].installer.toString(), site.baseUrl() + "/site/nuvclinic/NuvClinic-Setup-999.exe");
    // One answer for two calls: the second does not fetch the description again, rather than
    // fetching it and holding back the offer.
    EXPECT_EQ(site.answered.load(), 1);
}

TEST_F(UpdateOverHttpsTest, TheSameOrAnOlderBuildIsNotOffered) {
    // The first is older than any running build would be. The second is newer, but its file lacks
    // the application's name, so there is nothing that may be offered.
    for (const char* description : {R"({"version": "0.0.1", "build": 1, "setup": "nuvclinic.exe"})",
                                    R"({"version": "999.0", "build": 7, "setup": "setup.exe"})"}) {
        SCOPED_TRACE(description);
        // Without this the second description would not be fetched, and the empty list would prove
        // nothing.
        UpdateService::clearMemory();
        site.serve("site/nuvclinic/version.json", description);
        run(UpdateService::checkOnce());
        EXPECT_TRUE(offers.isEmpty());
    }
}

// The version alone makes these builds newer, so a bad build number must not stop the offer. It
// reads as 0, also when it comes as text, while 12.7 loses its fraction and becomes 12.
TEST_F(UpdateOverHttpsTest, ABuildNumberPastAnyCountIsOfferedAsBuildNone) {
    const QList<std::pair<const char*, const char*>> cases{
        {R"({"version": "999.0", "build": 1e300, "setup": "NuvClinic-Setup-999.exe"})", "999.0 (0)"},
        {R"({"version": "999.0", "build": -1e300, "setup": "NuvClinic-Setup-999.exe"})", "999.0 (0)"},
        {R"({"version": "999.0", "build": "9e99", "setup": "NuvClinic-Setup-999.exe"})", "999.0 (0)"},
        {R"({"version": "999.0", "build": 12.7, "setup": "NuvClinic-Setup-999.exe"})", "999.0 (12)"},
    };
    for (const auto& [description, offered] : cases) {
        SCOPED_TRACE(description);
        UpdateService::clearMemory();
        UpdateService::setSite(site.baseUrl() + "/site/nuvclinic/");
        // The list lasts for the whole test, and each description is expected to add exactly one
        // offer.
        offers.clear();
        site.serve("site/nuvclinic/version.json", description);
        run(UpdateService::checkOnce());
        ASSERT_EQ(offers.size(), 1);
        EXPECT_EQ(offers[0].offered, offered);
    }
}
