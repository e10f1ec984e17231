// What goes on the wire: addresses, header order and values, cookies, and the body encodings.
#include "api_client_fixture.h"
#include "core/env/cloud_server.h"
#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "net/form_encoder.h"

using namespace api_client_test;
using testing_support::ClinicReply;
using testing_support::ClinicRequest;
using testing_support::run;

namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// The client's own headers, from "content-type" up to the cookies, as they arrived.
Headers ownHeaders(const ClinicRequest& request) {
    Headers out;
    bool inside = false;
    for (const auto& header : request.headers) {
        // Headers that arrive before "content-type" are skipped, so whatever the transport puts
        // first doesn't enter the comparison. The name is matched byte for byte, in lower case.
        if (header.first == "content-type") inside = true;
        if (inside) out.append(header);
        // The test comes after the append, so the Cookie header itself is kept and whatever
        // follows it is dropped. An extra header between the two ends still shows up and breaks an
        // exact comparison.
        if (header.first == "Cookie") break;
    }
    return out;
}

QByteArray cookieSent(const ClinicRequest& request) {
    // A request without cookies gives an empty array, so a comparison fails with a readable
    // difference and no empty optional is read.
    return request.header("Cookie").value_or(QByteArray());
}

QByteArray sessionToken(const ClinicRequest& request) {
    // Cookies are separated by "; ", so each part but the first starts with a space that has to be
    // trimmed before the name is matched. From "MedSession=abc; tw-lang=en" this returns "abc"; 11
    // is the length of "MedSession=".
    for (const QByteArray& part : cookieSent(request).split(';')) {
        const QByteArray pair = part.trimmed();
        if (pair.startsWith("MedSession=")) return pair.mid(11);
    }
    // No session cookie gives an empty token. A test that needs a session has to check for that,
    // or it would build its expected header around nothing.
    return {};
}

TEST_F(ApiClientTest, HeadersGoInTheirOrderWithTheDeviceIdentityAndTheLanguageCookieLast) {
    signIn();
    run(ApiClient::postForm("Med/Essentials", {{"since", "5"}}));
    const QList<ClinicRequest> sent = server.requests("Med/Essentials");
    ASSERT_EQ(sent.size(), 1);
    // The token is read back from the request, because its value isn't known to the test. The
    // expected list below therefore proves the cookie's place and form, not its value.
    const QByteArray token = sessionToken(sent[0]);
    ASSERT_FALSE(token.isEmpty());
    const Headers expected = {
        {"content-type", "application/x-www-form-urlencoded; charset=utf-8"},
        {"X-TMed-Device", DeviceIdent::deviceId().toUtf8()},
        {"X-TMed-Install", DeviceIdent::installId().toUtf8()},
        {"X-TMed-Client", DeviceIdent::client().toUtf8()},
        {"accept", "application/json"},
        {"Cookie", "MedSession=" + token + "; tw-lang=" + L::lang().toUtf8()},
    };
    // Both sides are ordered lists of pairs, so a header that is moved, added, renamed or spelled
    // in another case fails here.
    EXPECT_EQ(ownHeaders(sent[0]), expected);
    // "since=5" is seven bytes long.
    EXPECT_EQ(sent[0].header("Content-Length"), QByteArray("7"));
    EXPECT_EQ(sent[0].body, "since=5");
    EXPECT_EQ(sent[0].user, user);
    EXPECT_EQ(sent[0].clinic, clinic);
}

TEST_F(ApiClientTest, SignInSendsItsFiveMembersInOrderWithoutTheOldSession) {
    signIn();
    // Read after the first sign-in, so that the second successful one is the only step counted
    // below.
    const long long before = ApiClient::loginGeneration();
    signIn();
    EXPECT_EQ(ApiClient::loginGeneration(), before + 1);
    const QList<ClinicRequest> logins = server.requests("MedAccount/Login");
    ASSERT_EQ(logins.size(), 2);
    // The body is compared as text and not as parsed JSON, because the order of the members and
    // the bare number for Timeout are part of what is checked.
    EXPECT_EQ(
        logins[1].body,
        R"({"Server":"alnoor","UserName":"dr.sami","Password":"s3cret pass","SecretKey":"","Timeout":60})");
    EXPECT_EQ(logins[1].contentType, "application/json; charset=utf-8");
    // The client holds the first sign-in's session cookie at this point, yet the second login
    // carries the language cookie alone.
    EXPECT_EQ(cookieSent(logins[1]), "tw-lang=" + L::lang().toUtf8());

    // A refused login comes back as a value with "ok" false and a message; it isn't thrown. The
    // generation must stay where it was, since it counts successful sign-ins only.
    const Js refused = run(ApiClient::login(clinic, user, "wrong", QString()));
    EXPECT_FALSE(refused.b("ok"));
    EXPECT_EQ(refused.message().value_or(QString()), "Invalid user name or password");
    EXPECT_EQ(ApiClient::loginGeneration(), before + 1);
}

TEST_F(ApiClientTest, ServerCookiesAreKeptByNameAndTheServersLanguageCookieIsNeverEchoed) {
    signIn();
    server.handle("Med/Pref", [](const ClinicRequest&) {
        ClinicReply reply = ClinicReply::ok();
        // Three forms in one reply: a name the client sets itself, a cookie with attributes, and a
        // bare pair. Only name and value may come back, without Path or HttpOnly.
        reply.setCookies = {"tw-lang=fr; Path=/", "clinicPref=blue; Path=/; HttpOnly", "zone=2"};
        return reply;
    });
    // The first call collects the cookies and the second shows what the client sends with them.
    // The request that receives a cookie can't carry it yet.
    run(ApiClient::postForm("Med/Pref"));
    run(ApiClient::postForm("Med/Essentials"));
    const QByteArray token = sessionToken(server.requests("Med/Essentials").at(0));
    const QByteArray lang = L::lang().toUtf8();
    // The session cookie from signing in stays first and the new ones follow in the order they
    // were set. The server's "fr" is gone, and the client's own language closes the header.
    EXPECT_EQ(cookieSent(server.requests("Med/Essentials").at(0)),
              "MedSession=" + token + "; clinicPref=blue; zone=2; tw-lang=" + lang);

    // A replaced value keeps its place.
    server.handle("Med/Pref", [](const ClinicRequest&) {
        ClinicReply reply = ClinicReply::ok();
        reply.setCookies = {"clinicPref=green"};
        return reply;
    });
    run(ApiClient::postForm("Med/Pref"));
    run(ApiClient::postForm("Med/Essentials"));
    EXPECT_EQ(cookieSent(server.requests("Med/Essentials").at(1)),
              "MedSession=" + token + "; clinicPref=green; zone=2; tw-lang=" + lang);
}

TEST_F(ApiClientTest, AnEmptyValueMaxAgeZeroOrAPastExpiryRemovesTheCookie) {
    // Four ways to say that a cookie is over. A negative Max-Age counts like zero, and the
    // attributes decide even where the value is still "2".
    const QList<QByteArray> removals = {
        "zone=; Path=/",
        "zone=2; Max-Age=0",
        "zone=2; Max-Age=-1",
        "zone=2; Expires=Thu, 01 Jan 2015 00:00:00 GMT",
    };
    for (const QByteArray& removal : removals) {
        SCOPED_TRACE(removal.toStdString());
        // Each round starts with no cookies, so a removal that failed in one round can't disturb
        // the count in the next.
        ApiClient::resetCookies();
        server.handle("Med/Pref", [removal](const ClinicRequest& request) {
            ClinicReply reply = ClinicReply::ok();
            // One handler serves both steps: the form field "step" picks between setting the
            // cookie and sending the removal under test.
            reply.setCookies = {request.field("step") == QString("set") ? QByteArray("zone=2") : removal};
            return reply;
        });
        // Without this the call would need a sign-in, whose session cookie would spoil the counts
        // of one and none below.
        server.setNeedsSession("Med/Pref", false);
        run(ApiClient::postForm("Med/Pref", {{"step", "set"}}));
        // Proves the cookie was really stored; otherwise the empty list at the end would also pass
        // if it had never been taken.
        ASSERT_EQ(ApiClient::cookies().cookies().size(), 1);
        run(ApiClient::postForm("Med/Pref", {{"step", "remove"}}));
        EXPECT_TRUE(ApiClient::cookies().cookies().isEmpty());
    }
}

TEST_F(ApiClientTest, CookiesOfAnErrorReplyAreTakenToo) {
    server.setNeedsSession("Med/Broken", false);
    server.handle("Med/Broken", [](const ClinicRequest&) {
        ClinicReply reply = ClinicReply::refuse(QString("gone"));
        reply.status = 410;
        reply.setCookies = {"route=b7"};
        return reply;
    });
    const std::exception_ptr failure = failureOf(ApiClient::postForm("Med/Broken"));
    // Rethrowing a null exception pointer is undefined, so a call that unexpectedly succeeded has
    // to stop the test here.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), HttpStatusException);
    ASSERT_EQ(ApiClient::cookies().cookies().size(), 1);
    EXPECT_EQ(ApiClient::cookies().cookies().at(0), std::make_pair(QByteArray("route"), QByteArray("b7")));
}

TEST(FormEncoder, EncodesEachComponent) {
    // Letters, digits and "-._~" pass unchanged and a space becomes "+". Everything else goes out
    // as its UTF-8 bytes in upper-case hex, so "é", two bytes long, gives "%C3%A9". A real "+"
    // must be escaped, or it would be read back as a space.
    const QList<std::pair<QString, QByteArray>> cases = {
        {"a b", "a+b"},
        {QString::fromUtf8("é"), "%C3%A9"},
        {"-._~", "-._~"},
        {"AZaz09", "AZaz09"},
        {"a&b=c", "a%26b%3Dc"},
        {"100%", "100%25"},
        {"1+1", "1%2B1"},
        {"*!'()", "%2A%21%27%28%29"},
        {"line\nbreak", "line%0Abreak"},
        {QString::fromUtf8("سامي"), "%D8%B3%D8%A7%D9%85%D9%8A"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(form_encoder::component(text), encoded) << text.toStdString();
    EXPECT_EQ(form_encoder::encode({}), "");
    // An empty name or value keeps its "=", so no pair is lost: {"", "x"} becomes "=x" and {"n",
    // ""} becomes "n=".
    EXPECT_EQ(form_encoder::encode({{"q", "a b"}, {"", "x"}, {"n", ""}}), "q=a+b&=x&n=");
}

TEST_F(ApiClientTest, BodiesArriveAsEncodedAndFieldsKeepTheirOrder) {
    signIn();
    server.handle("Med/Echo", [](const ClinicRequest&) { return ClinicReply::ok(); });
    // The names are deliberately out of alphabetical order, so a container that sorts its keys
    // would be noticed.
    run(ApiClient::postForm("Med/Echo", {{"z", "a b"}, {"name", QString::fromUtf8("é")}, {"keep", "-._~"}}));
    run(ApiClient::postJson("Med/Echo", OJson{{"b", 1}, {"a", 2.0}, {"name", "سامي"}}));
    // Raw JSON has to arrive byte for byte, so the odd spacing and the trailing zero of 150.0 are
    // there to reveal any parsing and writing again.
    run(ApiClient::postRawJson("Med/Echo", R"({ "Id" : "x",  "N": 150.0 })"));
    run(ApiClient::postForm("Med/Echo"));
    const QList<ClinicRequest> sent = server.requests("Med/Echo");
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].body, "z=a+b&name=%C3%A9&keep=-._~");
    const testing_support::FieldList decoded = {
        {"z", "a b"}, {"name", QString::fromUtf8("é")}, {"keep", "-._~"}};
    EXPECT_EQ(sent[0].form, decoded);
    EXPECT_EQ(sent[1].body, QByteArray(R"({"b":1,"a":2.0,"name":"سامي"})"));
    EXPECT_EQ(sent[1].contentType, "application/json; charset=utf-8");
    EXPECT_EQ(sent[2].body, R"({ "Id" : "x",  "N": 150.0 })");
    EXPECT_EQ(sent[3].body, "");
    // A call without fields sends an empty body but still declares itself a form.
    EXPECT_EQ(sent[3].contentType, "application/x-www-form-urlencoded; charset=utf-8");
}

TEST(ApiClientAddress, CleanUrlTrimsAndAddsThePlainScheme) {
    const QList<std::pair<QString, QString>> cases = {
        {"  192.168.1.20:5000// ", "http://192.168.1.20:5000"},
        {"HTTPS://Clinic.Example/", "HTTPS://Clinic.Example"},
        {"http://clinicsrv:8080/api/", "http://clinicsrv:8080/api"},
        {"HtTp://clinicsrv", "HtTp://clinicsrv"},
        {"clinicsrv", "http://clinicsrv"},
        {"  //  ", ""},
        {"", ""},
    };
    for (const auto& [typed, cleaned] : cases)
        EXPECT_EQ(ApiClient::cleanUrl(typed), cleaned) << typed.toStdString();
}

TEST_F(ApiClientTest, OnlyTheExactWordLocalSelectsLocalModeAndChangingTheServerDropsTheSession) {
    signIn();
    ASSERT_FALSE(ApiClient::cookies().cookies().isEmpty());
    // The match is exact: "LOCAL" isn't "local", so this switches the client to the cloud address.
    run(ApiClient::setMode("LOCAL"));
    EXPECT_EQ(ApiClient::mode(), "cloud");
    EXPECT_FALSE(ApiClient::isLocalMode());
    // The client's base address is the cloud address without its last character.
    EXPECT_EQ(ApiClient::baseUrl(), cloud::baseUrl().chopped(1));
    EXPECT_TRUE(ApiClient::cookies().cookies().isEmpty());

    run(ApiClient::setMode("local"));
    EXPECT_TRUE(ApiClient::isLocalMode());
    EXPECT_EQ(ApiClient::baseUrl(), server.baseUrl());

    // The mode change dropped the session, so a new one is needed for the last check to prove
    // anything.
    signIn();
    // The typed address cleans up to the one already in use, and setting it still drops the
    // cookies.
    run(ApiClient::setLocalUrl("  127.0.0.1:" + QString::number(server.port()) + "// "));
    EXPECT_EQ(ApiClient::localUrl(), server.baseUrl());
    EXPECT_TRUE(ApiClient::cookies().cookies().isEmpty());
}

TEST_F(ApiClientTest, TheModeAndAddressAreThoseOfThePreferencesOpenNow) {
    // The store dropped and opened again, as a retried start does: the client reads and writes the new one.
    Prefs::forget();
    // With no store to ask, the mode falls back to "cloud" and the call doesn't fail.
    EXPECT_EQ(ApiClient::mode(), "cloud") << "no store open";
    Prefs* again = run(Prefs::instance());
    EXPECT_TRUE(ApiClient::isLocalMode()) << "the file kept the mode";
    EXPECT_EQ(ApiClient::baseUrl(), server.baseUrl());
    // Written straight to the store, past the client. The next check passes only if the client
    // reads the mode afresh and keeps no copy of its own.
    run(again->setString("nuv-conn-mode", "cloud"));
    EXPECT_FALSE(ApiClient::isLocalMode());
    run(ApiClient::setMode("local"));
    EXPECT_EQ(again->getString("nuv-conn-mode"), std::optional<QString>("local"));
    EXPECT_EQ(ApiClient::baseUrl(), server.baseUrl());
}

TEST_F(ApiClientTest, PathLosesItsSlashesAndFollowsTheBaseAddressOwnPath) {
    signIn();
    // The slashes at both ends are removed before the path is joined to the address; the network
    // log then shows it with a single leading one.
    run(ApiClient::postForm("/Med/Essentials/"));
    EXPECT_EQ(server.count("Med/Essentials"), 1);
    EXPECT_EQ(pathEntries("/Med/Essentials"), 1);

    server.handle("clinic/Med/Essentials", [](const ClinicRequest&) { return ClinicReply::ok(); });
    // The base address now has a path and a trailing slash of its own. The join must keep "clinic"
    // and leave exactly one slash before "Med".
    useServerAt(server.baseUrl() + "/clinic/");
    const Js reply = run(ApiClient::postForm("Med/Essentials"));
    EXPECT_TRUE(reply.b("ok"));
    EXPECT_EQ(server.count("clinic/Med/Essentials"), 1);
    EXPECT_EQ(pathEntries("/clinic/Med/Essentials"), 1);
}

TEST_F(ApiClientTest, AReplyIsLoggedWithItsStatusTimesAndSize) {
    signIn();
    server.handle("Med/Big", [](const ClinicRequest&) {
        return ClinicReply::ok({{"text", std::string(3000, 'x')}});
    });
    const Js reply = run(ApiClient::postForm("Med/Big"));
    EXPECT_EQ(reply.s("text").size(), 3000);
    const QList<NetLogEntry> log = NetLog::snapshot();
    // The sign-in made the first entry and this call the second.
    ASSERT_EQ(log.size(), 2);
    const NetLogEntry& entry = log.back();
    EXPECT_EQ(entry.path, "/Med/Big");
    EXPECT_EQ(entry.status, 200);
    EXPECT_FALSE(entry.fail);
    // The expected size is that of the compact JSON, here 3021: 19 characters before the text,
    // 3000 of text and 2 to close. It is all ASCII, so bytes and characters agree.
    EXPECT_EQ(entry.chars,
              QByteArray::fromStdString(OJson{{"ok", true}, {"text", std::string(3000, 'x')}}.dump()).size());
    // Only a lower bound is possible, since a local reply may take less than a millisecond.
    EXPECT_GE(entry.ttfbMs, 0);
    EXPECT_GE(entry.xferMs, 0);
}

}  // namespace
