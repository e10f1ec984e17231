#include "cups_queue.h"

#include <cups/cups.h>

namespace platform {

namespace {

// printer-state-reasons comes as one comma-separated option value.
QStringList cupsReasonList(const char* value) {
    QStringList out;
    if (!value) return out;
    const QStringList parts = QString::fromUtf8(value).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString reason = part.trimmed();
        if (!reason.isEmpty() && reason != QLatin1String("none")) out << reason;
    }
    return out;
}

bool ippSucceeded(ipp_status_t status) {
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

}  // namespace

QStringList CupsQueue::names() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        // An instance is a set of saved options on a queue, not another printer.
        if (dests[i].instance || !dests[i].name) continue;
        out << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(count, dests);
    return out;
}

std::unique_ptr<CupsQueue> CupsQueue::open(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, utf8.constData(), nullptr);
    if (!dest) return nullptr;
    return std::unique_ptr<CupsQueue>(new CupsQueue(dest));
}

CupsQueue::CupsQueue(cups_dest_s* dest) : dest_(dest) {}

CupsQueue::~CupsQueue() {
    cupsFreeDests(1, dest_);
}

CupsQueue::State CupsQueue::state() const {
    State out;
    const char* printerState = cupsGetOption("printer-state", dest_->num_options, dest_->options);
    const char* reasons = cupsGetOption("printer-state-reasons", dest_->num_options, dest_->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest_->num_options, dest_->options);
    out.known = printerState || reasons || accepting;
    if (printerState) {
        bool ok = false;
        const int value = QByteArray(printerState).toInt(&ok);
        if (ok) out.printerState = value;
    }
    out.reasons = cupsReasonList(reasons);
    if (accepting) out.acceptingJobs = qstrcmp(accepting, "false") != 0;
    return out;
}

CupsQueue::Sent CupsQueue::sendRaw(const QString& title, const QByteArray& bytes) {
    const QByteArray name = title.toUtf8();
    http_t* http = CUPS_HTTP_DEFAULT;
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest_);
    // A queue that lists its formats and leaves raw data out still takes the bytes as a stream to
    // type itself, the way a Windows driver takes a pass-through job when it refuses "RAW".
    const char* format = CUPS_FORMAT_RAW;
    if (info && !cupsCheckDestSupported(http, dest_, info, "document-format", CUPS_FORMAT_RAW) &&
        cupsCheckDestSupported(http, dest_, info, "document-format", CUPS_FORMAT_AUTO))
        format = CUPS_FORMAT_AUTO;

    Sent out;
    int jobId = 0;
    if (!ippSucceeded(cupsCreateDestJob(http, dest_, info, &jobId, name.constData(), 0, nullptr)) ||
        jobId <= 0) {
        out = {Sent::Step::StartDoc, static_cast<int>(cupsLastError())};
    } else {
        const http_status_t started =
            cupsStartDestDocument(http, dest_, info, jobId, name.constData(), format, 0, nullptr, 1);
        if (started != HTTP_STATUS_CONTINUE) {
            out = {Sent::Step::StartPage, static_cast<int>(started)};
        } else {
            const http_status_t written = cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size()));
            // The document is closed whether or not the write went through, so the connection is left
            // ready for the next request.
            const ipp_status_t finished = cupsFinishDestDocument(http, dest_, info);
            if (written != HTTP_STATUS_CONTINUE)
                out = {Sent::Step::Write, static_cast<int>(written)};
            else if (!ippSucceeded(finished))
                out = {Sent::Step::Write, static_cast<int>(finished)};
        }
        if (!out.ok()) cupsCancelDestJob(http, dest_, jobId);
    }
    if (info) cupsFreeDestInfo(info);
    return out;
}

}  // namespace platform
