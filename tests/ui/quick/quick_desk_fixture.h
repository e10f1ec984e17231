#pragma once
// Quick front-desk tests: omar signed in online against the clinic server stand-in, the clock held
// at a chosen minute of today, the clinic's hours from 09:00 to 17:00 in slots of 20 minutes, and a
// navigator with an empty first page from which the tests open the quick pages and flows.
#include <QDialog>
#include <QTest>

#include "core/env/clock.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/more_text.h"
#include "ui/event_loop.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/appointments/book_fixture.h"
#include "ui/pages/page_shots.h"
#include "ui/parts/toast_bar.h"

class QuickDeskTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        WorkHours hours;
        hours.days = QStringLiteral("1111111");
        hours.from = 9 * 60;
        hours.to = 17 * 60;
        hours.slot = 20;
        hours.explicit_ = true;
        // The day after tomorrow is off.
        hours.days[QDate::currentDate().addDays(2).dayOfWeek() % 7] = u'0';
        MedEssentials med = AppSession::med();
        med.hours = hours;
        AppSession::setMed(med);
        clockAt(10, 35);
        nav_ = new Nav;
        nav::setAppNav(nav_);
        root = new QWidget;
        root->setObjectName(QStringLiteral("deskRoot"));
        nav_->replaceAll(root);
        nav_->resize(1000, 800);
        nav_->show();
    }
    void TearDown() override {
        BookTest::TearDown();
        Clock::setSource({});
    }
    void clockAt(int hour, int minute) {
        const QDateTime at(QDate::currentDate(), QTime(hour, minute));
        Clock::setSource([at] { return at; });
    }
    static QDateTime todayAt(int hour, int minute, int days = 0) {
        return QDateTime(QDate::currentDate().addDays(days), QTime(hour, minute));
    }
    // The top page of the navigator as that type, once it shows.
    template <typename W>
    W* topPage() {
        W* found = nullptr;
        testing_support::waitUntil([&] { return (found = qobject_cast<W*>(nav_->top())) != nullptr; });
        return found;
    }
    template <typename W = QWidget>
    W* onTop(const QString& name) {
        W* found = nullptr;
        testing_support::waitUntil([&] { return (found = nav_->top()->findChild<W*>(name)) != nullptr; });
        return found;
    }
    // Whether the top page holds it now, without waiting.
    bool holds(const QString& name) { return nav_->top()->findChild<QWidget*>(name) != nullptr; }
    static void press(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }
    static QString messageOf(QDialog* d) {
        auto* m = d ? d->findChild<MoreText*>(QStringLiteral("dialog-message")) : nullptr;
        auto* text = m ? m->findChild<KitText*>() : nullptr;
        return text ? text->text() : QString();
    }
    ToastBar* notice() { return nav_->window()->findChild<ToastBar*>(QStringLiteral("quickDone")); }
    QList<MedAppt> apptsOf(const QString& name) {
        QList<MedAppt> out;
        const QList<MedAppt> all = testing_support::run(MedStore::apptsBetween(
            AppSession::clinicScope(), QDate::currentDate().addDays(-1), QDate::currentDate().addDays(15)));
        for (const MedAppt& a : all)
            if (a.PatientName == name) out << a;
        return out;
    }

    QWidget* root = nullptr;
    // The suites after these find the language and the direction as they were.
    page_shots::LanguageKept languageKept_;
};
