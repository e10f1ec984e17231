// The sign-in page's rules without the page: the clinic filter and choice, the failure wording and
// the version line.
#include <gtest/gtest.h>

#include <QSysInfo>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/db/sqlite_error.h"
#include "net/server_message.h"
#include "support/async.h"
#include "ui/pages/sign_in/login_store.h"
#include "ui/pages/sign_in/login_texts.h"

namespace {

// The expected lists below lean on these texts. "noor" occurs in two entries and "clinic" in two,
// while the name Saha holds neither word. One code is in capitals so that matching in any case can
// be seen. A changed name or order changes the expected rows.
const QList<LoginStore> kLoginClinics{
    {"noor", "Al Noor Clinic"}, {"noor-dental", "Noor Dental"}, {"sham", "Sham Clinic"}, {"SAHA", "Saha"}};

QStringList loginSlugs(const QList<LoginStore>& list) {
    QStringList out;
    for (const LoginStore& s : list) out << s.slug;
    return out;
}

TEST(LoginStores, TheSearchFiltersByNameAndKeepsOrPicksTheSelection) {
    struct Case {
        const char* query;
        const char* selected;  // before filtering; "" none
        QStringList shown;
        const char* after;  // "" none
    };
    // Each row filters first and then asks keep about the filtered list, so a choice survives only
    // while it is still shown. For "  NOOR " the spaces and the case are ignored and two clinics
    // remain, which is too many to pick one.
    const QList<Case> cases{
        {"", "", {"noor", "noor-dental", "sham", "SAHA"}, ""},
        {"  NOOR ", "", {"noor", "noor-dental"}, ""},                     // several, none chosen: none
        {"noor", "noor-dental", {"noor", "noor-dental"}, "noor-dental"},  // the chosen one stays
        {"dental", "", {"noor-dental"}, "noor-dental"},                   // exactly one: chosen
        {"clinic", "saha", {"noor", "sham"}, ""},                         // the chosen one filtered out
        {"sah", "saha", {"SAHA"}, "SAHA"},                                // codes compare in any case
        {"zzz", "noor", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QList<LoginStore> shown = login_stores::filter(kLoginClinics, QString::fromUtf8(c.query));
        EXPECT_EQ(loginSlugs(shown), c.shown);
        std::optional<LoginStore> selected;
        // The name stays empty, so the choice has to be found by its code. In the "noor-dental"
        // row two clinics are shown, and comparing whole entries would find no match.
        if (*c.selected) selected = LoginStore{QString::fromUtf8(c.selected), QString()};
        const auto kept = login_stores::keep(shown, selected);
        // A null QString equals an empty one in Qt, so "" in the table matches no selection. This
        // works because no clinic in the list has an empty code.
        EXPECT_EQ(kept ? kept->slug : QString(), QString::fromUtf8(c.after));
    }
}

TEST(LoginStores, TheReplyGivesTheClinicsInItsOrderWithEmptyTextsForMissingValues) {
    // The second entry spells its key "Slug" and has no name, the third has no code. Both are
    // still kept, in place, with empty texts for what is missing.
    const Js reply(OJson::parse(R"({"ok": true, "stores": [{"slug": "b", "name": "B"}, {"Slug": "a"},
        {"name": "No code"}]})"));
    const QList<LoginStore> stores = login_stores::fromReply(reply);
    ASSERT_EQ(stores.size(), 3);
    EXPECT_EQ(stores[0], (LoginStore{"b", "B"}));
    EXPECT_EQ(stores[1], (LoginStore{"a", ""}));
    EXPECT_EQ(stores[2], (LoginStore{"", "No code"}));
    // A reply without a "stores" list gives an empty list instead of an error.
    EXPECT_TRUE(login_stores::fromReply(Js(OJson::parse(R"({"ok": true})"))).isEmpty());
}

TEST(LoginTexts, FailuresAreWordedByKind) {
    testing_support::run(L::setLang("en"));
    EXPECT_EQ(login_texts::netMsg(std::make_exception_ptr(NetFault("timeout"))), L::t("login.timeout"));
    EXPECT_EQ(login_texts::netMsg(std::make_exception_ptr(NetFault("Connection refused"))),
              L::t("login.unreachable"));
    // A status 500 means that a server did answer, so it does not count as a network failure. Its
    // wording is the general prefix followed by the description of the same exception.
    const auto status = std::make_exception_ptr(HttpStatusException(500, "boom"));
    EXPECT_EQ(login_texts::netMsg(status), L::t("login.connectFail") + Crash::describe(status));
    EXPECT_TRUE(login_texts::isNetwork(std::make_exception_ptr(NetFault("x"))));
    EXPECT_FALSE(login_texts::isNetwork(status));
    EXPECT_FALSE(login_texts::isNetwork(std::make_exception_ptr(SqliteError(26, "not a database"))));
    // The language is shared state that outlasts the test, so it ends on Arabic whatever was
    // checked before.
    testing_support::run(L::setLang("ar"));
}

TEST(LoginTexts, TheHelpForAnUnreachableServerSpeaksOfTheClinicServerItsAddressAndPort) {
    struct Case {
        const char* lang;
        const char* server;
        const char* address;
        const char* port;
    };
    const Case cases[] = {
        {"en", "clinic server", "address", "port"},
        {"fr", "serveur de la clinique", "adresse", "port"},
        {"ar", "خادم العيادة", "العنوان", "المنفذ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        testing_support::run(L::setLang(QString::fromLatin1(c.lang)));
        for (const char* key : {"login.timeout", "login.unreachable"}) {
            SCOPED_TRACE(key);
            // The fault text is picked to lead netMsg to the wording under test: "timeout" for the
            // first key, a refused connection for the second.
            const QString help = login_texts::netMsg(std::make_exception_ptr(
                NetFault(QString::fromLatin1(key) == "login.timeout" ? "timeout" : "Connection refused")));
            EXPECT_EQ(help, L::t(QString::fromLatin1(key)));
            EXPECT_FALSE(help.contains("IIS")) << help.toStdString();
            // The words are searched in the wording of the language set above. They are read as
            // UTF-8 because the Arabic row is not Latin-1.
            for (const char* word : {c.server, c.address, c.port})
                EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << help.toStdString();
        }
    }
    testing_support::run(L::setLang("ar"));
}

TEST(LoginTexts, TheDeviceLineNamesSystemProcessorAndDeviceAsTheSystemGivesThem) {
    struct Case {
        const char* system;
        const char* cpu;
        const char* device;
        const char* line;
    };
    // A bracketed ending is cut from the device name, so "vm (Windows)" becomes "vm", while
    // brackets in the system name stay. Outer spaces go too. An empty part takes its separator
    // with it, so the last row is just "desk-2".
    const QList<Case> cases{
        {"Debian GNU/Linux 12 (bookworm)", "x86_64", "vm (Windows)",
         "Debian GNU/Linux 12 (bookworm) · x86_64 · vm"},
        {"Ubuntu 24.04.1 LTS", "arm64", " Front desk  ", "Ubuntu 24.04.1 LTS · arm64 · Front desk"},
        {"Fedora Linux 41 (Workstation Edition)", "x86_64", "",
         "Fedora Linux 41 (Workstation Edition) · x86_64"},
        {"", "", "desk-2", "desk-2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(login_texts::deviceLine(QString::fromUtf8(c.system), c.cpu, QString::fromUtf8(c.device)),
                  QString::fromUtf8(c.line))
            << c.system;
    // This machine is named as its system names itself, never as another system.
    const QString here = login_texts::currentDeviceLine();
    EXPECT_TRUE(here.startsWith(QSysInfo::prettyProductName())) << here.toStdString();
    EXPECT_TRUE(here.contains(QSysInfo::currentCpuArchitecture())) << here.toStdString();
    EXPECT_FALSE(here.contains("Windows")) << here.toStdString();
    // The version is cut to its first two parts, so 2.14.3 shows as 2.14 with build 57 in
    // brackets.
    EXPECT_EQ(login_texts::versionLine("2.14.3", "57", "Windows · X64 · host"),
              "Ver:2.14 (57)  ·  Windows · X64 · host");
    // A version of one part stays as it is, and an empty device line still leaves the separator at
    // the end.
    EXPECT_EQ(login_texts::versionLine("3", "1", ""), "Ver:3 (1)  ·  ");
}

}  // namespace
