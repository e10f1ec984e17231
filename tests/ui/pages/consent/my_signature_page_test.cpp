// The doctor's own signature page against the stand-in: keeping a drawing, showing the kept one,
// forgetting it, a refusal, a lost connection, the reasons that block changes and a session that
// keeps it on the device.
#include "ui/pages/consent/my_signature_page.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>

#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "support/async.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/parts/toast_bar.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_pad.h"

using testing_support::run;

namespace {

class MySignaturePageTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "ar", "fr"};
        // ConsentForms keeps state for the whole process. It is reset before and after each test
        // so that no signature passes from one to the next.
        ConsentForms::_reset();
    }
    void TearDown() override {
        closeDialogs();
        ConsentForms::_reset();
        AdminUiTest::TearDown();
    }

    MySignaturePage* openPage() {
        auto* page = open(new MySignaturePage);
        QCoreApplication::processEvents();
        return page;
    }
    // The controller is looked up from the top page on each call, so it stays right after a page
    // is closed and opened again. It is null when there is no pad, which is why the waits below
    // test it first.
    SignatureController* ink() {
        auto* pad = nav->top()->findChild<SignaturePad*>();
        return pad ? pad->controller() : nullptr;
    }
    // A mouse stroke across the pad's surface, `length` long.
    void draw(double length, int y = 90) {
        QWidget* surface = find(QStringLiteral("mySigPad"));
        ASSERT_TRUE(surface);
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(60, y));
        QTest::mouseMove(surface, QPoint(60 + int(length / 2), y));
        QTest::mouseMove(surface, QPoint(60 + int(length), y));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(60 + int(length), y));
        QCoreApplication::processEvents();
    }
    bool enabled(const QString& key) {
        auto* b = nav->top()->findChild<Btn*>(key);
        // A hidden button counts as not enabled, so a false result covers both a missing button
        // and one that cannot be tapped.
        return b && b->isVisible() && b->tappable();
    }
    bool shown(const QString& key) {
        auto* w = nav->top()->findChild<QWidget*>(key);
        return w && w->isVisible();
    }
    QString toastText() const {
        // The toast is searched for on the window, not on the page. The text is empty as long as
        // no bar exists.
        auto* bar = window.findChild<ToastBar*>(QStringLiteral("toast"));
        return bar ? bar->text() : QString();
    }
    // Builds a valid PNG in memory, 120 by 40 in one dark colour, and wraps it in the data URI
    // form in which signatures are kept.
    static QString keptUri() {
        QImage image(120, 40, QImage::Format_ARGB32);
        image.fill(0xFF14233F);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }
};

TEST_F(MySignaturePageTest, ADrawingIsKeptOnTheServerAndShownWhenThePageOpensAgain) {
    signIn();
    openPage();
    auto* pad = nav->top()->findChild<SignaturePad*>();
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->caption(), "Dr. Sami Haddad") << "the doctor's full name under the line";
    EXPECT_EQ(pad->height(), 180);
    EXPECT_FALSE(enabled("mySigSave"));
    EXPECT_FALSE(shown("mySigForget"));
    EXPECT_FALSE(shown("mySigBlocked"));

    draw(20);
    EXPECT_FALSE(enabled("mySigSave")) << "ink under 24 is an empty pad";
    // The second stroke lies 30 lower than the first and is 40 long, which is enough to pass the
    // limit of 24 by itself.
    draw(40, 120);
    ASSERT_TRUE(enabled("mySigSave"));
    picture("my-signature-drawn");
    tapKey("mySigSave");
    // The toast marks the end of the save. The request, the session and the server's copy are read
    // only after it.
    ASSERT_TRUE(waitFor([this] { return toastText() == L::t("consent.signatureSaved"); }))
        << toastText().toStdString();

    const QList<testing_support::ClinicRequest> sentSave = sent("Med/SignatureSave");
    ASSERT_EQ(sentSave.size(), 1);
    const QString png = sentSave.first().form.value(0).second;
    EXPECT_EQ(sentSave.first().form.value(0).first, "png");
    const std::optional<QByteArray> bytes = SignatureController::pngOfDataUri(png);
    ASSERT_TRUE(bytes);
    QImage made;
    ASSERT_TRUE(made.loadFromData(*bytes, "PNG"));
    EXPECT_LE(made.width(), 420);
    // The session and the server must both hold exactly the text that was sent, so that reopening
    // the page shows the same picture.
    EXPECT_EQ(AppSession::med().signature, png);
    EXPECT_EQ(QString::fromStdString(standIn.reference().essentials().value("signature", std::string())),
              png);
    EXPECT_TRUE(shown("mySigForget"));
    EXPECT_TRUE(enabled("mySigSave")) << "the new drawing stays in the pad";
    // After saving, the pad keeps its strokes instead of switching to the stored picture. That is
    // why Save stays enabled here but not after reopening.
    EXPECT_FALSE(ink()->showsImage());

    nav->pop();
    QCoreApplication::processEvents();
    openPage();
    ASSERT_TRUE(waitFor([this] { return ink() && ink()->showsImage(); }));
    EXPECT_EQ(ink()->image(), bytes);
    // A kept picture is not a new drawing, so there is nothing to save, but it can be forgotten.
    EXPECT_FALSE(enabled("mySigSave"));
    EXPECT_TRUE(enabled("mySigForget"));
    picture("my-signature-kept");
    // Drawing over the kept picture drops it; Save follows once the ink is long enough.
    draw(10);
    EXPECT_FALSE(ink()->showsImage());
    EXPECT_FALSE(enabled("mySigSave"));
    draw(30, 120);
    EXPECT_TRUE(enabled("mySigSave"));
}

TEST_F(MySignaturePageTest, ForgettingClearsThePadAndTheKeptSignature) {
    const QString kept = keptUri();
    signIn([&kept](OJson& e) { e["signature"] = kept.toStdString(); });
    openPage();
    ASSERT_TRUE(waitFor([this] { return ink() && ink()->showsImage(); }));
    EXPECT_EQ(nav->top()->findChild<SignaturePad*>()->caption(), "Dr. Sami Haddad");
    ASSERT_TRUE(enabled("mySigForget"));
    tapKey("mySigForget");
    ASSERT_TRUE(waitFor([this] { return toastText() == L::t("consent.noSignature"); }))
        << toastText().toStdString();
    ASSERT_EQ(sent("Med/SignatureSave").size(), 1);
    // Forgetting uses the same request as saving, with an empty "png" field. The pad and the
    // session are then both empty, and the button hides because nothing is left to forget.
    EXPECT_EQ(sentFields(sent("Med/SignatureSave").first()), QStringList{"png="});
    EXPECT_TRUE(ink()->isEmpty());
    EXPECT_FALSE(ink()->showsImage());
    EXPECT_FALSE(shown("mySigForget"));
    EXPECT_TRUE(AppSession::med().signature.isEmpty());
}

TEST_F(MySignaturePageTest, AKeptTextThatIsNoPngLeavesThePadEmpty) {
    // The first text names another image type. The second has the right prefix but characters that
    // base64 does not use. Both must be treated as no kept signature at all, so Forget stays
    // hidden too.
    for (const char* kept : {"data:image/jpeg;base64,AAAA", "data:image/png;base64,@@@"}) {
        signIn([kept](OJson& e) { e["signature"] = kept; });
        openPage();
        // No picture is expected, so there is nothing to wait for. The pause gives a wrong one
        // time to appear.
        QTest::qWait(50);
        EXPECT_FALSE(ink()->showsImage()) << kept;
        EXPECT_FALSE(shown("mySigForget")) << kept;
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(MySignaturePageTest, ARefusalIsToldAndTheInkAndTheKeptStateStay) {
    signIn();
    // The refusal is prepared before the tap, so the save meets it and its text reaches the alert
    // unchanged.
    server.inject("Med/SignatureSave", {testing_support::ClinicFault::Kind::Refuse, "Signatures are closed"});
    openPage();
    draw(80);
    tapKey("mySigSave");
    QDialog* alert = dialog(QStringLiteral("alert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(answerAlert(), "Signatures are closed");
    // The ink stays, so the doctor can save again without redrawing. Forget stays hidden because
    // nothing was kept, either on the page or in the session.
    EXPECT_FALSE(ink()->isEmpty());
    EXPECT_FALSE(shown("mySigForget"));
    EXPECT_TRUE(enabled("mySigSave"));
    EXPECT_TRUE(AppSession::med().signature.isEmpty());
}

TEST_F(MySignaturePageTest, ALostConnectionLeavesTheBusyStateWithoutAnAlert) {
    signIn();
    server.inject("Med/SignatureSave", {testing_support::ClinicFault::Kind::Drop});
    auto* page = openPage();
    draw(80);
    tapKey("mySigSave");
    // The request must first reach the server. The page is also not busy before it starts saving,
    // so checking busy() alone could pass too early.
    ASSERT_TRUE(waitFor([this] { return server.count("Med/SignatureSave") > 0; }));
    ASSERT_TRUE(waitFor([page] { return !page->busy(); }));
    EXPECT_FALSE(dialogOpen(QStringLiteral("alert")));
    EXPECT_TRUE(enabled("mySigSave"));
    // The save did not succeed even though no alert appears, so the page must not report a kept
    // signature.
    EXPECT_FALSE(page->saved());
}

TEST_F(MySignaturePageTest, ChangesWaitForAConnectionAndAServerThatKeepsSignatures) {
    struct Case {
        const char* name;
        long long serverBuild;
        bool offline;
        const char* reason;
    };
    // Builds 13 and 14 lie on either side of the limit: 13 blocks changes and 14 allows them. A
    // null reason means that no message is expected.
    const Case cases[] = {
        {"offline", 16, true, "consent.online"},
        {"old server", 13, false, "consent.serverOld"},
        {"server 14", 14, false, nullptr},
    };
    const QString kept = keptUri();
    for (const Case& c : cases) {
        // The kept signature is needed so that Forget has something to act on. Going offline comes
        // after signing in, which needs the server.
        signIn([&](OJson& e) {
            e["serverBuild"] = c.serverBuild;
            e["signature"] = kept.toStdString();
        });
        AppSession::setOffline(c.offline);
        openPage();
        // The kept picture is shown in all three cases, as being blocked stops changes and not
        // viewing.
        ASSERT_TRUE(waitFor([this] { return ink() && ink()->showsImage(); })) << c.name;
        // Enough ink is drawn to allow saving, so a disabled Save can only come from the block.
        // The signature is still kept after the drawing replaces its picture, so Forget should be
        // enabled too unless blocked.
        draw(80);
        EXPECT_EQ(shown("mySigBlocked"), c.reason != nullptr) << c.name;
        if (c.reason) {
            EXPECT_EQ(find<KitText>("mySigBlocked")->text(), L::t(c.reason)) << c.name;
            if (QString::fromLatin1(c.name) == QLatin1String("offline")) picture("my-signature-offline");
        }
        EXPECT_EQ(enabled("mySigSave"), c.reason == nullptr) << c.name;
        EXPECT_EQ(enabled("mySigForget"), c.reason == nullptr) << c.name;
        AppSession::setOffline(false);
        nav->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(MySignaturePageTest, APendingRegistrationKeepsTheSignatureOnTheDevice) {
    // Build 0 and being offline would each block changes for an ordinary session. The pending
    // registration set below lifts both, because the signature then stays on the device.
    signIn([](OJson& e) { e["serverBuild"] = 0; });
    AppSession::setOffline(true);
    AppSession::setPendingReg(true);
    openPage();
    EXPECT_FALSE(shown("mySigBlocked"));
    draw(80);
    tapKey("mySigSave");
    ASSERT_TRUE(waitFor([this] { return toastText() == L::t("consent.signatureSaved"); }));
    // The signature is read back through ConsentForms and must be a valid PNG data URI, while the
    // server has received no request.
    const QString kept = run(ConsentForms::signature());
    EXPECT_TRUE(SignatureController::pngOfDataUri(kept).has_value());
    EXPECT_EQ(server.count("Med/SignatureSave"), 0);

    nav->pop();
    QCoreApplication::processEvents();
    // Opening the page again shows that it reads the signature kept on the device, with Forget
    // enabled although the session is still offline.
    openPage();
    EXPECT_TRUE(waitFor([this] { return ink() && ink()->showsImage(); }));
    EXPECT_TRUE(enabled("mySigForget"));
    AppSession::setPendingReg(false);
    AppSession::setOffline(false);
}

}  // namespace
