/*
 * Checks when a finished read of the debtors reaches the callback given to DueLoad and when it is
 * dropped. The overlap tests start a transaction that keeps the database busy, queue reads behind
 * it, start another read or delete the page, and only then run the tasks to their end. The
 * callbacks write into `applied`, so an empty list means that no result got through.
 */
#include "ui/pages/dues/due_load.h"

#include <gtest/gtest.h>
#include <QCoroTimer>

#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "ui/pages/dues/due_rows.h"

using testing_support::run;

namespace {

class DueLoadTest : public MedStoreTest {
  protected:
    void owes(const QString& patient, double price) {
        due_rows::owes(*db, slug, patient, "P " + patient, 0, price);
    }
    // Holds the database's gate for a moment, so that reads started meanwhile wait behind it and
    // finish in the order they were started, after the test has moved on.
    QCoro::Task<> holdingTheGate() {
        // The pause is awaited inside the transaction, so the gate stays taken for about 100 ms. A
        // pause outside it would let the waiting reads go ahead.
        return db->transaction([](ClinicTx& tx) -> QCoro::Task<> {
            QCoro::Task<qint64> first = tx.scalarInt("SELECT 1");
            co_await first;
            QCoro::Task<> pausing = QCoro::sleepFor(std::chrono::milliseconds(100));
            co_await pausing;
        });
    }
    QList<int> applied;
};

}  // namespace

TEST_F(DueLoadTest, OnlyTheLastStartedReadIsApplied) {
    owes("p1", 100);
    QWidget page;
    DueLoad load(&page, [this](QList<MedDebtor> rows) { applied << static_cast<int>(rows.size()); });
    QCoro::Task<> holding = holdingTheGate();
    QCoro::Task<> first = load.load();
    QCoro::Task<> second = load.load();
    // By now the second read has replaced the first. Only the second adds its row count, so
    // `applied` is {1} for the one debtor p1 and not {1, 1}.
    run(std::move(holding));
    run(std::move(first));
    run(std::move(second));
    EXPECT_EQ(applied, QList<int>({1}));
    EXPECT_EQ(load.generation(), 2);
}

TEST_F(DueLoadTest, TheEndOfAnExplicitSyncReadsAgainOnce) {
    QWidget page;
    DueLoad load(&page, [this](QList<MedDebtor> rows) { applied << static_cast<int>(rows.size()); });
    struct Step {
        bool syncing;
        bool reads;
    };
    // A pending-count notice outside a sync, a cycle's start, its end, and a notice after it.
    const Step steps[] = {{false, false}, {true, false}, {true, false}, {false, true}, {false, false}};
    int i = 0;
    // Only the fourth step, where syncing goes from true to false, asks for a read.
    for (const Step& s : steps) EXPECT_EQ(load.onSync(s.syncing), s.reads) << i++;
}

TEST_F(DueLoadTest, AReadEndingAfterThePageClosedIsDropped) {
    owes("p1", 50);
    auto* page = new QWidget;
    DueLoad* load =
        new DueLoad(page, [this](QList<MedDebtor> rows) { applied << static_cast<int>(rows.size()); });
    QCoro::Task<> holding = holdingTheGate();
    QCoro::Task<> reading = load->load();
    // Page and loader both go while the read still waits, so the task must finish without either.
    delete page;
    delete load;
    run(std::move(holding));
    run(std::move(reading));
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(DueLoadTest, AFailedReadIsRaisedWhileThePageIsShownAndDroppedOnceItClosed) {
    run(db->exec("DROP TABLE MedVisit"));
    QWidget page;
    DueLoad load(&page, [this](QList<MedDebtor> rows) { applied << static_cast<int>(rows.size()); });
    EXPECT_ANY_THROW(run(load.load()));

    auto* gone = new QWidget;
    // A -1 in `applied` would show that the callback ran.
    DueLoad closing(gone, [this](QList<MedDebtor>) { applied << -1; });
    QCoro::Task<> holding = holdingTheGate();
    QCoro::Task<> reading = closing.load();
    delete gone;
    run(std::move(holding));
    EXPECT_NO_THROW(run(std::move(reading)));
    EXPECT_TRUE(applied.isEmpty());
}
