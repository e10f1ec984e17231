// The fees rules of the quick visit: which services become squares, how the other charges read as
// chips, and how a tap and the picker change the charges.
#include <gtest/gtest.h>

#include "ui/pages/quick_visit/quick_fees.h"

namespace {

QList<MedServiceItem> qftServices(int n) {
    QList<MedServiceItem> out;
    for (int i = 1; i <= n; ++i) out << MedServiceItem(i, QStringLiteral("S%1").arg(i), {}, 10);
    return out;
}

MedCharge qftCharge(long long srv, const QString& text, double qty, double price, double discount = 0) {
    MedCharge c;
    c.SrvId = srv;
    c.Text = text;
    c.Qty = qty;
    c.Price = price;
    c.Discount = discount;
    return c;
}

QList<long long> qftIds(const QList<MedServiceItem>& services) {
    QList<long long> out;
    for (const MedServiceItem& s : services) out << s.id;
    return out;
}

}  // namespace

TEST(QuickFees, TheMostUsedServicesFillTheSquaresAndTiesKeepListOrder) {
    struct Case {
        const char* name;
        int services;
        bool wide;
        int squares;
        bool more;
    };
    const Case cases[] = {
        {"narrow, 12", 12, false, 12, false},
        {"narrow, 13", 13, false, 11, true},
        {"wide, 18", 18, true, 18, false},
        {"wide, 19", 19, true, 17, true},
    };
    for (const Case& c : cases) {
        const quick_fees::Squares s = quick_fees::squaresOf(qftServices(c.services), {}, c.wide);
        EXPECT_EQ(s.services.size(), c.squares) << c.name;
        EXPECT_EQ(s.more, c.more) << c.name;
    }
    // Service 5 most, 3 and 9 equally often: 3 before 9 as the list has them; the unused after.
    const quick_fees::Squares ranked =
        quick_fees::squaresOf(qftServices(13), {{5, 8}, {9, 2}, {3, 2}}, false);
    EXPECT_EQ(qftIds(ranked.services), (QList<long long>{5, 3, 9, 1, 2, 4, 6, 7, 8, 10, 11}));
}

TEST(QuickFees, ChargesWithoutASquareReadAsChipsServicesFirst) {
    const QList<MedServiceItem> services = qftServices(3);
    const QList<MedServiceItem> squared = services.mid(0, 1);
    const QList<MedCharge> charges{
        qftCharge(0, "Dressing", 1, 25),      // free text
        qftCharge(1, "S1", 1, 10),            // shown by its square
        qftCharge(3, "S3", 2, 40, 5),         // a listed service without a square
        qftCharge(44, "Old service", 1, 60),  // no longer listed
        qftCharge(2, "S2", 1.5, 10),
    };
    QStringList labels;
    QList<int> indexes;
    for (const quick_fees::Chip& c : quick_fees::chipsOf(charges, services, squared)) {
        labels << c.label;
        indexes << c.index;
    }
    EXPECT_EQ(labels, (QStringList{"S3 ×2 · 75", "S2 ×1.5 · 15", "Dressing · 25", "Old service · 60"}));
    EXPECT_EQ(indexes, (QList<int>{2, 4, 0, 3}));
}

TEST(QuickFees, ATapTogglesEveryChargeOfTheServiceAndThePickerRaisesQuantities) {
    const MedServiceItem consult(1, "Consultation", "Consultation", 150);
    QList<MedCharge> charges;
    quick_fees::toggle(charges, consult);
    ASSERT_EQ(charges.size(), 1);
    EXPECT_EQ(charges[0].Qty, 1);
    EXPECT_EQ(charges[0].Price, 150);
    quick_fees::merge(charges, {qftCharge(1, "Consultation", 2, 150), qftCharge(2, "X-ray", 1, 90),
                                qftCharge(0, "Free", 1, 5)});
    ASSERT_EQ(charges.size(), 3);
    EXPECT_EQ(charges[0].Qty, 3) << "the picked service raised its charge";
    quick_fees::merge(charges, {qftCharge(0, "Free", 1, 5)});
    EXPECT_EQ(charges.size(), 4) << "free lines never merge";
    // A tap on the square of a charge raised to 3 removes it whole.
    quick_fees::toggle(charges, consult);
    EXPECT_FALSE(quick_fees::has(charges, 1));
    EXPECT_EQ(charges.size(), 3);
}
