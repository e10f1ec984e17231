#include "ui/pages/patient/patient_dues.h"

#include <cmath>

#include "core/text/format.h"

namespace patient_dues {

bool owes(const MedAppt& ticket) {
    return ticket.Status != 4 && ticket.Status != 5 && ticket.due() > 0;
}

double total(const QList<MedVisit>& visits, const QList<MedAppt>& tickets) {
    double sum = 0;
    for (const MedVisit& v : visits)
        if (v.Status != 2 && v.due() > 0) sum += v.due();
    for (const MedAppt& t : tickets)
        if (owes(t)) sum += t.due();
    return std::round(sum * 100) / 100;
}

QString text(double amount) {
    return format::fmtNum(amount, 2);
}

}  // namespace patient_dues
