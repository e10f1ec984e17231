#pragma once
// Front desk tests: omar signed in online against the clinic server stand-in (the main page's set-up),
// with the stand-in's copy of an appointment at hand and a record of the visits the tests' stand-in
// visit screen was asked to open.
#include <QVariantMap>
#include <functional>
#include <optional>

#include "support/async.h"
#include "sync/sync_service.h"
#include "ui/pages/main/main_page_fixture.h"

class BookTest : public MainPageTest {
  protected:
    void SetUp() override {
        MainPageTest::SetUp();
        main_screens::provideAction(QStringLiteral("startVisit"), [this](QWidget*, QVariantMap args) {
            visitsOpened << args;
            return []() -> QCoro::Task<bool> { co_return true; }();
        });
    }
    // The server's copy of an appointment or ticket.
    std::optional<OJson> served(const QString& id) {
        return standIn.records().row(QStringLiteral("clinic-a"), testing_support::Family::Appts, id);
    }
    // Until the server holds the appointment as `holds` wants it. The background sync a save starts
    // is turned away while an earlier cycle runs; the entry then goes with the next one, pushed here.
    bool servedAs(const QString& id, const std::function<bool(const OJson&)>& holds) {
        return testing_support::waitUntil(
            [&] {
                if (const std::optional<OJson> row = served(id); row && holds(*row)) return true;
                testing_support::run(SyncService::waitIdle());
                testing_support::run(SyncService::trySync());
                return false;
            },
            15000);
    }
    bool servedWithStatus(const QString& id, int status) {
        return servedAs(id, [status](const OJson& row) { return row.value("Status", -1) == status; });
    }
    // Everything queued so far is on the server; then the appointment saves queued or sent since.
    qint64 apptWritesAfterSync() {
        // A sync still running from an earlier save turns a new one away: wait for it first.
        SyncService::Outcome last;
        EXPECT_TRUE(testing_support::waitUntil(
            [&last] {
                testing_support::run(SyncService::waitIdle());
                last = testing_support::run(SyncService::trySync());
                testing_support::run(SyncService::refreshPending());
                return SyncService::pendingCount() == 0;
            },
            15000))
            << last.first << " " << last.second.toStdString();
        return server.count("Med/ApptSave");
    }
    qint64 apptWritesSince(qint64 mark) {
        testing_support::run(SyncService::refreshPending());
        return SyncService::pendingCount() + server.count("Med/ApptSave") - mark;
    }
    static MedAppt stored(const QString& id) {
        const std::optional<MedAppt> a = testing_support::run(MedStore::getAppt(id));
        EXPECT_TRUE(a);
        return a.value_or(MedAppt());
    }

    QList<QVariantMap> visitsOpened;
};
