#pragma once
// The failure of a roll-printer send: what went wrong, on which printer, and the spooler's own detail.
#include <QString>
#include <stdexcept>

#include "app_export.h"

class NUV_APP_EXPORT SpoolError : public std::runtime_error {
  public:
    // kind: "missing", "paper", "offline", "error" or "raw"; detail is empty for all but "raw", where
    // it names the failing step and the spooler's code. what() is the form the logs carry:
    // "SpoolError(kind, printer, detail)".
    SpoolError(QString kind, QString printer, QString detail = {});

    const QString& kind() const { return kind_; }
    const QString& printer() const { return printer_; }
    const QString& detail() const { return detail_; }

  private:
    QString kind_;
    QString printer_;
    QString detail_;
};
