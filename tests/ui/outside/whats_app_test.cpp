/*
 * Checks how a typed phone number and a message become a WhatsApp link, and how that link is
 * handed to the desktop. The first two tests call the pure steps directly. The sending tests
 * register a handler for https with QDesktopServices, so links arrive in the test process instead
 * of a browser. That registration is global to the process, so each of them removes it again.
 */
#include "ui/outside/whats_app.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QUrlQuery>

#include "support/async.h"
#include "support/utf8.h"

namespace {

// QDesktopServices calls the slot by its name through the meta-object, hence Q_OBJECT here and the
// moc include at the end.
class LinkCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(WhatsAppTest, NumberGetsTheCountryCodeAndAValidLength) {
    struct Case {
        QString phone;
        QString country;
        std::optional<QString> number;
    };
    // The Syrian cases fix the lower bound: "12345" becomes 96312345, eight digits, and passes,
    // while "001234567" loses its 00, leaves seven and is refused. FR gets no prefix and keeps its
    // leading zero.
    const std::vector<Case> cases = {
        {" 0 933 123 456 ", "sy", "963933123456"},
        {"+44 7911 123456", "sy", "447911123456"},
        {"00963933123456", "sy", "963933123456"},
        {"0044 7911 123456", "SY", "447911123456"},
        {"933123456", "sy", "963933123456"},
        {"963933123456", "sy", "963933123456"},
        {"12345", "sy", "96312345"},
        {"123", "sy", std::nullopt},
        {u8("٠٩٣٣١٢٣٤٥٦"), "SY", "963933123456"},
        {"01001234567", "EG", "201001234567"},
        {"0612345678", "FR", "0612345678"},
        {"+1 234", "SY", std::nullopt},
        {"1234567890123456", "FR", std::nullopt},
        {"12345678901", "SY", "12345678901"},  // longer than 10 digits: kept as typed
        {"001234567", "SY", std::nullopt},
        {"", "SY", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhatsApp::number(c.phone, c.country), c.number) << qPrintable(c.phone);
}

TEST(WhatsAppTest, LinkCarriesTheNumberAndTheEncodedMessage) {
    const QString message = u8("Hello Ahmad & Co? 50% off #1 مرحبا");
    const QUrl url = WhatsApp::link("963933123456", message);
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.path(), "/963933123456");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("text", QUrl::FullyDecoded), message);
    const QByteArray encoded = url.toEncoded();
    // A raw & would end the text value and a raw # would start the fragment; %D9%85 is the first
    // Arabic letter in UTF-8.
    EXPECT_TRUE(encoded.contains("text=Hello%20Ahmad%20%26%20Co%3F%2050%25%20off%20%231%20%D9%85"))
        << encoded.constData();
}

TEST(WhatsAppTest, SendOpensTheLinkOfAValidNumber) {
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    const bool sent = testing_support::run(WhatsApp::send("0933 123 456", "SY", "Result ready"));
    const bool refused = testing_support::run(WhatsApp::send("12", "SY", "Result ready"));
    // Removed before the assertions, since a failing ASSERT returns early and would leave the
    // handler pointing at a destroyed catcher.
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_TRUE(sent);
    EXPECT_FALSE(refused);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], WhatsApp::link("963933123456", "Result ready"));
}

TEST(WhatsAppTest, SendReportsALauncherThatCannotOpen) {
    LinkCatcher catcher;
    // The catcher has no slot of this name, so the call by name fails and openUrl returns false.
    QDesktopServices::setUrlHandler("https", &catcher, "missingSlot");
    const bool sent = testing_support::run(WhatsApp::send("0933 123 456", "SY", "Result ready"));
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_FALSE(sent);
}

}  // namespace

#include "support/utf8.h"
#include "whats_app_test.moc"
