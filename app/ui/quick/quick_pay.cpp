#include "ui/quick/quick_pay.h"

namespace quick_pay {

bool quickCanPay(const MedEssentials& med) {
    return med.clinic.state == 2 && med.canBill();
}

}  // namespace quick_pay
