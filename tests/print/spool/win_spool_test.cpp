// The roll printer's send through the real CUPS scheduler: each test makes its own raw queue whose
// device is a socket on loopback, so the ESC/POS bytes are checked as the printer would get them.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <memory>

#include "loopback_printer.h"
#include "print/spool/esc_pos_job.h"
#include "print/spool/spool_error.h"
#include "print/spool/win_spool.h"
#include "receipt_picture.h"
#include "support/async.h"

namespace {

using testing_support::run;

bool cupsSchedulerAnswers() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
}

// Runs a CUPS administration command; its output goes into the failure message.
void cupsAdmin(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(30000)) << program.toStdString() << " did not finish";
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                                     << process.readAll().toStdString();
}

int cupsJobCount(const QString& queue) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
}

class WinSpoolCups : public testing::Test {
  protected:
    void SetUp() override {
        if (!cupsSchedulerAnswers())
            GTEST_SKIP() << "no CUPS scheduler answers at " << cupsServer()
                         << ": start cupsd (scripts/test.sh does) to run the spooler tests";
        printer_ = std::make_unique<LoopbackPrinter>();
        static int made = 0;
        queue_ = QStringLiteral("nuv_roll_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        // A failed job must not stop the queue for the tests after it.
        ASSERT_NO_FATAL_FAILURE(cupsAdmin(QStringLiteral("lpadmin"),
                                          {"-p", queue_, "-E", "-v",
                                           QStringLiteral("socket://127.0.0.1:%1").arg(printer_->port()), "-o",
                                           "printer-error-policy=abort-job"}));
        made_ = true;
    }

    void TearDown() override {
        if (made_) cupsAdmin(QStringLiteral("lpadmin"), {"-x", queue_});
    }

    std::unique_ptr<LoopbackPrinter> printer_;
    QString queue_;
    bool made_ = false;
};

SpoolError sendFailure(const QString& printer, const QByteArray& job) {
    try {
        run(WinSpool::sendRaw(printer, job));
    } catch (const SpoolError& error) {
        return error;
    }
    ADD_FAILURE() << "the send to " << printer.toStdString() << " did not fail";
    return SpoolError({}, {});
}

class WinSpoolReceipt : public WinSpoolCups, public testing::WithParamInterface<int> {};

TEST_P(WinSpoolReceipt, Delivers58mmReceiptWholeAsOneRawJob) {
    const QImage image = receipt_picture::receipt(384, 420);
    const QByteArray job =
        EscPosJob::build(receipt_picture::rgbaOf(image), image.width(), image.height(), 2, true, 4, GetParam());
    ASSERT_EQ(job, receipt_picture::job(image, 2, true, 4, GetParam()));

    run(WinSpool::sendRaw(queue_, job));

    const std::optional<QByteArray> arrived = printer_->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(arrived) << "no job reached the loopback printer";
    EXPECT_EQ(arrived->size(), job.size());
    EXPECT_EQ(*arrived, job);
}

INSTANTIATE_TEST_SUITE_P(Modes, WinSpoolReceipt, testing::Values(0, 1));

TEST_F(WinSpoolCups, ListsTheInstalledQueueOnce) {
    const QStringList printers = WinSpool::printers();
    EXPECT_EQ(printers.count(queue_), 1);
    for (const QString& name : printers) EXPECT_FALSE(name.trimmed().isEmpty());
    QStringList folded;
    for (const QString& name : printers) folded << name.toCaseFolded();
    folded.removeDuplicates();
    EXPECT_EQ(folded.size(), printers.size());
}

TEST_F(WinSpoolCups, SendsToANameThatDiffersOnlyInCase) {
    const QByteArray job = QByteArray("\x1B\x40", 2) + QByteArray("case", 4);
    run(WinSpool::sendRaw(queue_.toUpper(), job));
    const std::optional<QByteArray> arrived = printer_->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(arrived);
    EXPECT_EQ(*arrived, job);
}

TEST_F(WinSpoolCups, PausedQueueFailsOfflineBeforeAnyJobIsMade) {
    ASSERT_NO_FATAL_FAILURE(cupsAdmin(QStringLiteral("cupsdisable"), {queue_}));
    const SpoolError error = sendFailure(queue_, QByteArray("\x1B\x40", 2));
    EXPECT_EQ(error.kind(), "offline");
    EXPECT_EQ(error.printer(), queue_);
    EXPECT_EQ(error.detail(), "");
    EXPECT_EQ(cupsJobCount(queue_), 0);
    EXPECT_FALSE(printer_->anyConnection());
}

TEST_F(WinSpoolCups, QueueRefusingJobsFailsOfflineBeforeAnyJobIsMade) {
    ASSERT_NO_FATAL_FAILURE(cupsAdmin(QStringLiteral("cupsreject"), {queue_}));
    const SpoolError error = sendFailure(queue_, QByteArray("\x1B\x40", 2));
    EXPECT_EQ(error.kind(), "offline");
    EXPECT_EQ(cupsJobCount(queue_), 0);
}

TEST_F(WinSpoolCups, PrinterThatIsNotInstalledFailsMissing) {
    const QString absent = queue_ + QStringLiteral("_gone");
    const SpoolError error = sendFailure(absent, QByteArray("\x1B\x40", 2));
    EXPECT_EQ(error.kind(), "missing");
    EXPECT_EQ(error.printer(), absent);
    EXPECT_EQ(error.detail(), "");
    EXPECT_STREQ(error.what(), ("SpoolError(missing, " + absent.toStdString() + ", )").c_str());
    EXPECT_FALSE(WinSpool::printers().contains(absent, Qt::CaseInsensitive));
}

}  // namespace
