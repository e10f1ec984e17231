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
    // Grouped as every amount of the screens, with the cents after the whole part when there are any.
    const long long cents = std::llround(std::abs(amount) * 100);
    QString out = format::n0(double(cents / 100));
    if (const long long rest = cents % 100; rest != 0) out += format::fmtNum(double(rest) / 100, 2).mid(1);
    return cents != 0 && amount < 0 ? u'-' + out : out;
}

}  // namespace patient_dues
