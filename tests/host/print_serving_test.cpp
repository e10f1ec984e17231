// What the print view's origin answers, what it may fetch, and where the print dialog goes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "debug_port_guard.h"
#include "font_file_path.h"
#include "print_dialog_place.h"
#include "print_doc_server.h"
#include "print_origin.h"
#include "print_request_filter.h"

namespace {

// The path is pasted in raw and QUrl splits it, so "?x=1" arrives as a query, "#top" as a fragment
// and "%2F" as an escape.
QUrl servingUrl(const QString& path) {
    return QUrl(print_origin::scheme() + QStringLiteral("://") + print_origin::host() + path);
}

// An empty `served` stands for refusal; otherwise it is what remains of the name once a query or
// fragment is cut off, as "sans/Body.ttf?v=2" gives "sans/Body.ttf".
struct FontNameCase {
    const char* name;
    const char* served;  // the file under the fonts folder, or "" when refused
};

TEST(FontFilePath, NamesFollowTheOneFolderOneFileRule) {
    // 5 characters of folder and slash, 151 letters and 4 of extension make 160, the longest name
    // accepted below. The length cases mean nothing if that sum drifts, hence the fatal check.
    const QString name160 = QStringLiteral("sans/") + QString(151, u'a') + QStringLiteral(".ttf");
    ASSERT_EQ(name160.size(), 160);
    const FontNameCase cases[] = {
        {"sans/Body-Regular.ttf", "sans/Body-Regular.ttf"},
        {"sans/Body.TTF", "sans/Body.TTF"},
        {"sans/Body.ttf?v=2", "sans/Body.ttf"},
        {"sans/Body.ttf#x", "sans/Body.ttf"},
        {"sans/Body_1.2.ttf", "sans/Body_1.2.ttf"},
        {"Body.ttf", ""},
        {"a/b/c.ttf", ""},
        {"sans/../x.ttf", ""},
        {"sans/Body Regular.ttf", ""},
        {"sans/Body%20R.ttf", ""},
        {"sans/Body.otf", ""},
        {"sans\\Body.ttf", ""},
        {"/.ttf", ""},
        {"a/.ttf", "a/.ttf"},
        {"", ""},
        {"?x", ""},
        {"sans/بدن.ttf", ""},
    };
    for (const FontNameCase& c : cases) {
        // A refused name may come back null or empty, since QString compares the two as equal.
        const QString expected =
            *c.served ? QStringLiteral("/fonts/") + QString::fromUtf8(c.served) : QString();
        EXPECT_EQ(fontFilePath(QString::fromUtf8(c.name), QStringLiteral("/fonts")), expected) << c.name;
    }
    EXPECT_EQ(fontFilePath(name160, QStringLiteral("/f")), QStringLiteral("/f/") + name160);
    // Putting "sans/a" in place of the 5-character "sans/" gives 161 characters, so the length
    // alone causes the refusal.
    EXPECT_EQ(fontFilePath(QStringLiteral("sans/a") + name160.mid(5), QStringLiteral("/f")), QString());
    // Without a fonts folder even a valid name yields nothing, rather than a path from the root.
    EXPECT_EQ(fontFilePath(QStringLiteral("sans/Body.ttf"), QString()), QString());
}

TEST(PrintDocServer, TheDocumentIsOnlyAtExactlyDoc) {
    PrintDocServer server(QStringLiteral("/nowhere"));
    server.setDocument("<p>ü</p>");
    const PrintDocServer::Answer doc = server.answer(print_origin::documentUrl());
    EXPECT_EQ(doc.status, 200);
    EXPECT_EQ(doc.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(doc.body, "<p>ü</p>");
    // The whole URL has to match: a query, a fragment, a trailing slash or another case each turn
    // the 200 into a 404.
    for (const char* path : {"/doc?x=1", "/DOC", "/doc/", "/docs", "/", "/doc#top"})
        EXPECT_EQ(server.answer(servingUrl(QString::fromLatin1(path))).status, 404) << path;
    // The path is right in both; first only the host differs, then only the scheme, so each is
    // shown to count by itself.
    EXPECT_EQ(server.answer(QUrl(QStringLiteral("nuvprint://other.host/doc"))).status, 404);
    EXPECT_EQ(server.answer(QUrl(QStringLiteral("https://print.clinic/doc"))).status, 404);
}

// For a font the answer carries a file path instead of a body. The test creates no such file, so
// the 200 speaks for the name and not for what is on disk.
TEST(PrintDocServer, FontsAreNamedInsideTheFontsFolder) {
    PrintDocServer server(QStringLiteral("/assets/fonts"));
    const PrintDocServer::Answer font = server.answer(servingUrl(QStringLiteral("/fonts/sans/Body.ttf?v=2")));
    EXPECT_EQ(font.status, 200);
    EXPECT_EQ(font.contentType, "font/ttf");
    EXPECT_EQ(font.file, "/assets/fonts/sans/Body.ttf");
    for (const char* path :
         {"/fonts/sans/Body%20R.ttf", "/fonts/sans/..%2Fx.ttf", "/fonts/Body.ttf", "/fonts/"})
        EXPECT_EQ(server.answer(servingUrl(QString::fromLatin1(path))).status, 404) << path;
}

struct FilterCase {
    const char* url;
    bool allowed;
};

// The ":8080" and "user@" rows differ from the first row in that one part, so scheme and host
// alone do not make a match. The blob row is refused although the own origin stands inside it.
TEST(PrintRequestFilter, OnlyTheOwnOriginAndInlineDataPass) {
    const FilterCase cases[] = {
        {"nuvprint://print.clinic/doc", true},
        {"nuvprint://print.clinic/fonts/a/b.ttf", true},
        {"data:image/png;base64,AAAA", true},
        {"nuvprint://print.clinic:8080/doc", false},
        {"nuvprint://evil.example/doc", false},
        {"nuvprint://user@print.clinic/doc", false},
        {"https://print.clinic/doc", false},
        {"http://127.0.0.1/x.png", false},
        {"file:///etc/passwd", false},
        {"ws://127.0.0.1/", false},
        {"blob:nuvprint://print.clinic/1", false},
        {"javascript:alert(1)", false},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(PrintRequestFilter::allows(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

// With `work` as nullopt nothing is clamped, and the centred point holds even where the dialog
// runs off a screen.
struct PlaceCase {
    const char* what;
    QRect host;
    QSize dialog;
    std::optional<QRect> work;
    QPoint expected;
};

// Centring adds half the size difference: 10 + (1280 - 600) / 2 = 350. Near the right edge, 1500 +
// 100 = 1600 is pulled back to 1920 - 600 = 1320. For a dialog larger than the area the left and
// top edges win, so it lands on 0,0 and not on 1920 - 2500 = -580.
TEST(PrintDialogPlace, CentredOverTheWindowAndKeptInTheWorkArea) {
    const QRect screen(0, 0, 1920, 1040);
    const PlaceCase cases[] = {
        {"centred", QRect(10, 10, 1280, 720), QSize(600, 400), screen, QPoint(350, 170)},
        {"odd halves truncate", QRect(0, 0, 101, 101), QSize(50, 50), std::nullopt, QPoint(25, 25)},
        {"near the right edge", QRect(1500, 100, 800, 600), QSize(600, 400), screen, QPoint(1320, 200)},
        {"near the bottom edge", QRect(100, 900, 800, 600), QSize(600, 400), screen, QPoint(200, 640)},
        {"larger than the work area", QRect(10, 10, 1280, 720), QSize(2500, 1500), screen, QPoint(0, 0)},
        {"no work area: only centred", QRect(1500, 100, 800, 600), QSize(600, 400), std::nullopt,
         QPoint(1600, 200)},
        {"second monitor", QRect(2000, 50, 400, 300), QSize(600, 400), QRect(1920, 0, 1920, 1080),
         QPoint(1920, 0)},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(printDialogPlace(c.host, c.dialog, c.work), c.expected) << c.what;
}

}  // namespace

namespace {

TEST(DebugPortGuard, NoRemoteDebuggingSwitchSurvives) {
    // The switch goes together with its value and one space, so its neighbours stay a single space
    // apart.
    EXPECT_EQ(debug_port_guard::withoutDebugging("--disable-gpu --remote-debugging-port=9222 --x"),
              "--disable-gpu --x");
    EXPECT_EQ(debug_port_guard::withoutDebugging("--remote-debugging-pipe"), "");
    EXPECT_EQ(debug_port_guard::withoutDebugging("--no-sandbox"), "--no-sandbox");
    char program[] = "NUVClinic", port[] = "--remote-debugging-port=9222", kept[] = "--other",
         address[] = "--remote-debugging-address=0.0.0.0";
    // Laid out as main receives it: argc leaves out the closing null pointer, which has to move
    // down when entries are removed.
    char* argv[] = {program, port, kept, address, nullptr};
    int argc = 4;
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "9222");
    const QByteArray flagsBefore = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Appended after a space, so flags already set for this run stay separate and intact.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flagsBefore + " --remote-debugging-port=1");
    // Works in place on argc, argv and the environment, so all of them are prepared before this
    // call.
    debug_port_guard::apply(argc, argv);
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "--other");
    EXPECT_EQ(argv[2], nullptr);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING"));
    EXPECT_FALSE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("remote-debugging"));
    // The environment belongs to the whole process, so the flags saved above are put back for the
    // tests that follow.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flagsBefore);
}

}  // namespace
