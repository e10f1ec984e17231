#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "data/local/file_vault.h"
#include "data/store_fixture.h"
#include "protected_data.h"
#include "support/save_loop.h"

using testing_support::run;

namespace kill_loop_test {

constexpr int kills = 60;
// A program built with the sanitizers starts and writes several times slower: the kills come later.
#if defined(__SANITIZE_ADDRESS__)
constexpr int slowdown = 6;
#else
constexpr int slowdown = 1;
#endif

// What the killed program reported as completed, in order.
struct Completed {
    QStringList patients;
    QMap<QString, QString> attachments;  // attachment id -> its patient's id
};

void readLines(QProcess& p, QByteArray& pending, Completed& done) {
    pending += p.readAllStandardOutput();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromLatin1(pending.left(end));
        pending.remove(0, end + 1);
        if (line.startsWith("patient "))
            done.patients << line.mid(8);
        else if (line.startsWith("attachment ") && !done.patients.isEmpty())
            done.attachments.insert(line.mid(11), done.patients.back());
    }
}

class KillLoopTest : public StoreTest {};

// The program saves a patient, then an attachment, again and again, and is killed with SIGKILL at a
// random moment (while it starts, makes its keys, writes its files or commits) many times over on
// one data folder. Every save it reported as completed must then be whole.
TEST_F(KillLoopTest, EverySaveThatCompletedSurvivesRandomKills) {
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("save_loop");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCALAPPDATA", home.path());
    QRandomGenerator random(20261217);
    Completed done;
    for (int round = 0; round < kills; ++round) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted());
        const int after = int(random.bounded(20, 700)) * slowdown;
        QElapsedTimer t;
        t.start();
        QByteArray pending;
        while (t.elapsed() < after && p.state() == QProcess::Running) {
            p.waitForReadyRead(std::max<qint64>(1, after - t.elapsed()));
            readLines(p, pending, done);
        }
        ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
        p.kill();
        p.waitForFinished();
        readLines(p, pending, done);
    }
    ASSERT_GT(done.patients.size(), kills) << "the program saved too little to prove anything";
    ASSERT_GT(done.attachments.size(), kills / 2);

    // Nothing was set aside: every file opened as it was.
    FileVault::forgetKey();
    run(LocalStore::useOwner(save_loop::scope));
    auto db = run(LocalStore::db());
    EXPECT_FALSE(LocalStore::takeSetAsideFile().has_value());
    const QStringList files = dataFiles();
    EXPECT_TRUE(files.filter(".unreadable-").isEmpty()) << files.join(", ").toStdString();
    EXPECT_TRUE(files.filter(".damaged-").isEmpty()) << files.join(", ").toStdString();
    EXPECT_EQ(QFileInfo(platform::ProtectedData::masterKeyPath()).size(), 32);
    for (const QString& f : files.filter(QRegularExpression("^sec-.*\\.bin$"))) {
        const QString name = f.mid(4, f.size() - 8);
        EXPECT_TRUE(run(Secrets::get(name)).has_value()) << f.toStdString();
    }
    EXPECT_EQ(run(db->rows("PRAGMA quick_check")).value(0).first().toString(), "ok");

    // Every completed save is there, with exactly one outbox entry.
    const auto count = [&db](const QString& sql, const QString& id) { return run(db->scalarInt(sql, {id})); };
    for (const QString& id : done.patients) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(count("SELECT COUNT(*) FROM MedPatient WHERE Id = ?", id), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM PendingOp WHERE Kind = 'patient' AND RecordId = ?", id), 1);
    }
    for (auto it = done.attachments.cbegin(); it != done.attachments.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(run(db->scalarInt("SELECT COUNT(*) FROM MedAttachment WHERE Id = ? AND PatientId = ?",
                                    {it.key(), it.value()})),
                  1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM PendingOp WHERE Kind = 'att' AND RecordId = ?", it.key()), 1);
        EXPECT_EQ(run(FileVault::read(it.key())), std::optional(save_loop::bytesOf(it.value())));
    }

    // Whatever a kill left in the vault is whole or was never given its name.
    const QDir vault(FileVault::dir());
    for (const QString& f : vault.entryList({"*.bin"}, QDir::Files)) {
        EXPECT_TRUE(run(FileVault::read(f.left(f.size() - 4))).has_value()) << f.toStdString();
    }
    FileVault::forgetKey();
}

}  // namespace kill_loop_test
