#pragma once
// Appointment book page tests: the page alone in the application's navigator at a chosen width, on
// the front desk's sign-in, with helpers to set the clinic's hours and doctors and to tap by key.
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <optional>

#include "data/local/app_session.h"
#include "support/pictures.h"
#include "ui/nav/nav.h"
#include "ui/pages/appointments/appointments_page.h"
#include "ui/pages/appointments/book_fixture.h"
#include "ui/pages/page_shots.h"

class AppointmentsPageTest : public BookTest {
  protected:
    AppointmentsPage* openBook(int width, bool embedded = false, std::optional<QString> startAction = {}) {
        nav_ = new Nav;
        nav::setAppNav(nav_);
        book = new AppointmentsPage(embedded, std::move(startAction));
        nav_->replaceAll(book);
        nav_->resize(width, 800);
        nav_->show();
        // A start action keeps its dialog open: the page is then only read, not idle.
        if (startAction)
            EXPECT_TRUE(testing_support::waitUntil([this] { return book->loaded(); }));
        else
            settleBook();
        return book;
    }
    void settleBook() {
        EXPECT_TRUE(testing_support::waitUntil(
            [this] { return !book || (book->loaded() && book->busy() == 0); }, 10000));
        QCoreApplication::processEvents();
    }
    static QStringList idsOf(const QList<MedAppt>& list) {
        QStringList out;
        for (const MedAppt& a : list) out << a.Id;
        return out;
    }
    // The clinic works every day from `from` to `to` o'clock on 20-minute slots.
    static void clinicHours(int from, int to) {
        MedEssentials med = AppSession::med();
        WorkHours h;
        h.days = QStringLiteral("1111111");
        h.from = from * 60;
        h.to = to * 60;
        h.slot = 20;
        h.explicit_ = true;
        med.hours = h;
        AppSession::setMed(med);
    }
    static void clinicDoctors(const QList<MedDoctorItem>& doctors) {
        MedEssentials med = AppSession::med();
        med.doctors = doctors;
        AppSession::setMed(med);
    }
    static void bookRights(long long rights) {
        MedEssentials med = AppSession::med();
        med.rights = rights;
        AppSession::setMed(med);
    }
    template <typename W = QWidget>
    W* on(const QString& name) const {
        return book ? book->findChild<W*>(name) : nullptr;
    }
    void tap(const QString& name) {
        QWidget* w = on(name);
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }
    // The page as shown now, as "<name>-<lang>.png" among the pages' pictures.
    void shot(const QString& name) {
        QCoreApplication::processEvents();
        page_shots::save(nav_, name);
    }

    QPointer<AppointmentsPage> book;
};
