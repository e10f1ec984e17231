#pragma once
// The system print spooler as the roll printer uses it: the installed printers, and one raw job sent
// on a background worker.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "app_export.h"

class NUV_APP_EXPORT WinSpool {
  public:
    // The installed printers, each once: blank names are left out, and of names that differ only in
    // case the first the system gives is kept, as given. Empty when there is none or the spooler
    // cannot be asked; never fails. Runs on the calling thread.
    static QStringList printers();
    // The listing rule of `printers` applied to the names as the system gives them.
    static QStringList listOnce(const QStringList& systemNames);

    // Sends the job bytes, unchanged, as one raw document named "NUV Clinic" to the printer, on a
    // background worker that gets its own copies of both. Completes once the spooler has the whole
    // job. Fails with SpoolError: "missing" when the printer is not listed or cannot be opened;
    // "paper", "offline" or "error" when its state says so, before any job is made; "raw" with the
    // failing step ("StartDoc 0x…", "StartPage …", "Write …") when the spooler refuses the job.
    static QCoro::Task<> sendRaw(QString printer, QByteArray bytes);
};
