/*
 * Pins the one-line text that an exception turns into and the redaction applied to such text.
 * Errors are wrapped by `err` and passed to `Crash::describe`, while `SafeText::clean` is checked
 * directly on sample sentences. The two meet in the last test, where a host registered with
 * `SafeText::addHost` also disappears from a described network fault. Registered hosts are shared
 * state, and nothing here removes them again.
 */
#include <gtest/gtest.h>

#include "core/log/crash.h"
#include "core/log/safe_text.h"
#include "net/server_message.h"

namespace {

const QString B = SafeText::blot();

// Taking the error by its own type keeps that type inside the pointer; a base class parameter
// taken by value would slice it, and the status or message would be lost.
template <typename E>
std::exception_ptr err(E e) {
    return std::make_exception_ptr(std::move(e));
}

TEST(CrashDescribe, ServerMessageForms) {
    EXPECT_EQ(Crash::describe(err(NetFault("timeout"))), "NET timeout");
    EXPECT_EQ(Crash::describe(err(HttpStatusException(404, "Not found"))), "HTTP 404: Not found");
    EXPECT_EQ(Crash::describe(err(SessionLostException())), "انتهت الجلسة — يرجى تسجيل الدخول مجددًا");
    EXPECT_TRUE(Crash::describe(err(ServerFaultException(503))).endsWith(" (HTTP 503)"));
    EXPECT_EQ(Crash::describe(err(std::runtime_error("disk full"))), "disk full");
    EXPECT_EQ(Crash::describe(std::exception_ptr()), "?");
}

TEST(CrashDescribe, CutsAt600Characters) {
    // The prefix counts towards the limit: "NET " takes 4 characters, so 596 of the 800 x's
    // remain.
    const QString longText(800, u'x');
    const QString d = Crash::describe(err(NetFault(longText)));
    EXPECT_EQ(d.size(), 600);
    EXPECT_TRUE(d.startsWith("NET xxx"));
}

struct Case {
    const char* in;
    QString out;
};

TEST(SafeText, RedactsAddressesUrlsAndConnectionValues) {
    // Five dotted groups are not an IPv4 address, so the version number must stay whole.
    const Case cases[] = {
        {"Connection refused, address = 10.0.0.5, port = 8080",
         "Connection refused, address = " + B + ", port = " + B},
        {"Failed host lookup: 'clinic.example.org'", "Failed host lookup: '" + B + "'"},
        {"Server=db1;Database=clinic;User Id=sa;Password=secret",
         "Server=" + B + ";Database=" + B + ";User Id=" + B + ";Password=" + B},
        {"Login failed for user 'sa'.", "Login failed for user '" + B + "'."},
        {"GET http://192.168.1.20:5000/Med/Changes failed", "GET " + B + " failed"},
        {"cannot reach 192.168.1.20:5000 now", "cannot reach " + B + " now"},
        {"route to fe80::1 lost", "route to " + B + " lost"},
        {"peer 2001:0db8:85a3:0000:0000:8a2e:0370:7334 gone", "peer " + B + " gone"},
        {"version 1.2.3.4.5 stays", "version 1.2.3.4.5 stays"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeText::clean(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(SafeText, KnownHostsAreRedactedWithoutRegardToCase) {
    // The name is stored without its outer spaces.
    SafeText::addHost("  ClinicSrv ");
    SafeText::addHost("ab");  // too short to be kept
    EXPECT_EQ(SafeText::clean("no route to CLINICSRV today"), "no route to " + B + " today");
    EXPECT_EQ(SafeText::clean("ab stays"), "ab stays");
    EXPECT_EQ(Crash::describe(err(NetFault("clinicsrv refused"))), "NET " + B + " refused");
}

}  // namespace
