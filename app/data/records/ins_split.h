#pragma once
// Divides the charge lines of one bill between an insurance company and the patient, in integer
// cents and parts per million, so that every workstation gets the same result.
#include <QList>
#include <cstdint>
#include <optional>

#include "app_export.h"
#include "data/records/insurance.h"

struct NUV_APP_EXPORT SplitIn {
    long long srvId = 0;  // catalogue service id; 0 or less for a free line
    double qty = 0;
    double price = 0;
    double discount = 0;  // of the whole line, currency units
    int taxClass = 0;     // 0 standard, 1 zero-rated, 2 exempt
};

struct NUV_APP_EXPORT SplitLine {
    int state = 0;  // 0 no company, 1 covered, 2 excluded by the company's rule
    bool needsApproval = false;
};

struct NUV_APP_EXPORT SplitOut {
    QList<SplitLine> lines;
    double gross = 0;
    double insurer = 0;
    double patient = 0;
    bool anyApproval = false;
};

class NUV_APP_EXPORT InsSplit {
  public:
    static SplitOut split(const QList<SplitIn>& lines, const InsCompany* company, const InsCover* cover,
                          double taxRate, bool pricesIncludeTax);
    // a * b / c rounded to the nearest integer, halves away from zero; 0 when c is 0; exact for any
    // operands, saturating at the 64-bit range.
    static int64_t mulDiv(int64_t a, int64_t b, int64_t c);
    static int64_t cents(double x);  // x * 100, rounded half away from zero
    static int64_t ppm(double x);    // x * 10,000, rounded half away from zero
};
