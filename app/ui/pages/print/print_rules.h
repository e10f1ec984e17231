#pragma once
// The print screen's rules that need no screen: job and file names, the order of the designs, the entry
// a stored choice picks, the text step for server designs and when a new width asks for a new preview.
#include <QDateTime>
#include <QList>
#include <QString>

#include "app_export.h"
#include "print/designs/print_design.h"

namespace print_rules {

// "NUV-Clinic-": the product name with its blanks as "-", then "-".
NUV_APP_EXPORT QString jobBase();
// The saved PDF's file name: the job name with every character but A–Z, a–z, 0–9, ".", "_" and "-" as
// "_" ("NUVClinic" for an empty name); "-" and the tag (the patient or the bill number) made fit for
// a file name (new_file::namePart), when there is one; "-", the time as YYYYMMDD-HHMMSS and ".pdf".
// Two patients' documents of one day never share a name.
NUV_APP_EXPORT QString pdfFileName(const QString& jobName, const QString& tag, const QDateTime& at);
// The designs with those marked default first, each group in the server's order.
NUV_APP_EXPORT QList<PrintDesign> defaultsFirst(const QList<PrintDesign>& designs);
// The entry a stored choice selects: -1 the built-in layout (the index after the designs), a known
// record id its design, any other the first entry.
NUV_APP_EXPORT int entryFor(const QList<PrintDesign>& designs, long long stored);
// The stored choice of an entry: its design's record id, or -1 for the built-in layout.
NUV_APP_EXPORT long long storedFor(const QList<PrintDesign>& designs, int index);
// A server design made to fit the preview: the viewport rule and the engine's print style before the
// first "</head>" (any letter case); a text without one unchanged.
NUV_APP_EXPORT QString fitToScreen(const QString& html);
// Whether the area's width moved far enough from the one the preview was taken for (more than 1 px).
NUV_APP_EXPORT bool wantsNewPreview(double laidOut, double width);
// The preference key of a design kind: "print." + kind.
NUV_APP_EXPORT QString prefKey(const QString& kind);

}  // namespace print_rules
