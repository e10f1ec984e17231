/*
 * Lists the installed printers and sends raw jobs to them from a worker. A send checks the
 * listing, opens the queue and reads its state before it writes, and each obstacle becomes a
 * SpoolError that ends the sequence and comes out of the awaited task.
 */
#include "print/spool/win_spool.h"

#include "core/async/on_worker.h"
#include "cups_queue.h"
#include "print/spool/spool_error.h"
#include "print/spool/spool_status.h"

namespace {

using platform::CupsQueue;

void spoolCheckStatus(const CupsQueue& queue, const QString& printer) {
    const QString kind = spool_status::kindOf(queue.state());
    if (!kind.isEmpty()) throw SpoolError(kind, printer);
}

// The StartDoc code is written in hexadecimal and the others in decimal: 1035 gives "StartDoc
// 0x40b" but "Write 1035".
QString spoolFailureDetail(const CupsQueue::Sent& sent) {
    switch (sent.failedAt) {
        case CupsQueue::Sent::Step::StartDoc:
            return QStringLiteral("StartDoc 0x") + QString::number(uint(sent.code), 16);
        case CupsQueue::Sent::Step::StartPage:
            return QStringLiteral("StartPage ") + QString::number(sent.code);
        case CupsQueue::Sent::Step::Write:
            return QStringLiteral("Write ") + QString::number(sent.code);
        case CupsQueue::Sent::Step::Done:
            break;
    }
    return {};
}

// The send itself, on the worker: the printer must be listed and open, its state must allow the job,
// then the whole job goes in one write. The queue closes itself when it goes out of scope.
void spoolSend(const QString& printer, const QByteArray& bytes) {
    if (!WinSpool::printers().contains(printer, Qt::CaseInsensitive))
        throw SpoolError(QStringLiteral("missing"), printer);
    const std::unique_ptr<CupsQueue> queue = CupsQueue::open(printer);
    // A listed printer may still fail to open, for instance when it was removed in between; the
    // user gets the same kind.
    if (!queue) throw SpoolError(QStringLiteral("missing"), printer);
    spoolCheckStatus(*queue, printer);
    const CupsQueue::Sent sent = queue->sendRaw(QStringLiteral("NUV Clinic"), bytes);
    if (!sent.ok()) throw SpoolError(QStringLiteral("raw"), printer, spoolFailureDetail(sent));
}

}  // namespace

QStringList WinSpool::printers() {
    return listOnce(CupsQueue::names());
}

// "Roll", "ROLL" and " " give just "Roll". The trim serves only the blank test, so spaces around a
// kept name stay.
QStringList WinSpool::listOnce(const QStringList& systemNames) {
    QStringList out;
    for (const QString& name : systemNames) {
        if (name.trimmed().isEmpty() || out.contains(name, Qt::CaseInsensitive)) continue;
        out << name;
    }
    return out;
}

QCoro::Task<> WinSpool::sendRaw(QString printer, QByteArray bytes) {
    // Captured by value, so the worker does not depend on this coroutine's own strings.
    QCoro::Task<> sending = onWorker([printer, bytes] { spoolSend(printer, bytes); });
    co_await sending;
}
