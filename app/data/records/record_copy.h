#pragma once
// RecordCopy: what a screen knows of the copy of one record it shows, to tell a newer stored copy
// from the same one stamped again.
#include <QDateTime>
#include <QVariantMap>

#include "app_export.h"

class MedPatient;
class MedVisit;

struct NUV_APP_EXPORT RecordCopy {
    // How a stored copy stands against the copy a screen loaded.
    enum class Against {
        Same,       // the very copy: content, stamp, version and update time agree
        Restamped,  // stamped again with nothing a user sees changed (an acceptance, a pull of it back)
        Newer,      // something a user sees differs, whatever the stamps say
    };

    long long stamp = 0;
    long long version = 0;
    QDateTime updated;
    // The record's columns without its bookkeeping (stamp, version, update time, dirty mark).
    QVariantMap content;

    static RecordCopy of(const MedPatient& p);
    static RecordCopy of(const MedVisit& v);

    // `stored` against this copy.
    Against against(const RecordCopy& stored) const;
};
