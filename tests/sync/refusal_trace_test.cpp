// A server refusal that quotes a patient: the sync log screen shows it, the files kept on the disk
// for support ("sync.log", "crash.log") carry neither the name nor the phone number.
#include <gtest/gtest.h>

#include <QFile>

#include "core/log/crash.h"
#include "sync/sync_fixture.h"

using testing_support::run;

namespace {

const QString kRefusalTraceName = QStringLiteral("Rana Khoury");
const QString kRefusalTracePhone = QStringLiteral("0791234567");

QString refusalTraceText() {
    return QStringLiteral("Patient ") + kRefusalTraceName + QStringLiteral(" (") + kRefusalTracePhone +
           QStringLiteral(") was refused");
}

QString refusalTraceFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct RefusalTraceCase {
    const char* name;
    const char* path;
    int status;  // 0: the refusal comes as a 200 reply
};

class RefusalTrace : public SyncTest, public ::testing::WithParamInterface<RefusalTraceCase> {};

TEST_P(RefusalTrace, TheScreenShowsTheServersWordsAndTheFilesKeepThemOut) {
    const RefusalTraceCase c = GetParam();
    savedPatient("Rana");
    if (QString(c.path) == "Med/Changes") run(SyncService::trySync());  // the push goes through first
    server.inject(c.path, {ClinicFault::Kind::Refuse, refusalTraceText(), true, c.status, {}, -1});

    const SyncService::Outcome outcome = run(SyncService::trySync());
    EXPECT_FALSE(outcome.first);
    const std::exception_ptr failure = [&] {
        try {
            run(ApiClient::postForm(c.path));
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    }();
    ASSERT_EQ(static_cast<bool>(failure), c.status != 0);
    if (failure) Crash::log(failure, QStringLiteral("Refusal.Test"));
    run(SyncTrace::written());
    Crash::waitForWrites();

    EXPECT_TRUE(SyncTrace::lines().join('\n').contains(kRefusalTraceName))
        << SyncTrace::lines().join('\n').toStdString();
    const QString synced = refusalTraceFile(SyncTrace::filePath());
    ASSERT_FALSE(synced.isEmpty());
    EXPECT_FALSE(synced.contains(kRefusalTraceName)) << synced.toStdString();
    EXPECT_FALSE(synced.contains(kRefusalTracePhone)) << synced.toStdString();
    const QString crashed = refusalTraceFile(Crash::filePath());
    if (failure) {
        EXPECT_TRUE(crashed.contains(QStringLiteral("Refusal.Test: HTTP ") + QString::number(c.status)))
            << crashed.toStdString();
    }
    EXPECT_FALSE(crashed.contains(kRefusalTraceName)) << crashed.toStdString();
    EXPECT_FALSE(crashed.contains(kRefusalTracePhone)) << crashed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Replies, RefusalTrace,
                         ::testing::Values(RefusalTraceCase{"PushRefused", "Med/PatientSave", 0},
                                           RefusalTraceCase{"PushRefusedWith500", "Med/PatientSave", 500},
                                           RefusalTraceCase{"PullRefused", "Med/Changes", 0},
                                           RefusalTraceCase{"PullRefusedWith500", "Med/Changes", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncTest, ARefusedEntryKeepsTheServersWordsForThePendingScreen) {
    savedPatient("Rana");
    server.inject("Med/PatientSave", {ClinicFault::Kind::Refuse, refusalTraceText(), true, 0, {}, -1});
    run(SyncService::trySync());
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].lastError, refusalTraceText());
}

}  // namespace
