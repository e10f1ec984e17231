// The registration page driven through its fields and buttons against the clinic server stand-in:
// the checks in their order, the request as the server reads it, what an accepted registration
// leaves on the device, and the resend of a rejected one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/rules/user_names.h"
#include "net/device_ident.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "session/demo/demo.h"
#include "session/session_fixture.h"
#include "support/pictures.h"
#include "ui/nav/nav.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/register/registration_page.h"
#include "ui/quick/quick_mode.h"
#include "ui/shown_dialogs.h"
#include "ui/tap.h"

using testing_support::run;
using testing_support::waitUntil;

namespace {

// An alert as the user saw it.
struct Told {
    QString title;
    QString message;
};

// Each test gets a real, shown window with a Nav in it, in English. The helpers reach the page's
// widgets by object name, so a renamed widget shows up as a failed lookup. The usual course is
// open, fillValid, one or two changes, then sendAndRead, after which the test looks at the
// server's log and the stored state.
class RegistrationPageTest : public SessionTest {
  public:
    void SetUp() override {
        SessionTest::SetUp();
        run(DeviceIdent::init());
        run(L::setLang("en"));
        window = new QWidget;
        window->resize(900, 900);
        auto* box = new QVBoxLayout(window);
        box->setContentsMargins(0, 0, 0, 0);
        nav = new Nav(window);
        box->addWidget(nav);
        nav::setAppNav(nav);
        window->show();
        // Emptied last, so the counts and lastRequest cover only what the test itself causes.
        server.clearLog();
    }
    void TearDown() override {
        // The application-wide pointer is cleared before the window goes, because deleting the
        // window also deletes the Nav inside it.
        nav::setAppNav(nullptr);
        delete window.data();
        // Quick mode and the language outlive the window, so both are put back for the next test.
        QuickMode::_reset();
        run(L::setLang("ar"));
        SessionTest::TearDown();
    }

    // With a record the page opens as a resend, without one as a new registration. The page
    // replaces everything in the Nav, and the events are processed so that its layout is settled
    // before a test looks for fields.
    RegistrationPage* open(int kind, std::optional<OnboardState> record = std::nullopt) {
        page = new RegistrationPage(kind, std::move(record));
        nav->replaceAll(page);
        QCoreApplication::processEvents();
        return page;
    }
    // Finds a widget of the page by its object name, or null when there is none. Several can share
    // a name after the page has been laid out again, so those under a hidden parent are passed
    // over.
    QWidget* find(const QString& key) const {
        for (QWidget* w : page->findChildren<QWidget*>(key)) {
            bool stale = false;
            // Only the ancestors below the page are checked, so a widget that is itself hidden is
            // still found.
            for (QWidget* up = w->parentWidget(); up && up != page; up = up->parentWidget())
                stale |= up->isHidden();
            if (!stale) return w;
        }
        return nullptr;
    }
    void type(const QString& key, const QString& text) {
        auto* field = qobject_cast<Field*>(find(key));
        // A failed assertion here leaves only this helper. The test goes on and fails at its own
        // checks.
        ASSERT_TRUE(field) << key.toStdString();
        field->line()->setText(text);
    }
    QString shownIn(const QString& key) const {
        auto* field = qobject_cast<Field*>(find(key));
        // The marker keeps a missing field distinct from an empty one.
        return field ? field->text() : QString("<none>");
    }
    void choose(const QString& key, int index) {
        auto* picker = qobject_cast<Picker*>(find(key));
        ASSERT_TRUE(picker) << key.toStdString();
        // As a user's choice in the list arrives.
        picker->combo()->setCurrentIndex(index);
        // QComboBox emits activated only for a user's action, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit picker->combo()->activated(index);
    }
    // A picture file of that size, chosen through the page's file dialog.
    void pickPicture(QSize size = QSize(2400, 1200)) {
        const QString path = config.filePath("card.png");
        // The colour is translucent, which PNG keeps and JPEG cannot, so the page has to cope with
        // an alpha channel when it converts the picture.
        QImage card(size, QImage::Format_ARGB32);
        card.fill(QColor(30, 120, 200, 200));
        ASSERT_TRUE(card.save(path));
        tap(find("reg-card-file"));
        ASSERT_TRUE(ui_test::chooseFile(path));
        // The picture is taken in after the dialog closes, so the form is polled until it has one.
        // Sending earlier could fail the picture check.
        ASSERT_TRUE(waitUntil([&] { return page->form().hasPicture; }));
    }
    // Everything a first registration of a doctor's own practice needs.
    void fillValid(int kind) {
        // The form depends on the kind: 3 has a join code in place of the clinic name, and 2 has
        // neither licence nor syndicate. The picture is left to the caller, since kinds 1 and 3
        // also need one.
        if (kind == 3) type("reg-join", "k7p2-qx9m");
        if (kind != 3) type("reg-clinic", "Al-Noor Clinic");
        type("reg-name", "Omar Haddad");
        if (kind != 2) {
            type("reg-license", "SY-4471");
            type("reg-syndicate", "Damascus Syndicate");
        }
        type("reg-phone", "+963 944 123456");
        type("reg-email", "omar@example.com");
        type("reg-city", "Damascus");
        type("reg-address", "Mezzeh 12");
        type("reg-user", "Dr.Omar");
        type("reg-pass", "pass-word7");
        type("reg-pass2", "pass-word7");
        type("reg-pin", "2468");
        type("reg-pin2", "2468");
    }
    // The alert is a top-level window of its own, so it is looked for among the application's
    // windows and not inside the page.
    QWidget* alertShown() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "alert" && w->isVisible()) return w;
        return nullptr;
    }
    // Taps the send button (or runs `act`), waits for the alert and closes it.
    std::optional<Told> sendAndRead(const std::function<void()>& act = {}) {
        if (act)
            act();
        else
            tap(find("reg-send"));
        // The long limit leaves room for a full exchange with the server. Without an alert the
        // result is empty, which the tests catch with ASSERT_TRUE.
        if (!waitUntil([this] { return alertShown() != nullptr; }, 15000)) return std::nullopt;
        QWidget* alert = alertShown();
        Told told;
        // The texts are copied before the tap, since the alert may be gone once it is closed.
        if (auto* title = alert->findChild<KitText*>("alert-title")) told.title = title->text();
        if (auto* message = alert->findChild<QWidget*>("dialog-message"))
            if (auto* text = message->findChild<KitText*>()) told.message = text->text();
        tap(alert->findChild<QWidget*>("alert-ok"));
        // What follows a closed alert may still be running, so this waits until the page is idle.
        // After an accepted registration the main page replaces it, the QPointer turns null, and
        // that ends the wait too.
        waitUntil([this] { return !page || !page->busy(); });
        return told;
    }
    // Gives the body of the newest registration request, or a null value when none was sent.
    OJson lastRequest() const {
        const auto sent = server.requests("MedAccount/Register");
        return sent.isEmpty() ? OJson() : sent.last().json();
    }
    // A record as a rejection leaves it: state 3, a note with the reason, and the id and token
    // that a resend must repeat. The specialty is in Arabic next to its language-neutral key, so
    // the tests can tell whether the page goes by the key or by the text.
    static OnboardState rejected() {
        OnboardState r = OnboardState::create();
        r.regId = 77;
        r.token = "tok-77";
        r.kind = 1;
        r.state = 3;
        r.note = "The licence photo is unreadable";
        r.slug = "noor";
        r.userName = "Dr.Omar";
        r.fullName = "Omar Haddad";
        r.specialty = "طب الأسنان";
        r.specialtyKey = "med.spDental";
        r.licenseNo = "SY-4471";
        r.syndicate = "Damascus Syndicate";
        r.clinicName = "Al-Noor Clinic";
        r.phone = "+963 944 123456";
        r.country = "LB";
        r.city = "Beirut";
        r.address = "Hamra 3";
        return r;
    }
    // Stores the record together with a credential of the same slug and user name. A resend takes
    // its password from that credential, because the form does not ask for it again.
    void storeRejected(const OnboardState& r) {
        run(Onboard::save(r));
        SavedCred c;
        c.slug = r.slug;
        c.storeName = r.clinicName;
        c.userName = r.userName;
        c.password = "kept-password9";
        run(Creds::save(c));
    }

    // A fault on the next registrations the stand-in receives.
    void failRegister(testing_support::ClinicFault fault) { server.inject("MedAccount/Register", fault); }
    // Lets the arrange functions of the refusal cases, which are outside the class, take the
    // server away.
    void noServer() { serverDown(); }

    // The pointers turn null by themselves when Qt deletes the objects, as replaceAll and the
    // closing of the window may do, so no helper follows a dangling one.
    QPointer<QWidget> window;
    QPointer<Nav> nav;
    QPointer<RegistrationPage> page;
};

// One check of the form: the fields that make it fail. A case breaks its own check and every later
// one, so only the order can decide which message comes.
struct Breaker {
    const char* key;  // the message of the check
    std::function<void(RegistrationPageTest&)> spoil;
};

// The order of this list is the order in which the page is expected to check. The picture entry
// must stay at index 4, because the test compares against that number when it decides whether to
// pick a picture.
const QList<Breaker>& breakers() {
    static const QList<Breaker> list{
        {"reg.needCode", [](RegistrationPageTest& t) { t.type("reg-join", "ab-1"); }},
        {"reg.needClinic", [](RegistrationPageTest& t) { t.type("reg-clinic", " A "); }},
        {"reg.needName", [](RegistrationPageTest& t) { t.type("reg-name", "Om"); }},
        {"med.applyNeed", [](RegistrationPageTest& t) { t.type("reg-license", " 1 "); }},
        {"med.applyNeedCard", [](RegistrationPageTest&) {}},  // no picture picked
        {"reg.needPhone", [](RegistrationPageTest& t) { t.type("reg-phone", "12-34-5"); }},
        {"reg.badEmail", [](RegistrationPageTest& t) { t.type("reg-email", "omar@example"); }},
        {"reg.badUser", [](RegistrationPageTest& t) { t.type("reg-user", "9omar"); }},
        {"reg.badPass",
         [](RegistrationPageTest& t) {
             t.type("reg-pass", " abcdefgh");
             // The next entry overwrites this with pass-word8, which also differs from the first
             // password, so both password checks stay broken.
             t.type("reg-pass2", "different");
         }},
        {"reg.passMismatch", [](RegistrationPageTest& t) { t.type("reg-pass2", "pass-word8"); }},
        {"pin.rule", [](RegistrationPageTest& t) { t.type("reg-pin", "12a"); }},
        {"pin.mismatch", [](RegistrationPageTest& t) { t.type("reg-pin2", "1357"); }},
    };
    return list;
}

struct OrderCase {
    int kind;
    const char* expected;
};

class RegistrationChecks : public RegistrationPageTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RegistrationChecks, TheFirstFailingCheckSpeaksInTheFixedOrder) {
    const OrderCase& c = GetParam();
    open(c.kind);
    fillValid(c.kind);
    const QList<Breaker>& all = breakers();
    int from = 0;
    // Finds where the breaking starts. For kind 1 and reg.badEmail it stops at 6: phone and
    // everything before it stay valid, while email and everything after it are spoiled. Kind 2
    // reports a bad name with reg.needManager, which has no entry of its own and is matched to
    // reg.needName. Any other expected key must be in the list, since nothing else ends the loop.
    while (QString(all[from].key) != c.expected &&
           !(c.kind == 2 && QString(c.expected) == "reg.needManager" &&
             QString(all[from].key) == "reg.needName"))
        ++from;
    // A case past index 4 needs a valid picture. A case at or before it goes without one, and that
    // alone breaks the picture check. Kind 2 has no such check, so nothing is picked for it.
    const bool picture = from > 4 || (c.kind == 2);
    if (picture && c.kind != 2) pickPicture(QSize(40, 30));
    for (int i = from; i < all.size(); ++i) {
        const QString key = all[i].key;
        // Checks that the kind does not have, and the picture (handled above), are not spoiled.
        if ((key == "reg.needCode" && c.kind != 3) || (key == "reg.needClinic" && c.kind == 3) ||
            ((key == "med.applyNeed" || key == "med.applyNeedCard") && c.kind == 2))
            continue;
        all[i].spoil(*this);
    }
    const std::optional<Told> told = sendAndRead();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, L::t("reg.checkTitle"));
    EXPECT_EQ(told->message, L::t(c.expected));
    // The checks come before any traffic, so a form that fails one reaches neither the server nor
    // the store.
    EXPECT_EQ(server.count("MedAccount/Register"), 0);
    EXPECT_FALSE(run(Onboard::get()));
}

// The same message appears under several kinds where the fields before it differ, since the order
// has to hold for each form.
INSTANTIATE_TEST_SUITE_P(Order, RegistrationChecks,
                         ::testing::Values(OrderCase{3, "reg.needCode"}, OrderCase{1, "reg.needClinic"},
                                           OrderCase{2, "reg.needClinic"}, OrderCase{1, "reg.needName"},
                                           OrderCase{3, "reg.needName"}, OrderCase{2, "reg.needManager"},
                                           OrderCase{1, "med.applyNeed"}, OrderCase{3, "med.applyNeed"},
                                           OrderCase{1, "med.applyNeedCard"},
                                           OrderCase{3, "med.applyNeedCard"}, OrderCase{1, "reg.needPhone"},
                                           OrderCase{2, "reg.needPhone"}, OrderCase{1, "reg.badEmail"},
                                           OrderCase{1, "reg.badUser"}, OrderCase{2, "reg.badUser"},
                                           OrderCase{1, "reg.badPass"}, OrderCase{1, "reg.passMismatch"},
                                           OrderCase{1, "pin.rule"}, OrderCase{1, "pin.mismatch"}),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dot goes: kind 3 with reg.needCode becomes Kind3_regneedCode.
                             QString name =
                                 QString("Kind%1_%2").arg(info.param.kind).arg(info.param.expected);
                             name.remove('.');
                             return name.toStdString();
                         });

// Values at the edge of a check that pass it: the next check speaks instead.
struct EdgeCase {
    const char* name;
    int kind;
    const char* field;
    const char* value;
    const char* next;  // the field spoiled next, with the message expected
    const char* nextValue;
    const char* expected;
};

class RegistrationEdges : public RegistrationPageTest, public ::testing::WithParamInterface<EdgeCase> {};

// An accepted value gives no sign of its own, so a later field is spoiled too. If the message is
// about that later field, the edge value got past its check.
TEST_P(RegistrationEdges, AValueAtTheEdgePassesItsCheck) {
    const EdgeCase& c = GetParam();
    open(c.kind);
    fillValid(c.kind);
    if (c.kind != 2) pickPicture(QSize(40, 30));
    type(c.field, c.value);
    type(c.next, c.nextValue);
    const std::optional<Told> told = sendAndRead();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->message, L::t(c.expected));
}

// The code ab1 c2d has six characters once the space is dropped, and the phone number has exactly
// seven digits among its signs. A blank email passes because the field is optional, and a user
// name may be Arabic with a space inside.
INSTANTIATE_TEST_SUITE_P(
    Edges, RegistrationEdges,
    ::testing::Values(
        EdgeCase{"SixCharacterCodeWithASpace", 3, "reg-join", "ab1 c2d", "reg-name", "Om", "reg.needName"},
        EdgeCase{"SevenDigitsWithSigns", 1, "reg-phone", "+1 (234) 56-7", "reg-email", "a@b", "reg.badEmail"},
        EdgeCase{"EmptyEmail", 1, "reg-email", "  ", "reg-user", "x", "reg.badUser"},
        EdgeCase{"ArabicUserName", 1, "reg-user", "عمر حداد", "reg-pass", "pass-word7 ", "reg.badPass"}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(RegistrationPageTest, TheRequestCarriesItsMembersInOrderWithTheCompressedPicture) {
    open(1);
    fillValid(1);
    // In these lists position 1 is dentistry and position 7 is LB, as the request shows further
    // down.
    choose("reg-specialty", 1);
    choose("reg-country", 7);
    pickPicture(QSize(2400, 1200));
    const std::optional<Told> told = sendAndRead();
    ASSERT_TRUE(told);
    const OJson body = lastRequest();
    ASSERT_TRUE(body.is_object());
    // The names are compared as a sequence, so a member that moved fails the test just like one
    // that is missing.
    std::vector<std::string> keys;
    for (const auto& [k, v] : body.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "Kind",      "RegId",      "Token",      "FullName", "Specialty", "LicenseNo",
                        "Syndicate", "Image",      "ClinicName", "Phone",    "Email",     "Country",
                        "City",      "Address",    "UserName",   "Password", "JoinCode",  "DeviceId",
                        "InstallId", "DeviceName", "Platform",   "Lang"}));
    EXPECT_EQ(body["Kind"], 1);
    // A new registration has no identity yet and sends 0 with an empty token, where a resend
    // repeats those of its record.
    EXPECT_EQ(body["RegId"], 0);
    EXPECT_EQ(body["Token"], "");
    EXPECT_EQ(body["Specialty"], "Dentistry");
    EXPECT_EQ(body["Country"], "LB");
    EXPECT_EQ(body["UserName"], "Dr.Omar");
    EXPECT_EQ(body["Password"], "pass-word7");
    EXPECT_EQ(body["Phone"], "+963 944 123456");
    EXPECT_EQ(body["Platform"], "Windows");
    EXPECT_EQ(body["Lang"], "en");
    EXPECT_EQ(QString::fromStdString(body["DeviceId"].get<std::string>()), DeviceIdent::deviceId());
    const QString image = QString::fromStdString(body["Image"].get<std::string>());
    ASSERT_TRUE(image.startsWith("data:image/jpeg;base64,"));
    // The prefix up to and including the comma is 23 characters long, and the encoded picture
    // starts right after it.
    const QByteArray jpeg = QByteArray::fromBase64(image.mid(23).toLatin1());
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    // The longer side is brought down to 1600 and the proportions stay: 2400 by 1200 times two
    // thirds gives 1600 by 800.
    EXPECT_EQ(reader.size(), QSize(1600, 800));
    // The status line counts the kilobytes of what is sent.
    EXPECT_EQ(qobject_cast<KitText*>(find("reg-card-status"))->text(),
              L::f("med.cardReady", {static_cast<int>(jpeg.size() / 1024)}));
}

TEST_F(RegistrationPageTest, AnAcceptedRegistrationIsStoredAndOpensAPendingSession) {
    open(1);
    fillValid(1);
    choose("reg-specialty", 1);
    pickPicture(QSize(40, 30));
    const std::optional<Told> told = sendAndRead();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, L::t("reg.sentTitle"));
    EXPECT_EQ(told->message, L::t("reg.sentMsg"));
    const std::optional<OnboardState> stored = run(Onboard::get());
    ASSERT_TRUE(stored);
    // The id, token and slug come from the server's answer, and the names and specialty from the
    // form.
    EXPECT_EQ(stored->regId, 41);
    EXPECT_EQ(stored->token, "reg-token-41");
    EXPECT_EQ(stored->slug, "noor");
    EXPECT_EQ(stored->state, 1);
    EXPECT_EQ(stored->kind, 1);
    EXPECT_EQ(stored->userName, "Dr.Omar");
    EXPECT_EQ(stored->clinicName, "Al-Noor Clinic");
    EXPECT_EQ(stored->specialty, "Dentistry");
    // The key is stored beside the English text, so the specialty can be recognised later in
    // another language.
    EXPECT_EQ(stored->specialtyKey, "med.spDental");
    const std::optional<SavedCred> cred = saved();
    ASSERT_TRUE(cred);
    EXPECT_EQ(cred->slug, "noor");
    EXPECT_EQ(cred->userName, "Dr.Omar");
    EXPECT_EQ(cred->password, "pass-word7");
    // The PIN is tied to the saved credential, so it is looked up and verified through that
    // credential.
    EXPECT_TRUE(run(PinLock::hasPin(*cred)));
    EXPECT_TRUE(run(PinLock::verify("2468", *cred)));
    EXPECT_TRUE(AppSession::pendingReg());
    EXPECT_TRUE(AppSession::hasSession());
    // Session and local store must name the same owner, or the new account would work on somebody
    // else's data.
    EXPECT_EQ(AppSession::scope(), UserNames::scope("noor", "Dr.Omar"));
    EXPECT_EQ(LocalStore::owner(), AppSession::scope());
    // Then the main page takes the place of everything.
    EXPECT_TRUE(waitUntil([this] { return qobject_cast<MainPage*>(nav->top()) != nullptr; }));
    // Nothing is left underneath, so there is no way back to the form that was sent.
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(RegistrationPageTest, RegisteringFromTheDemoLeavesItAndKeepsQuickMode) {
    run(Demo::enter());
    run(QuickMode::set(true));
    // Makes sure the test really starts in the demo, since the checks below would otherwise prove
    // nothing.
    ASSERT_TRUE(AppSession::demo());
    open(2);
    fillValid(2);
    const std::optional<Told> told = sendAndRead();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, L::t("reg.sentTitle"));
    // The demo is recorded in three places, its own flag, the session and the local store, and
    // leaving it has to clear all of them.
    EXPECT_FALSE(run(Demo::isOn()));
    EXPECT_FALSE(AppSession::demo());
    EXPECT_FALSE(LocalStore::demo());
    EXPECT_TRUE(AppSession::pendingReg());
    EXPECT_TRUE(QuickMode::on());
    EXPECT_EQ(LocalStore::owner(), UserNames::scope("noor", "Dr.Omar"));
}

TEST_F(RegistrationPageTest, ARejectedRegistrationFillsTheFormAndResendsWithTheSavedAccount) {
    const OnboardState r = rejected();
    storeRejected(r);
    open(1, r);
    EXPECT_EQ(shownIn("reg-name"), "Omar Haddad");
    EXPECT_EQ(shownIn("reg-license"), "SY-4471");
    EXPECT_EQ(shownIn("reg-city"), "Beirut");
    EXPECT_EQ(qobject_cast<Picker*>(find("reg-country"))->shown(), 7);
    // Written in Arabic, shown in English: still the dentistry it was chosen as.
    EXPECT_EQ(qobject_cast<Picker*>(find("reg-specialty"))->shown(), 1);
    ASSERT_TRUE(find("reg-rejected"));
    // A resend keeps the account it was made with, so the fields for user name, password and PIN
    // are absent and an account line stands in their place.
    EXPECT_EQ(find("reg-user"), nullptr);
    EXPECT_EQ(find("reg-pass"), nullptr);
    EXPECT_EQ(find("reg-pin"), nullptr);
    ASSERT_TRUE(find("reg-account"));
    EXPECT_EQ(qobject_cast<KitText*>(find("reg-card-status"))->text(), "✓ " + L::t("med.cardOnFile"));

    // Only the city changes, so every other value in the request must come from the record or the
    // saved credential.
    type("reg-city", "Tripoli");
    const std::optional<Told> told = sendAndRead();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, L::t("reg.resentTitle"));
    const OJson body = lastRequest();
    EXPECT_EQ(body["RegId"], 77);
    EXPECT_EQ(body["Token"], "tok-77");
    EXPECT_EQ(body["UserName"], "Dr.Omar");
    EXPECT_EQ(body["Password"], "kept-password9");
    // No new picture was picked, so the member goes out empty while the status line says that one
    // is on file.
    EXPECT_EQ(body["Image"], "");
    EXPECT_EQ(body["Specialty"], "Dentistry");
    EXPECT_EQ(body["City"], "Tripoli");
    const std::optional<OnboardState> stored = run(Onboard::get());
    ASSERT_TRUE(stored);
    // The record goes from rejected, 3, back to pending, 1, and loses the note of the rejection.
    EXPECT_EQ(stored->state, 1);
    EXPECT_EQ(stored->note, "");
    EXPECT_EQ(stored->city, "Tripoli");
    EXPECT_EQ(stored->regId, 41);  // the stand-in's new ids
}

TEST_F(RegistrationPageTest, AResendWithoutTheSavedCredentialSendsNothing) {
    const OnboardState r = rejected();
    // Only the record is stored and no credential, so there is no password to send and the page
    // stops before the request.
    run(Onboard::save(r));
    open(1, r);
    const std::optional<Told> told = sendAndRead();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, L::t("error"));
    EXPECT_EQ(told->message, L::t("reg.credsLost"));
    EXPECT_EQ(server.count("MedAccount/Register"), 0);
}

TEST_F(RegistrationPageTest, AJoinRecordShowsItsCodeFormattedAndReadOnly) {
    OnboardState r = rejected();
    r.kind = 3;
    r.joinCode = "k7p2qx9m";
    // Without a key the page has only the text to go by, and must recognise the French word as the
    // entry at position 2.
    r.specialtyKey.clear();
    r.specialty = "Pédiatrie";  // an old record in French
    r.country = "XX";
    open(3, r);
    auto* code = qobject_cast<Field*>(find("reg-join"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), "K7P2-QX9M");
    EXPECT_TRUE(code->line()->isReadOnly());
    EXPECT_EQ(qobject_cast<Picker*>(find("reg-specialty"))->shown(), 2);
    // A country code that is not in the list falls back to the first entry.
    EXPECT_EQ(qobject_cast<Picker*>(find("reg-country"))->shown(), 0);
}

TEST_F(RegistrationPageTest, TheMainPageOpensItWithTheStoredRecordOrAsANewRegistration) {
    const OnboardState r = rejected();
    // The arguments say kind 2 but the record says 1, so the test shows which of them wins. The
    // page is made through fromArgs and not open, since reading the arguments is what is tested.
    page = RegistrationPage::fromArgs({{"kind", 2}, {"record", QString::fromStdString(r.toJson().dump())}});
    nav->replaceAll(page);
    EXPECT_EQ(page->form().kind, 1);  // the record's own kind
    EXPECT_TRUE(page->form().resend);
    EXPECT_EQ(shownIn("reg-name"), "Omar Haddad");
    page = RegistrationPage::fromArgs({{"kind", 3}});
    nav->replaceAll(page);
    EXPECT_EQ(page->form().kind, 3);
    EXPECT_FALSE(page->form().resend);
    EXPECT_TRUE(find("reg-join"));
}

struct RefusalCase {
    const char* name;
    // Runs after the form is filled and before it is sent, to set up the failure.
    std::function<void(RegistrationPageTest&)> arrange;
    const char* title;
    // A function and not a text, because the cases are built before SetUp chooses the language,
    // and a translation taken then could be in the wrong one.
    std::function<QString()> message;
};

class RegistrationRefusals : public RegistrationPageTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RegistrationRefusals, NothingIsKeptUnlessTheServerAccepted) {
    const RefusalCase& c = GetParam();
    // Kind 2 needs no picture, so a filled form goes straight to the server.
    open(2);
    fillValid(2);
    c.arrange(*this);
    const std::optional<Told> told = sendAndRead();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, L::t(c.title));
    EXPECT_EQ(told->message, c.message());
    EXPECT_FALSE(run(Onboard::get()));
    EXPECT_FALSE(saved());
    EXPECT_FALSE(AppSession::pendingReg());
    // The page must be ready for another try, with the button enabled and the values still there.
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(find("reg-send")->isEnabled());
    EXPECT_EQ(shownIn("reg-clinic"), "Al-Noor Clinic");  // the form stays as it was
    // The password went to the server only: never into the crash log.
    Crash::waitForWrites();
    QFile log(Crash::filePath());
    // A log that does not exist passes too, since then nothing was written.
    if (log.open(QIODevice::ReadOnly)) EXPECT_FALSE(log.readAll().contains("pass-word7"));
}

// A refusal shows the server's own message, or a general one when it is empty. A server fault
// comes under the error title with its status. Its text repeats the password on purpose, and the
// alert must show dots in its place.
INSTANTIATE_TEST_SUITE_P(
    Failures, RegistrationRefusals,
    ::testing::Values(
        RefusalCase{
            "RefusedWithAMessage",
            [](RegistrationPageTest& t) {
                t.failRegister({testing_support::ClinicFault::Kind::Refuse, "This user name is taken", true});
            },
            "reg.checkTitle", [] { return QString("This user name is taken"); }},
        RefusalCase{"RefusedWithoutAMessage",
                    [](RegistrationPageTest& t) {
                        t.failRegister({testing_support::ClinicFault::Kind::Refuse, "", false});
                    },
                    "reg.checkTitle", [] { return L::t("svc.unexpected"); }},
        RefusalCase{"NoNetwork", [](RegistrationPageTest& t) { t.noServer(); }, "reg.checkTitle",
                    [] { return L::t("reg.needNet"); }},
        RefusalCase{"ServerFault",
                    [](RegistrationPageTest& t) {
                        t.failRegister({testing_support::ClinicFault::Kind::JsonError, "pass-word7 rejected",
                                        true, 500});
                    },
                    "error", [] { return QString("HTTP 500: \"••• rejected\""); }}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(RegistrationPageTest, PasswordsStayHiddenUnlessAskedAndEnterSends) {
    open(2);
    fillValid(2);
    auto* pass = qobject_cast<Field*>(find("reg-pass"));
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->line()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qobject_cast<Field*>(find("reg-pass2"))->line()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qobject_cast<Field*>(find("reg-pin"))->line()->echoMode(), QLineEdit::Password);
    auto* eye = qobject_cast<QToolButton*>(find("reg-pass-show"));
    ASSERT_TRUE(eye);
    eye->click();
    EXPECT_EQ(pass->line()->echoMode(), QLineEdit::Normal);
    eye->click();
    EXPECT_EQ(pass->line()->echoMode(), QLineEdit::Password);
    // A language change lays the page out again (the application turns its direction first): the
    // values stay, the password hidden.
    run(L::setLang("ar"));
    // The direction is set after the language and before the events run, so the page lays itself
    // out with both already changed.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownIn("reg-pass"), "pass-word7");
    // Looked up again, because the pointer taken earlier may belong to the old layout. The
    // password had been hidden again before the change and must still be.
    EXPECT_EQ(qobject_cast<Field*>(find("reg-pass"))->line()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    run(L::setLang("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    // With the phone spoiled, pressing Return ends in a check message. That proves the key
    // triggers sending without involving the server.
    type("reg-phone", "12");
    auto* phone = qobject_cast<Field*>(find("reg-phone"));
    const std::optional<Told> told = sendAndRead([&] { QTest::keyClick(phone->line(), Qt::Key_Return); });
    ASSERT_TRUE(told);
    EXPECT_EQ(told->message, L::t("reg.needPhone"));
}

// Pictures of each kind of form and of a resend, in both languages.
TEST_F(RegistrationPageTest, Pictures) {
    const OnboardState r = rejected();
    for (const char* lang : {"ar", "en"}) {
        run(L::setLang(lang));
        QGuiApplication::setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        // The value 4 is no kind of the form. It stands for a resend, which opens kind 1 with the
        // rejected record.
        for (int kind : {1, 2, 3, 4}) {
            open(kind == 4 ? 1 : kind, kind == 4 ? std::optional<OnboardState>(r) : std::nullopt);
            if (kind == 1) {
                fillValid(1);
                pickPicture(QSize(600, 380));
            }
            // The page as it stands in a window tall enough for all of it, scroll area included.
            window->resize(900, 1900);
            QCoreApplication::processEvents();
            const QString name = kind == 4 ? QString("resend") : QString("kind%1").arg(kind);
            const QImage whole = page->grab().toImage();
            EXPECT_FALSE(pictures::save(whole, "register", "registration-" + name, lang).isEmpty());
            EXPECT_EQ(page->layoutDirection(), L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        }
    }
    // The direction belongs to the whole application and TearDown does not restore it, so it is
    // put back here.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
