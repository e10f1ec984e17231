// The roll printer's send through a real CUPS scheduler (the tests' own): each test makes its own raw queue
// whose device is a socket on loopback, so the ESC/POS bytes are checked as the printer would get them.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "cups_test_queue.h"
#include "print/spool/esc_pos_job.h"
#include "print/spool/spool_error.h"
#include "print/spool/win_spool.h"
#include "receipt_picture.h"
#include "support/async.h"

namespace {

using testing_support::run;

// Gives each test a queue and a loopback printer of its own, so job counts and connections start
// at zero. The queue is removed with the fixture, also after a failed test.
class WinSpoolCups : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so tests may use queue_ without a
        // null check.
        ASSERT_NO_THROW(queue_ = std::make_unique<CupsTestQueue>());
        name_ = queue_->name();
    }
    LoopbackPrinter& printer() { return queue_->printer(); }
    // ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
    // the test as well.
    void admin(const char* program, QStringList arguments) {
        ASSERT_NO_THROW(CupsTestQueue::admin(QString::fromLatin1(program), arguments));
    }

    std::unique_ptr<CupsTestQueue> queue_;
    QString name_;
};

// Returns the error so that a test can check its parts. An exception of another type passes
// through and fails the test.
SpoolError sendFailure(const QString& printer, const QByteArray& job) {
    try {
        run(WinSpool::sendRaw(printer, job));
    } catch (const SpoolError& error) {
        return error;
    }
    ADD_FAILURE() << "the send to " << printer.toStdString() << " did not fail";
    // Reached only after the failure is recorded; the empty error lets the caller's checks run on.
    return SpoolError({}, {});
}

// The base is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test.
class WinSpoolReceipt : public WinSpoolCups, public testing::WithParamInterface<int> {};

TEST_P(WinSpoolReceipt, Delivers58mmReceiptWholeAsOneRawJob) {
    const QImage image = receipt_picture::receipt(384, 420);
    const QByteArray job = EscPosJob::build(receipt_picture::rgbaOf(image), image.width(), image.height(), 2,
                                            true, 4, GetParam());
    // Checked before sending, so a difference after arrival comes from the spooling and not from
    // the builder.
    ASSERT_EQ(job, receipt_picture::job(image, 2, true, 4, GetParam()));

    run(WinSpool::sendRaw(name_, job));

    // Both copies are inside the one job, so a single connection must bring them all. The wait is
    // long because the scheduler delivers in its own time.
    const std::optional<QByteArray> arrived = printer().nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(arrived) << "no job reached the loopback printer";
    EXPECT_EQ(arrived->size(), job.size());
    EXPECT_EQ(*arrived, job);
}

INSTANTIATE_TEST_SUITE_P(Modes, WinSpoolReceipt, testing::Values(0, 1));

TEST_F(WinSpoolCups, ListsTheInstalledQueueOnce) {
    const QStringList printers = WinSpool::printers();
    EXPECT_EQ(printers.count(name_), 1);
    for (const QString& name : printers) EXPECT_FALSE(name.trimmed().isEmpty());
    // If two names differed only in case, folding would make them equal and the list would shrink.
    QStringList folded;
    for (const QString& name : printers) folded << name.toCaseFolded();
    folded.removeDuplicates();
    EXPECT_EQ(folded.size(), printers.size());
}

TEST_F(WinSpoolCups, SendsToANameThatDiffersOnlyInCase) {
    const QByteArray job = QByteArray("\x1B\x40", 2) + QByteArray("case", 4);
    run(WinSpool::sendRaw(name_.toUpper(), job));
    const std::optional<QByteArray> arrived = printer().nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(arrived);
    EXPECT_EQ(*arrived, job);
}

TEST_F(WinSpoolCups, PausedQueueFailsOfflineBeforeAnyJobIsMade) {
    // cupsdisable stops the printer but the queue would still take jobs, so a count of 0 shows
    // that the send itself held back.
    ASSERT_NO_FATAL_FAILURE(admin("cupsdisable", {name_}));
    const SpoolError error = sendFailure(name_, QByteArray("\x1B\x40", 2));
    EXPECT_EQ(error.kind(), "offline");
    EXPECT_EQ(error.printer(), name_);
    EXPECT_EQ(error.detail(), "");
    EXPECT_EQ(queue_->jobCount(), 0);
    EXPECT_FALSE(printer().anyConnection());
}

TEST_F(WinSpoolCups, QueueRefusingJobsFailsOfflineBeforeAnyJobIsMade) {
    // The opposite of the paused case: the printer is not stopped, only the accepting flag is off,
    // and the kind is the same.
    ASSERT_NO_FATAL_FAILURE(admin("cupsreject", {name_}));
    const SpoolError error = sendFailure(name_, QByteArray("\x1B\x40", 2));
    EXPECT_EQ(error.kind(), "offline");
    EXPECT_EQ(queue_->jobCount(), 0);
}

TEST_F(WinSpoolCups, JobTheSchedulerRefusesFailsRawWithTheStartDocStatus) {
    // Nobody but the user "nobody" may print on the queue: its state is fine, but no job is made.
    ASSERT_NO_FATAL_FAILURE(admin("lpadmin", {"-p", name_, "-u", "allow:nobody"}));
    const SpoolError error = sendFailure(name_, QByteArray("\x1B\x40", 2));
    EXPECT_EQ(error.kind(), "raw");
    EXPECT_EQ(error.printer(), name_);
    // The status must be lower-case hex with no leading zero, so "StartDoc 0x0", a failure without
    // a code, does not match.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^StartDoc 0x[1-9a-f][0-9a-f]*$")).match(error.detail()).hasMatch())
        << error.detail().toStdString();
    EXPECT_EQ(queue_->jobCount(), 0);
    EXPECT_FALSE(printer().anyConnection());
}

TEST_F(WinSpoolCups, PrinterThatIsNotInstalledFailsMissing) {
    // The installed queue's name is a prefix of this one, so a lookup that matched only the
    // beginning would wrongly find it.
    const QString absent = name_ + QStringLiteral("_gone");
    const SpoolError error = sendFailure(absent, QByteArray("\x1B\x40", 2));
    EXPECT_EQ(error.kind(), "missing");
    EXPECT_EQ(error.printer(), absent);
    EXPECT_EQ(error.detail(), "");
    // The text lists kind, printer and detail; an empty detail still leaves its comma and space.
    EXPECT_STREQ(error.what(), ("SpoolError(missing, " + absent.toStdString() + ", )").c_str());
    EXPECT_FALSE(WinSpool::printers().contains(absent, Qt::CaseInsensitive));
}

}  // namespace
