/*
 * Checks the editor's form apart from its widgets: typed text is turned into numbers, a visit is
 * read into the form and written back, and short texts are made from the vitals. The form holds
 * vitals as text, so anything unreadable surfaces only when it is converted, and then counts as no
 * value. Texts that depend on the language are tested after setting it.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "support/async.h"
#include "ui/pages/visit/visit_form.h"

namespace {

// What one typed text should give when read as a whole number and as a decimal; none means it
// holds no number.
struct TypedNumber {
    const char* typed;
    std::optional<long long> whole;
    std::optional<double> decimal;
};

}  // namespace

TEST(VisitForm, TypedVitalsReadAsNumbersOrNone) {
    // Halves round away from zero, so 80.5 gives 81 and -2.5 gives -3. Arabic digits and a decimal
    // comma are read too, while a lone sign or point is no number.
    const TypedNumber cases[] = {
        {"80.5", 81, 80.5},
        {"80.6", 81, 80.6},
        {"80.4", 80, 80.4},
        {"", std::nullopt, std::nullopt},
        {"  ", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"-2.5", -3, -2.5},
        {"٨٠", 80, 80.0},
        {"37,5", 38, 37.5},
    };
    for (const TypedNumber& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(VisitForm::intOrNull(typed), c.whole) << c.typed;
        EXPECT_EQ(VisitForm::dblOrNull(typed), c.decimal) << c.typed;
    }
}

TEST(VisitForm, FillsFromAVisitAndWritesItBack) {
    MedVisit v;
    // The 17 seconds are there to be lost: the form keeps hours and minutes, and writing back
    // gives 9:41 sharp.
    v.VisitDate = QDateTime(QDate(2026, 3, 4), QTime(9, 41, 17));
    v.BpSys = 120;
    v.Pulse = 72;
    v.TempC = 37.25;
    v.WeightKg = 70.0;
    v.Complaint = QStringLiteral("cough");
    v.FollowUp = QDateTime(QDate(2026, 3, 11), QTime(0, 0));
    v.Rx = MedRx(QStringLiteral("rx1"), QStringLiteral("after food"), QStringLiteral("K9"),
                 {MedRxLine{QStringLiteral("Amoxicillin"), {}, {}, QStringLiteral(" 500 mg "), {}, {}, {}}});
    VisitForm f = VisitForm::of(v);
    EXPECT_EQ(f.date, QDate(2026, 3, 4));
    EXPECT_EQ(f.time, QTime(9, 41));
    EXPECT_EQ(f.bpSys, QStringLiteral("120"));
    EXPECT_EQ(f.bpDia, QString());
    EXPECT_EQ(f.temp, QStringLiteral("37.25"));
    EXPECT_EQ(f.weight, QStringLiteral("70"));
    EXPECT_TRUE(f.followOn);
    EXPECT_EQ(f.rxNotes, QStringLiteral("after food"));

    // A lone minus sign cannot be read, so writing back clears the earlier pulse of 72 and does
    // not keep it.
    f.pulse = QStringLiteral("-");
    f.complaint = QStringLiteral("  dry cough  ");
    MedVisit back = v;
    f.writeInto(back);
    EXPECT_EQ(back.VisitDate, QDateTime(QDate(2026, 3, 4), QTime(9, 41)));
    EXPECT_FALSE(back.Pulse.has_value());
    EXPECT_EQ(back.Complaint, QStringLiteral("dry cough"));
    ASSERT_TRUE(back.Rx);
    // The id and the verify code must survive the round trip, so an edited prescription stays the
    // same prescription.
    EXPECT_EQ(back.Rx->Id, QStringLiteral("rx1"));
    EXPECT_EQ(back.Rx->VerifyCode, QStringLiteral("K9"));
    EXPECT_EQ(back.Rx->Lines.value(0).Dose, QStringLiteral("500 mg"));

    f.rxRows.clear();
    f.followOn = false;
    // Written over the same visit, which still has a prescription and a follow-up date, so both
    // have to be actively removed.
    f.writeInto(back);
    EXPECT_FALSE(back.Rx.has_value()) << "no line, no prescription, its notes included";
    EXPECT_FALSE(back.FollowUp.has_value());
}

TEST(VisitForm, WithoutFollowUpTheDateWaitsAWeekAhead) {
    const VisitForm f = VisitForm::of(MedVisit());
    EXPECT_FALSE(f.followOn);
    // The date is filled in advance although the follow-up is off, so switching it on starts from
    // a sensible day.
    EXPECT_EQ(f.followDate, QDate::currentDate().addDays(7));
}

TEST(VisitForm, VitalsLineAndBodyMassIndex) {
    testing_support::run(L::setLang(QStringLiteral("en")));
    VisitForm f;
    EXPECT_EQ(f.vitalsLine(), QString());
    EXPECT_EQ(f.bmiText(), QStringLiteral("—"));
    f.bpDia = QStringLiteral("80");
    f.spo2 = QStringLiteral(" 97 ");
    f.weight = QStringLiteral("70");
    // With only the lower pressure typed the upper side stays blank, giving "/80". Vitals left
    // empty are skipped, and the spaces around 97 are trimmed.
    EXPECT_EQ(f.vitalsLine(), L::t(QStringLiteral("med.bp")) + QLatin1Char(' ') + format::ltrRun("/80") +
                                  QStringLiteral(" · SpO₂ 97%"));
    EXPECT_EQ(f.bmiText(), QStringLiteral("—")) << "no height, no index";
    f.height = QStringLiteral("175");
    // Height is in centimetres: 70 / (1.75 × 1.75) = 22.86, shown as 22.9.
    EXPECT_EQ(f.bmiText(), QStringLiteral("22.9"));
    f.weight = QStringLiteral("٨١");
    f.height = QStringLiteral("180");
    // 81 / (1.8 × 1.8) is exactly 25, and the weight is typed in Arabic digits.
    EXPECT_EQ(f.bmiText(), QStringLiteral("25.0")) << "always one decimal";
    // The language is shared by the whole program, so the English set above is not left on for
    // later tests.
    testing_support::run(L::setLang(QStringLiteral("ar")));
}
