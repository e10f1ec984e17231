// Who may take cash at the desk: an active clinic and the billing right.
#include <gtest/gtest.h>

#include "ui/quick/quick_pay.h"

TEST(QuickPay, CashIsTakenInAnActiveClinicWithTheBillingRight) {
    struct Case {
        int state;
        long long rights;
        bool canPay;
    };
    const Case cases[] = {
        {2, -1, true}, {2, 4, true},   {2, 4 | 1 | 8, true}, {2, 1 | 2 | 8, false},
        {2, 0, false}, {1, -1, false}, {3, 4, false},        {0, -1, false},
    };
    for (const Case& c : cases) {
        MedEssentials med;
        med.clinic.state = c.state;
        med.rights = c.rights;
        EXPECT_EQ(quick_pay::quickCanPay(med), c.canPay) << "state " << c.state << ", rights " << c.rights;
    }
}
