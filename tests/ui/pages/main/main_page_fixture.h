#pragma once
// Main page tests: omar signed in online against the clinic server stand-in (an administrator and
// approved doctor of an active clinic), his database open, no screens provided unless a test provides
// them, and the page shown inside the application's navigator at a chosen width.
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QTime>
#include <QWidget>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "session/session_fixture.h"
#include "support/async.h"
#include "support/pictures.h"
#include "ui/nav/nav.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/main/main_screens.h"
#include "ui/shown_dialogs.h"

class MainPageTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The day's figures are built from appointments up to two hours back and twenty minutes
        // ahead: near midnight they would fall on another day. The clock runs on, moved back into
        // the evening (back, so that nothing the server dated looks expired).
        const QTime time = QTime::currentTime();
        const qint64 back = time < QTime(3, 0) ? 4 * 3600 : time >= QTime(23, 30) ? 2 * 3600 : 0;
        if (back > 0) Clock::setSource([back] { return QDateTime::currentDateTime().addSecs(-back); });
        main_screens::clear();
        testing_support::run(L::setLang(QStringLiteral("en")));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        const SignInResult r = testing_support::run(SignIn::online(cred("omar", "pw-omar")));
        ASSERT_EQ(r.outcome, SignInOutcome::ok) << r.message.value_or("").toStdString();
        settleAfterLogin();
        clearLog();
        // A note of a file set aside by an earlier test would greet the page with its alert.
        LocalStore::takeSetAsideFile();
    }
    // The signed-in user is not the clinic's administrator, by the sign-in and by the essentials.
    static void notAdministrator() {
        OJson snapshot = AppSession::snapshot()->raw();
        snapshot["user"]["isAdmin"] = false;
        AppSession::setSnapshot(Js(snapshot));
        MedEssentials med = AppSession::med();
        med.admin = false;
        AppSession::setMed(med);
    }
    // A receptionist (personal access, no doctor, no administrator, who would get the clinic-today
    // view instead of the queue) on the quick home.
    static void asReceptionistOnTheQuickHome() {
        notAdministrator();
        MedEssentials med = AppSession::med();
        med.access = "personal";
        med.rights = 4;
        med.doctor.isDoctor = false;
        AppSession::setMed(med);
        testing_support::run(main_quick::set(true));
    }
    void TearDown() override {
        closePage();
        main_screens::clear();
        if (main_quick::on()) testing_support::run(main_quick::set(false));
        testing_support::run(L::setLang(QStringLiteral("en")));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        SessionTest::TearDown();
    }

    // A screen that stands for one built elsewhere; the tests only push and pop it.
    static void provideStub(const QString& key) {
        main_screens::provide(key, [key](const QVariantMap& args) {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("stub-") + key);
            w->setProperty("args", args);
            return w;
        });
    }

    MedPatient addPatient(const QString& name, const QString& phone = {}) {
        MedPatient p;
        p.Id = MedStore::newId();
        p.Name = name;
        p.Phone = phone;
        testing_support::run(MedStore::save(p));
        return p;
    }
    MedAppt addAppt(const std::optional<MedPatient>& patient, int status, const QDateTime& start,
                    std::optional<QDateTime> arrived = std::nullopt, const QString& doctor = {},
                    const QString& dept = {}) {
        MedAppt a;
        a.Id = MedStore::newId();
        if (patient) a.PatientId = patient->Id;
        a.PatientName = patient ? patient->Name : QStringLiteral("Walk-in guest");
        a.Status = status;
        a.StartAt = start;
        a.ArrivedAt = arrived;
        a.DoctorUser = doctor;
        a.DeptId = dept;
        testing_support::run(MedStore::saveAppt(a));
        return a;
    }

    // The page in the navigator at that width, after its first loads.
    MainPage* openPage(int width, int height = 900) {
        closePage();
        nav_ = new Nav;
        nav::setAppNav(nav_);
        page_ = new MainPage;
        nav_->replaceAll(page_);
        nav_->resize(width, height);
        nav_->show();
        settle();
        return page_;
    }
    void closePage() {
        if (!nav_) return;
        settle();
        nav::setAppNav(nullptr);
        delete nav_;
        nav_ = nullptr;
        page_ = nullptr;
        QCoreApplication::processEvents();
    }
    // Until the page's work has ended (its first loads included).
    void settle() {
        EXPECT_TRUE(testing_support::waitUntil(
            [this] { return !page_ || (page_->listReady() && page_->busy() == 0); }, 10000));
        QCoreApplication::processEvents();
    }
    // The shared dialog of that key ("alert", "confirm", "sheet") once it shows, or null.
    static QDialog* dialog(const QString& key) { return ui_test::shownDialog(key); }
    // Whether a dialog of that key shows now, without waiting for one.
    static bool dialogOpen(const QString& key) { return ui_test::shownNow(key); }
    // Taps the dialog's button of that key ("alert-ok", "confirm-yes", "sheet-item-0").
    static void answer(QDialog* dlg, const QString& button) {
        ASSERT_TRUE(dlg);
        QWidget* w = dlg->findChild<QWidget*>(button);
        ASSERT_TRUE(w) << button.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }
    template <typename W = QWidget>
    W* find(const QString& name) const {
        return page_ ? page_->findChild<W*>(name) : nullptr;
    }
    QString savePng(const QString& name) {
        QCoreApplication::processEvents();
        return pictures::save(nav_->grab().toImage(), QStringLiteral("main-page"), name);
    }

    Nav* nav_ = nullptr;
    MainPage* page_ = nullptr;
};
