/*
 * Makes and removes a CUPS queue by running lpadmin as a child process, with a loopback printer's
 * port as the queue's device. The printer must be listening before lpadmin is given its port, so
 * it is built first. The destructor body deletes the queue while the printer member still exists.
 */
#include "cups_test_queue.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QProcess>
#include <stdexcept>

#include "support/private_cups.h"

bool CupsTestQueue::schedulerReady() {
    return testing_support::PrivateCups::ensure();
}

std::string CupsTestQueue::failure() {
    return "no CUPS scheduler of the tests' own: " + testing_support::PrivateCups::why();
}

void CupsTestQueue::admin(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False after 30 seconds and also when the program could not be started, so both end in the
    // throw below.
    const bool finished = process.waitForFinished(30000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            (program + u' ' + arguments.join(u' ') + QStringLiteral(": ")).toStdString() +
            process.readAll().toStdString());
}

CupsTestQueue::CupsTestQueue() : printer_(std::make_unique<LoopbackPrinter>()) {
    if (!schedulerReady()) throw std::runtime_error(failure());
    // Counting within the process keeps names apart: process 4711 makes nuv_roll_4711_1, then
    // nuv_roll_4711_2.
    static int made = 0;
    name_ = QStringLiteral("nuv_roll_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    admin(QStringLiteral("lpadmin"),
          {"-p", name_, "-E", "-v", QStringLiteral("socket://127.0.0.1:%1").arg(printer_->port()), "-o",
           "printer-error-policy=abort-job"});
}

CupsTestQueue::~CupsTestQueue() {
    // An exception leaving a destructor would end the whole test program.
    try {
        admin(QStringLiteral("lpadmin"), {"-x", name_});
    } catch (...) {
    }
}

int CupsTestQueue::jobCount() const {
    cups_job_t* jobs = nullptr;
    // The 0 asks for every user's jobs, not only the caller's.
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name_.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
}
