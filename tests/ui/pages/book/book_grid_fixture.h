#pragma once
// Book grid tests: English, a clinic open Sunday to Friday 09:00–17:00 in 20-minute slots, the
// clock held at Sunday 2026-03-08 11:05, a doctor "omar" of the clinical department "gen" and the
// service department "lab".
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QWidget>

#include "core/env/clock.h"
#include "data/local/app_session.h"
#include "data/records/med_appt.h"
#include "support/pictures.h"
#include "ui/pages/book/time_column.h"
#include "ui/pages/page_shots.h"
#include "ui/quick/quick_target.h"

class BookGridTest : public ::testing::Test {
  protected:
    static inline const QDate kSunday{2026, 3, 8};

    void SetUp() override {
        page_shots::useLanguage(QStringLiteral("en"));
        setNow(QDateTime(kSunday, QTime(11, 5)));
        MedEssentials med;
        med.depts = {MedDeptItem{"gen", "General", "", 0}, MedDeptItem{"lab", "Laboratory", "", 1}};
        AppSession::setMed(med);
    }
    void TearDown() override {
        Clock::setSource({});
        AppSession::clear();
    }
    void setNow(const QDateTime& now) {
        now_ = now;
        Clock::setSource([this] { return now_; });
    }
    static WorkHours hours(const QString& days = QStringLiteral("1111110")) {
        WorkHours h;
        h.days = days;
        h.from = 540;
        h.to = 1020;
        h.slot = 20;
        h.explicit_ = true;
        return h;
    }
    static MedAppt appt(const QString& id, const QDateTime& start, int length = 20, int status = 0,
                        const QString& doctor = QStringLiteral("omar")) {
        MedAppt a;
        a.Id = id;
        a.PatientName = QStringLiteral("Patient ") + id;
        a.DoctorUser = doctor;
        a.StartAt = start;
        a.DurationMin = length;
        a.Status = status;
        return a;
    }
    static QDateTime on(const QDate& day, int hour, int minute) {
        return QDateTime(day, QTime(hour, minute));
    }
    static QuickTarget doctor(const QString& user = QStringLiteral("omar")) {
        return {user, QStringLiteral("Dr ") + user, QStringLiteral("gen"), false};
    }
    static QuickTarget lab() { return {QString(), QString(), QStringLiteral("lab"), true}; }
    // Lets the grid build, lay out and run its first frames.
    static void settle(QWidget* w) {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        if (w->layout()) w->layout()->activate();
        QCoreApplication::processEvents();
    }
    static void keep(QWidget* w, const QString& name) {
        settle(w);
        EXPECT_FALSE(pictures::save(w->grab().toImage(), QStringLiteral("book"), name, L::lang()).isEmpty());
    }

    // The now line's badge sits in the time column; drawn under it, an hour label shows through.
    static bool nowLineAboveTimeColumn(QWidget* grid) {
        QWidget* line = grid->findChild<QWidget*>(QStringLiteral("bookNow"));
        QWidget* times = grid->findChild<TimeColumn*>();
        if (!line || !times || line->parentWidget() != times->parentWidget()) return false;
        const QObjectList& stack = line->parentWidget()->children();
        return stack.indexOf(line) > stack.indexOf(times);
    }

    QDateTime now_;
    // Made before SetUp and gone after TearDown: the next suite finds the language this one found.
    page_shots::LanguageKept languageKept_;
};
