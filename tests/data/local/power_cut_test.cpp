#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>
#include <functional>

#include "data/db/sqlite_conn.h"
#include "data/med_store_fixture.h"
#include "support/power_cut_vfs.h"

using testing_support::PowerCutVfs;
using testing_support::run;

namespace power_cut_test {

constexpr int cuts = 40;
// Pages merged from the server hold patients of these ids, each page some of them.
constexpr int serverPatients = 30;

// What the loop was told had happened, kept across the cuts.
struct Told {
    QSet<QString> saved;            // patients whose save completed
    QSet<QString> sent;             // of those, the ones whose outbox entry was accepted or dropped
    QMap<QString, QString> merged;  // server patient -> its name in the last page merged
};

// What the operation under way when the power went may or may not have done.
struct Unsure {
    QString save;                 // a patient being saved
    QString sending;              // a patient whose entry was being accepted or dropped
    QMap<QString, QString> page;  // a page being merged
};

// Runs the loop at the engine's `synchronous` setting given by NUV_POWER_CUT_SYNCHRONOUS, when set
// (NORMAL shows what the loop catches); at the clinic database's own setting otherwise.
class PowerCutTest : public MedStoreTest {
  protected:
    void SetUp() override {
        PowerCutVfs::install();
        SqliteConn::_useVfs(PowerCutVfs::name);
        MedStoreTest::SetUp();
        useSetting();
    }
    void TearDown() override {
        PowerCutVfs::cutAt(0, PowerCutVfs::Keep::Nothing, 0);
        PowerCutVfs::powerOn();
        MedStoreTest::TearDown();
        SqliteConn::_useVfs(nullptr);
    }

    void useSetting() {
        const QByteArray setting = qgetenv("NUV_POWER_CUT_SYNCHRONOUS");
        if (!setting.isEmpty()) run(db->exec("PRAGMA synchronous = " + QString::fromLatin1(setting)));
    }

    // The machine starts again: nothing of this process's memory survives, the database reopens.
    void restart() {
        db.reset();
        try {
            run(LocalStore::close());
        } catch (const std::exception&) {
            // A connection that lost its disk may fail to close; its files are dead either way.
        }
        med_store::clearMemory();
        PowerCutVfs::powerOn();
        db = run(LocalStore::db());
        useSetting();
    }

    qint64 count(const QString& sql, const QVariantList& args = {}) { return run(db->scalarInt(sql, args)); }
    qint64 entries(const QString& patientId) {
        return count("SELECT COUNT(*) FROM PendingOp WHERE Kind = 'patient' AND RecordId = ?", {patientId});
    }
    QString nameOf(const QString& id) {
        return value("SELECT Name FROM MedPatient WHERE Id = ?", {id}).toString();
    }

    // Settles what the interrupted operation did: all of it or nothing, never a part.
    void settle(const Unsure& unsure, Told& told) {
        if (!unsure.save.isEmpty() &&
            count("SELECT COUNT(*) FROM MedPatient WHERE Id = ?", {unsure.save}) == 1) {
            EXPECT_EQ(entries(unsure.save), 1) << "a save kept its row without its outbox entry";
            told.saved.insert(unsure.save);
        }
        if (!unsure.sending.isEmpty() && entries(unsure.sending) == 0) told.sent.insert(unsure.sending);
        if (!unsure.page.isEmpty()) {
            int whole = 0;
            for (auto it = unsure.page.cbegin(); it != unsure.page.cend(); ++it)
                if (nameOf(it.key()) == it.value()) ++whole;
            EXPECT_TRUE(whole == 0 || whole == unsure.page.size()) << "a page was merged in part";
            if (whole == unsure.page.size()) told.merged.insert(unsure.page);
        }
    }

    // Every save told as done is there, with its outbox entry unless that was sent; every merged page
    // too; nothing is doubled and the file is sound.
    void check(const Told& told) {
        EXPECT_FALSE(LocalStore::takeSetAsideFile().has_value());
        EXPECT_EQ(run(db->rows("PRAGMA quick_check")).value(0).first().toString(), "ok");
        QStringList lost;
        for (const QString& id : told.saved) {
            if (count("SELECT COUNT(*) FROM MedPatient WHERE Id = ?", {id}) != 1) {
                lost << id;
                continue;
            }
            EXPECT_EQ(entries(id), told.sent.contains(id) ? 0 : 1) << id.toStdString();
        }
        EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << told.saved.size()
                                    << " saves lost: " << lost.join(", ").toStdString();
        for (auto it = told.merged.cbegin(); it != told.merged.cend(); ++it)
            EXPECT_EQ(nameOf(it.key()).toStdString(), it.value().toStdString());
        EXPECT_EQ(count("SELECT COUNT(*) FROM MedPatient"), told.saved.size() + told.merged.size());
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT 1 FROM PendingOp GROUP BY Kind, RecordId "
                        "HAVING COUNT(*) > 1)"),
                  0);
    }
};

// Saves, acceptances, outbox deletions and merged pages run in a random mix until the power goes at
// a random write or sync of theirs; a cut drops what was not synced, or keeps a random part of it.
// After each restart every save and page the loop was told had completed is there.
TEST_F(PowerCutTest, EverySaveThatCompletedSurvivesRandomPowerCuts) {
    QRandomGenerator random(20261217);
    Told told;
    int n = 0;
    for (int round = 0; round < cuts; ++round) {
        SCOPED_TRACE(round);
        const auto keep = round % 2 ? PowerCutVfs::Keep::RandomSectors : PowerCutVfs::Keep::Nothing;
        PowerCutVfs::cutAt(int(random.bounded(1, 300)), keep, random.generate());
        Unsure unsure;
        while (!PowerCutVfs::isOff()) {
            const QList<PendingOp> waiting = run(LocalStore::pending(scope));
            const int pick = int(random.bounded(10));
            ++n;
            try {
                if (pick < 5 || waiting.isEmpty()) {
                    MedPatient p;
                    p.Name = QStringLiteral("Walk-in %1").arg(n);
                    p.Phone = QStringLiteral("0944%1").arg(n, 6, 10, QLatin1Char('0'));
                    p.Id = MedStore::newId();
                    unsure.save = p.Id;
                    run(MedStore::save(p));
                    told.saved.insert(p.Id);
                } else if (pick < 8) {
                    const PendingOp op = waiting.at(int(random.bounded(int(waiting.size()))));
                    unsure.sending = op.recordId;
                    if (pick < 7)
                        run(MedStore::markSynced(op, 1000 + n, 0, n, op.id));
                    else
                        run(MedStore::dropPending(op));
                    told.sent.insert(op.recordId);
                } else {
                    QList<OJson> rows;
                    for (int i = int(random.bounded(serverPatients)); i < serverPatients; i += 3) {
                        const QString id = QStringLiteral("s-%1").arg(i);
                        const QString name = QStringLiteral("Server %1 page %2").arg(i).arg(n);
                        rows.append(OJson{{"Id", id.toStdString()},
                                          {"Name", name.toStdString()},
                                          {"Idents", OJson::array()}});
                        unsure.page.insert(id, name);
                    }
                    run(MedStore::applyServer(slug, rows));
                    told.merged.insert(unsure.page);
                }
                unsure = {};
            } catch (const std::exception& e) {
                ASSERT_TRUE(PowerCutVfs::isOff()) << "failed with the power on: " << e.what();
            }
        }
        restart();
        settle(unsure, told);
        check(told);
        if (HasFailure()) return;
    }
    // Enough of each kind happened to prove anything.
    EXPECT_GT(told.saved.size(), cuts);
    EXPECT_GT(told.sent.size(), cuts / 4);
    EXPECT_GT(told.merged.size(), serverPatients / 2);
}

}  // namespace power_cut_test
