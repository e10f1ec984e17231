#include <gtest/gtest.h>

#include <QTimer>

#include "data/local/file_vault.h"
#include "sync/accepted_entries.h"
#include "sync/failure_kind.h"
#include "sync/sync_fixture.h"

using testing_support::run;

namespace {

class SyncPush : public SyncTest {
  protected:
    void answerPay(double paid = 150) {
        server.handle("Med/VisitPay", [paid](const ClinicRequest&) {
            return ClinicReply::ok({{"paid", paid}});
        });
    }
    void answerBill() {
        server.handle("Med/VisitBill", [](const ClinicRequest&) {
            return ClinicReply::ok({{"iid", 41}, {"total", 100}, {"paid", 0}, {"compId", "c1"}});
        });
    }
};

TEST_F(SyncPush, AnEmptyOutboxSendsNothingAndSaysSo) {
    const PushCounts counts = push();
    EXPECT_EQ(counts.sent, 0);
    EXPECT_EQ(counts.failed, 0);
    EXPECT_FALSE(counts.cut);
    EXPECT_TRUE(traced("الصندوق يحوي 0 حركة"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SyncPush, EntriesGoByKindRankThenByIdAndLeaveTheOutbox) {
    answerPay();
    queued("pay", "pay-1", R"({"VisitId":"v-x","Amount":150,"Note":""})");
    const MedPatient first = savedPatient("Rana");
    const MedVisit visit = savedVisit(first.Id);
    const MedPatient second = savedPatient("Sami");

    const PushCounts counts = push();

    EXPECT_EQ(counts.sent, 4);
    EXPECT_EQ(counts.failed, 0);
    EXPECT_EQ(pushedPaths(),
              QStringList({"Med/PatientSave", "Med/PatientSave", "Med/VisitSave", "Med/VisitPay"}));
    const QList<ClinicRequest> patients = server.requests("Med/PatientSave");
    EXPECT_EQ(Js(patients[0].json()).s("Id"), first.Id);
    EXPECT_EQ(Js(patients[1].json()).s("Id"), second.Id);
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(value("SELECT Dirty FROM MedPatient WHERE Id = ?", {first.Id}).toInt(), 0);
    EXPECT_EQ(value("SELECT ServerStamp FROM MedPatient WHERE Id = ?", {first.Id}).toLongLong(),
              records.row("clinic-a", Family::Patients, first.Id)->value("ServerStamp", 0LL));
    EXPECT_TRUE(traced("   ✔ رقم الملف "));
    EXPECT_TRUE(traced("   ✔ نسخة "));
}

// The entry line names the record by its id: descriptions carry names and diagnoses, and the log
// is kept on disk.
TEST_F(SyncPush, TheEntryLineCarriesKindOutboxIdAndRecordIdButNeverTheDescription) {
    const PendingOp op = queued("fax", "rec-77", "{}", "Rana Haddad — asthma", 2);
    push();
    const QString expected = "↦ #" + QString::number(op.id) + " fax «rec-77»  [محاولة سابقة: 2]";
    EXPECT_TRUE(traced(expected)) << SyncTrace::lines().join("\n").toStdString();
    EXPECT_FALSE(traced("Rana Haddad"));
}

struct RefusalCase {
    const char* name;
    testing_support::ClinicFault fault;
    std::function<QString()> reason;  // the stored LastError
    bool exceptionLine;               // "✘ استثناء:" rather than "✘"
};

TEST_F(SyncPush, ARefusedOrFailedEntryKeepsItsReasonAndDoesNotStopTheOthers) {
    const QList<RefusalCase> cases{
        {"refused without message",
         {ClinicFault::Kind::Refuse, "", false, 0, {}, 1},
         [] { return L::t("svc.unexpected"); },
         false},
        {"refused with message",
         {ClinicFault::Kind::Refuse, "File number taken", true, 0, {}, 1},
         [] { return QStringLiteral("File number taken"); },
         false},
        {"http status error",
         {ClinicFault::Kind::JsonError, "no such path", true, 404, {}, 1},
         [] { return QString(); },
         true},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(db->exec("DELETE FROM PendingOp"));
        run(SyncTrace::clear());
        NetLog::clear();
        server.clearFaults();
        const MedPatient refused = savedPatient("Refused");
        const MedPatient accepted = savedPatient("Accepted");
        const qint64 refusedOp = outbox()[0].id;
        server.inject("Med/PatientSave", c.fault);

        const PushCounts counts = push();

        EXPECT_EQ(counts.sent, 1);
        EXPECT_EQ(counts.failed, 1);
        const std::optional<PendingOp> kept = entry(refusedOp);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->attempts, 1);
        ASSERT_TRUE(kept->lastError);
        if (!c.exceptionLine) {
            EXPECT_EQ(*kept->lastError, c.reason());
            EXPECT_TRUE(traced("   ✘ " + c.reason()));
        } else {
            EXPECT_FALSE(kept->lastError->isEmpty());
            EXPECT_TRUE(traced("   ✘ استثناء: " + *kept->lastError));
            const QList<NetLogEntry> log = NetLog::snapshot();
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const NetLogEntry& e) {
                return e.path == "push/patient" && e.fail && e.err == kept->lastError;
            }));
        }
        EXPECT_EQ(outbox().size(), 1);
        EXPECT_EQ(value("SELECT Dirty FROM MedPatient WHERE Id = ?", {accepted.Id}).toInt(), 0);
        EXPECT_EQ(value("SELECT Dirty FROM MedPatient WHERE Id = ?", {refused.Id}).toInt(), 1);
    }
}

TEST_F(SyncPush, AnAttachmentWhoseFileIsMissingIsRefusedOnTheDeviceWithoutARequest) {
    const QString id = MedStore::newId();
    const PendingOp op = queued("att", id, R"({"Id":")" + id + R"(","Caption":"x-ray"})");
    const PushCounts counts = push();
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(server.count("Med/AttachSave"), 0);
    EXPECT_EQ(entry(op.id)->lastError, L::t("med.attMissing"));
    EXPECT_EQ(entry(op.id)->attempts, 1);
}

TEST_F(SyncPush, AnAttachmentGoesWithItsFileAsBase64InPlaceOfAnyOldData) {
    const QString id = MedStore::newId();
    run(FileVault::save(id, QByteArray("scan bytes")));
    server.handle("Med/AttachSave", [](const ClinicRequest&) { return ClinicReply::ok({{"stamp", 12}}); });
    queued("att", id, R"({"Id":")" + id + R"(","Data":"stale","Caption":"x-ray"})");

    EXPECT_EQ(push().sent, 1);

    const OJson body = server.requests("Med/AttachSave").at(0).json();
    EXPECT_EQ(body.dump(),
              OJson::parse(R"({"Id":")" + id.toStdString() + R"(","Data":")" +
                           QByteArray("scan bytes").toBase64().toStdString() + R"(","Caption":"x-ray"})")
                  .dump());
}

TEST_F(SyncPush, AnUnknownKindIsMarkedWithoutAnAttemptAndLeftOutOfQuietPushes) {
    const PendingOp op = queued("fax", "r1", "{}");
    const PushCounts counts = push();
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(entry(op.id)->attempts, 0);
    EXPECT_EQ(entry(op.id)->lastError, QString("Unknown kind: fax"));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(SyncService::isRejected(*entry(op.id)));
}

TEST_F(SyncPush, QuietPushesRetryRejectedEntriesAtMostEveryFiveMinutes) {
    QDateTime now(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    Clock::setSource([&now] { return now; });
    const PendingOp rejected = queued("patient", "p-r", "{}", "", 1);
    const PendingOp fresh = queued("patient", "p-f", "{}");
    auto due = [&] {
        QStringList ids;
        for (const PendingOp& op : run(SyncService::dueOps(scope))) ids << op.recordId;
        return ids;
    };
    EXPECT_EQ(due(), QStringList({"p-r", "p-f"}));  // first quiet push after start
    EXPECT_EQ(due(), QStringList({"p-f"}));
    now = now.addSecs(299);
    EXPECT_EQ(due(), QStringList({"p-f"}));
    now = now.addSecs(1);
    EXPECT_EQ(due(), QStringList({"p-r", "p-f"}));
    run(db->exec("DELETE FROM PendingOp"));
    EXPECT_TRUE(due().isEmpty());
    (void)rejected;
    (void)fresh;
}

TEST_F(SyncPush, BillFieldsAreSentOnlyWhenGiven) {
    answerBill();
    queued("bill", "v-1", "{}");
    queued("bill", "v-2", R"({"CoverId":"k1","ApprovalNo":7})");
    EXPECT_EQ(push().sent, 2);
    const QList<ClinicRequest> bills = server.requests("Med/VisitBill");
    ASSERT_EQ(bills.size(), 2);
    EXPECT_EQ(bills[0].form, testing_support::FieldList({{"visitId", "v-1"}}));
    EXPECT_EQ(bills[1].field("visitId"), QString("v-2"));
    EXPECT_EQ(bills[1].field("coverId"), QString("k1"));
    EXPECT_EQ(bills[1].field("approvalNo"), QString("7"));
}

TEST_F(SyncPush, PaymentAmountsAreWrittenInTheirShortestForm) {
    answerPay();
    const QList<std::pair<QString, QString>> cases{
        {"150", "150"}, {"150.5", "150.5"}, {"\"20.25\"", "20.25"}};
    for (const auto& [amount, sent] : cases) {
        run(db->exec("DELETE FROM PendingOp"));
        server.clearLog();
        queued("pay", "pay-" + sent, R"({"VisitId":"v-1","Amount":)" + amount + "}");
        EXPECT_EQ(push().sent, 1);
        const ClinicRequest r = server.requests("Med/VisitPay").at(0);
        EXPECT_EQ(r.form,
                  testing_support::FieldList(
                      {{"payId", "pay-" + sent}, {"visitId", "v-1"}, {"amount", sent}, {"note", ""}}));
    }
}

TEST_F(SyncPush, AnAcknowledgementWithoutStampIsTakenAsStampZero) {
    const MedPatient p = savedPatient("Rana");
    server.handle("Med/PatientSave", [](const ClinicRequest&) {
        return ClinicReply::json({{"OK", true}, {"fileNo", "12"}});
    });
    EXPECT_EQ(push().sent, 1);
    const DbRow row = rows("SELECT FileNo, ServerStamp, Dirty FROM MedPatient WHERE Id = ?", {p.Id}).at(0);
    EXPECT_EQ(row.value("FileNo").toLongLong(), 12);
    EXPECT_EQ(row.value("ServerStamp").toLongLong(), 0);
    EXPECT_EQ(row.value("Dirty").toInt(), 0);
}

TEST_F(SyncPush, ASessionChangeStopsThePushBeforeTheNextEntry) {
    savedPatient("One");
    savedPatient("Two");
    savedPatient("Three");
    server.inject("Med/PatientSave",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(400), 1});
    QTimer::singleShot(100, [] { AppSession::setScope("clinic-a:lina"); });

    const PushCounts counts = push();
    AppSession::setScope(scope);

    EXPECT_EQ(counts.sent, 1);
    EXPECT_EQ(server.count("Med/PatientSave"), 1);
    EXPECT_EQ(outbox().size(), 2);
    EXPECT_TRUE(traced("   ⏹ تغيّرت الجلسة — بقية الصندوق لدورتها"));
}

TEST_F(SyncPush, ANetworkCutLeavesTheRestUntouched) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "explicit");
        run(db->exec("DELETE FROM PendingOp"));
        AppSession::setOffline(false);
        server.clearFaults();
        const MedPatient a = savedPatient("A");
        savedPatient("B");
        savedVisit(a.Id);
        queued("appt", "ap-1", R"({"Id":"ap-1"})");
        queued("result", "rs-1", R"({"Id":"rs-1"})");
        server.inject("Med/VisitSave", {ClinicFault::Kind::Drop});

        std::exception_ptr thrown;
        PushCounts counts;
        try {
            counts = push({}, quiet);
        } catch (...) {
            thrown = std::current_exception();
        }

        const QList<PendingOp> left = outbox();
        ASSERT_EQ(left.size(), 3);
        for (const PendingOp& op : left) {
            EXPECT_EQ(op.attempts, 0);
            EXPECT_FALSE(op.lastError);
        }
        EXPECT_EQ(server.count("Med/ApptSave"), 0);
        EXPECT_TRUE(
            traced("   ⏸ انقطاع شبكة — الحركة تبقى وتُعاد بأمان في "
                   "الدورة "
                   "القادمة"));
        if (quiet) {
            ASSERT_TRUE(thrown);
            EXPECT_EQ(failureKindOf(thrown), FailureKind::Network);
            EXPECT_FALSE(AppSession::offline());
        } else {
            EXPECT_FALSE(thrown);
            EXPECT_EQ(counts.sent, 2);
            EXPECT_TRUE(counts.cut);
            EXPECT_TRUE(AppSession::offline());
        }
    }
}

// The next entry's request goes out while the store records the acceptance of the one before, yet
// the trace reads entry by entry; an acceptance the store fails to record keeps its entry, and the
// entry after it, already sent, is recorded in turn.
TEST_F(SyncPush, TheTraceReadsEntryByEntryAlsoWhenAnAcceptanceFailsToBeRecorded) {
    const MedPatient one = savedPatient("One");
    const MedPatient two = savedPatient("Two");
    const MedPatient three = savedPatient("Three");
    const QList<PendingOp> queued = outbox();
    ASSERT_EQ(queued.size(), 3);
    run(db->exec(QStringLiteral("CREATE TRIGGER refuse_two BEFORE UPDATE ON MedPatient WHEN OLD.Id = '%1' "
                                "BEGIN SELECT RAISE(ABORT, 'row locked'); END")
                     .arg(two.Id)));
    const PushCounts counts = push();
    EXPECT_EQ(counts.sent, 2);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(server.count("Med/PatientSave"), 3);
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].id, queued[1].id);
    EXPECT_EQ(outbox()[0].attempts, 1);

    QStringList steps;
    for (const QString& l : SyncTrace::lines()) {
        if (l.contains("↦ #")) steps << "head " + l.section('#', 1).section(' ', 0, 0);
        if (l.contains("   ✔ رقم الملف ")) steps << "accepted";
        if (l.contains("   ✘ استثناء: ")) steps << "failed";
    }
    const auto head = [&](int n) { return "head " + QString::number(queued[n].id); };
    EXPECT_EQ(steps, QStringList({head(0), "accepted", head(1), "failed", head(2), "accepted"}));
    for (const QString& id : {one.Id, three.Id})
        EXPECT_EQ(value("SELECT Dirty FROM MedPatient WHERE Id = ?", {id}).toInt(), 0);
    EXPECT_EQ(value("SELECT Dirty FROM MedPatient WHERE Id = ?", {two.Id}).toInt(), 1);
}

// Acceptances are recorded several at a time, more than one transaction's worth here, yet every
// entry leaves the outbox, its row is clean, and the trace still reads head, acceptance, head ...
TEST_F(SyncPush, ManyAcceptedEntriesAreAllRecordedAndTracedInTheirOrder) {
    const int many = 2 * static_cast<int>(AcceptedEntries::perTransaction) + 5;
    QList<MedPatient> saved;
    for (int i = 0; i < many; ++i) saved.append(savedPatient(QStringLiteral("Patient %1").arg(i)));
    const QList<PendingOp> queued = outbox();

    const PushCounts counts = push();

    EXPECT_EQ(counts.sent, many);
    EXPECT_EQ(counts.failed, 0);
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient WHERE Dirty = 1").toInt(), 0);
    EXPECT_EQ(records.rows("clinic-a", Family::Patients).size(), many);
    QStringList steps, expected;
    for (const QString& l : SyncTrace::lines()) {
        if (l.contains("↦ #")) steps << "head " + l.section('#', 1).section(' ', 0, 0);
        if (l.contains("   ✔ رقم الملف ")) steps << "accepted";
    }
    for (const PendingOp& op : queued) expected << "head " + QString::number(op.id) << "accepted";
    EXPECT_EQ(steps, expected);
}

// An entry the server is slow to answer does not hold back the recording of the acceptances before
// it: they leave the outbox while its request is still on its way.
TEST_F(SyncPush, AcceptancesAreRecordedWhileTheNextRequestIsStillOnItsWay) {
    const MedPatient one = savedPatient("One");
    const MedPatient two = savedPatient("Two");
    savedVisit(one.Id);
    server.inject("Med/VisitSave",
                  {ClinicFault::Kind::Delay, "", true, 0, std::chrono::milliseconds(1000), 1});

    QCoro::Task<PushCounts> pushing = SyncService::push(scope);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return server.count("Med/VisitSave") == 1 && tracedCount("   ✔ رقم الملف ") == 2; }, 10000));
    EXPECT_EQ(server.count("Med/VisitSave"), 1);
    EXPECT_FALSE(traced("   ✔ نسخة "));
    const int rowsLeft = value("SELECT COUNT(*) FROM PendingOp WHERE Kind = 'patient'").toInt();
    const PushCounts counts = run(std::move(pushing));

    EXPECT_EQ(rowsLeft, 0);
    EXPECT_EQ(counts.sent, 3);
    EXPECT_TRUE(outbox().isEmpty());
    for (const QString& id : {one.Id, two.Id})
        EXPECT_EQ(value("SELECT Dirty FROM MedPatient WHERE Id = ?", {id}).toInt(), 0);
}

}  // namespace
