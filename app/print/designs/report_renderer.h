#pragma once
// Turns a server print design, its merged values and detail rows into one HTML document of
// fixed-size pages: a banded report with headers, detail rows, footers and page numbers.
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "print/designs/print_design.h"
#include "print/docs/print_source.h"

class NUV_APP_EXPORT ReportRenderer {
  public:
    ReportRenderer() = delete;
    static constexpr int maxPages = 500;

    // The HTML document. `arabic` is the caller's direction unless the layout names its own; `title`
    // is the job name. Raises ReportLayoutError for a layout that cannot be read and NetFormatException
    // for an unsupported value format: the caller then shows the built-in document. What the document
    // leaves out (rows past the last page, formulas) is logged and added to `notices` when given.
    static QString render(const PrintDesign& design, const PrintValues& values, const PrintRows& rows,
                          bool arabic, const QString& title, QStringList* notices = nullptr);
    // `render`, or, when the design cannot be rendered (an unreadable layout, an unsupported format), the
    // built-in document with the failure logged under "ReportRenderer.render".
    static QString renderOrBuiltIn(const PrintDesign& design, const PrintValues& values,
                                   const PrintRows& rows, bool arabic, const QString& title,
                                   const QString& builtIn, QStringList* notices = nullptr);
    // The value in the .NET-style format: a number when it reads as one, else a date, else unchanged;
    // no value gives "", an empty value or format the value itself.
    static QString fmt(const std::optional<QString>& value, const std::optional<QString>& format);
};
