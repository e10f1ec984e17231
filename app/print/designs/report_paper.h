#pragma once
// The paper of a print design: its measures, whether it is a roll, and the CSS page size rule.
#include <QString>

#include "app_export.h"

struct PrintDesign;

struct NUV_APP_EXPORT ReportPaper {
    double width = 210, height = 297;  // mm, after the orientation
    bool roll = false;
    QString rule;  // the @page size value

    // "A4" when absent; a width and height in mm joined by "x"; the named sizes; anything else A4
    // measures with the rule "auto". Landscape swaps the measures of sheets, never of rolls.
    static ReportPaper of(const PrintDesign& design);
};
