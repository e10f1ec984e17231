#include "data/records/med_debtor.h"

#include "core/text/format.h"

namespace {

int larger(double a, double b) {
    return a > b ? -1 : (a < b ? 1 : 0);
}

}  // namespace

const QDateTime& MedDebtor::never() {
    static const QDateTime value(QDate(9999, 1, 1), QTime(0, 0));
    return value;
}

QDateTime MedDebtor::oldest() const {
    if (!oldestDate_) {
        const auto parsed = oldestText.isEmpty() ? std::nullopt : format::parseIso(oldestText);
        oldestDate_ = parsed.value_or(never());
    }
    return *oldestDate_;
}

MedDebtor MedDebtor::copy() const {
    MedDebtor d(patientId);
    d.name = name;
    d.phone = phone;
    d.fileNo = fileNo;
    d.amount = amount;
    d.count = count;
    d.oldestText = oldestText;
    return d;
}

int MedDebtor::byDate(const MedDebtor& a, const MedDebtor& b) {
    if (!a.oldestText.isEmpty() && !b.oldestText.isEmpty()) return a.oldestText.compare(b.oldestText);
    return (a.oldestText.isEmpty() ? 1 : 0) - (b.oldestText.isEmpty() ? 1 : 0);
}

int MedDebtor::byAmount(const MedDebtor& a, const MedDebtor& b) {
    const int c = larger(a.amount, b.amount);
    return c != 0 ? c : byDate(a, b);
}

int MedDebtor::byOldest(const MedDebtor& a, const MedDebtor& b) {
    const int c = byDate(a, b);
    return c != 0 ? c : larger(a.amount, b.amount);
}
