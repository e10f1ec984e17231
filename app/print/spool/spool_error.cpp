/*
 * Builds the exception's what() text from the same three fields the object keeps.
 */
#include "print/spool/spool_error.h"

namespace {
std::string spoolErrorText(const QString& kind, const QString& printer, const QString& detail) {
    return QStringLiteral("SpoolError(%1, %2, %3)").arg(kind, printer, detail).toStdString();
}
}  // namespace

// The base is initialised before the members, so the text is made before the strings are moved
// from.
SpoolError::SpoolError(QString kind, QString printer, QString detail)
    : std::runtime_error(spoolErrorText(kind, printer, detail)),
      kind_(std::move(kind)),
      printer_(std::move(printer)),
      detail_(std::move(detail)) {}
