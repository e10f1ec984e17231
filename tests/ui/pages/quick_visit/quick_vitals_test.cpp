// The quick visit's vitals: typed numbers read by the full editor's rules, the values a visit keeps,
// and the earlier visit whose values are shown under the fields.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/text/format.h"
#include "data/records/med_visit.h"
#include "ui/pages/quick_visit/quick_vitals.h"

// Exercises the conversions between a visit record and the text typed into the quick visit's
// fields. Text goes into a visit with writeInto and comes back out with of, and the two must agree
// on a stored visit. The other half covers the earlier visit: lastMeasured picks it from a list,
// and previousOf turns its values into the short texts under the fields. The cases are tables, and
// each expectation prints its case name when it fails.
TEST(QuickVitals, TypedValuesReachTheVisitAndTheRestIsKept) {
    struct Case {
        const char* name;
        QuickVitals typed;
        std::optional<long long> sys, dia, pulse;
        std::optional<double> temp, weight;
        const char* complaint;
    };
    const Case cases[] = {
        {"Arabic-Indic pressure", {"١٢٠", "٨٠", "", "", "", ""}, 120, 80, {}, {}, {}, ""},
        {"pulse rounds, comma decimal",
         {"", "", "72.6", "37,5", "70.25", " cough "},
         {},
         {},
         73,
         37.5,
         70.25,
         "cough"},
        {"a lone sign or point is no value", {"-", ".", "-", ".", "-", ""}, {}, {}, {}, {}, {}, ""},
        {"blank clears a stored value", {"", "", "", "", "", ""}, {}, {}, {}, {}, {}, ""},
    };
    for (const Case& c : cases) {
        // The visit starts with values that no case expects, so a field that writeInto left alone
        // would show up as its old number. SpO2 and HeightCm have no typed counterpart and must
        // come through untouched.
        MedVisit v;
        v.BpSys = 150;
        v.BpDia = 95;
        v.Pulse = 90;
        v.TempC = 39.0;
        v.WeightKg = 80.0;
        v.SpO2 = 97;
        v.HeightCm = 172.5;
        c.typed.writeInto(v);
        EXPECT_EQ(v.BpSys, c.sys) << c.name;
        EXPECT_EQ(v.BpDia, c.dia) << c.name;
        // Pulse is a whole number, so the typed 72.6 is stored as 73, while temperature and weight
        // keep their decimals.
        EXPECT_EQ(v.Pulse, c.pulse) << c.name;
        EXPECT_EQ(v.TempC, c.temp) << c.name;
        EXPECT_EQ(v.WeightKg, c.weight) << c.name;
        EXPECT_EQ(v.Complaint, QString::fromUtf8(c.complaint)) << c.name;
        EXPECT_EQ(v.SpO2, 97) << c.name;
        EXPECT_EQ(v.HeightCm, 172.5) << c.name;
    }
}

TEST(QuickVitals, AStoredVisitFillsTheFieldsAndReadsBackUnchanged) {
    MedVisit v;
    v.BpSys = 120;
    v.Pulse = 72;
    v.TempC = 37.0;
    v.WeightKg = 70.5;
    v.Complaint = QStringLiteral("headache");
    const QuickVitals q = QuickVitals::of(v);
    // A whole temperature of 37.0 is written as 37 without a decimal part, and a value the visit
    // lacks becomes empty text.
    EXPECT_EQ(q.bpSys, QStringLiteral("120"));
    EXPECT_EQ(q.bpDia, QString());
    EXPECT_EQ(q.temp, QStringLiteral("37"));
    EXPECT_EQ(q.weight, QStringLiteral("70.5"));
    // A fresh visit, so whatever matches afterwards can only have come through the texts.
    MedVisit back;
    q.writeInto(back);
    EXPECT_EQ(back.BpSys, v.BpSys);
    EXPECT_EQ(back.BpDia, std::nullopt);
    EXPECT_EQ(back.Pulse, v.Pulse);
    EXPECT_EQ(back.TempC, v.TempC);
    EXPECT_EQ(back.WeightKg, v.WeightKg);
    EXPECT_EQ(back.Complaint, v.Complaint);
}

TEST(QuickVitals, TheEarlierValuesShownUnderTheFields) {
    struct Case {
        const char* name;
        std::optional<long long> sys, dia, pulse;
        std::optional<double> temp, weight;
        // An empty optional here means that nothing is shown for that value.
        std::optional<QString> bp, pulseText, tempText, weightText;
    };
    const Case cases[] = {
        {"all", 130, 85, 72, 37.0, 70.26, format::ltrRun("130/85"), QStringLiteral("72"),
         QStringLiteral("37"), QStringLiteral("70.3")},
        {"no diastolic", 130, {}, {}, 36.56, {}, format::ltrRun("130/—"), {}, QStringLiteral("36.6"), {}},
        {"a diastolic alone shows nothing", {}, 80, 0, 0.0, 0.0, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        MedVisit v;
        v.BpSys = c.sys;
        v.BpDia = c.dia;
        v.Pulse = c.pulse;
        v.TempC = c.temp;
        v.WeightKg = c.weight;
        // Decimals are rounded to one place: 70.26 gives 70.3 and 36.56 gives 36.6. A zero counts
        // as not measured, and pressure needs a systolic value, with a dash for a missing
        // diastolic.
        const QuickVitals::Previous p = QuickVitals::previousOf(v);
        EXPECT_EQ(p.bp, c.bp) << c.name;
        EXPECT_EQ(p.pulse, c.pulseText) << c.name;
        EXPECT_EQ(p.temp, c.tempText) << c.name;
        EXPECT_EQ(p.weight, c.weightText) << c.name;
    }
    const QuickVitals::Previous none = QuickVitals::previousOf(std::nullopt);
    EXPECT_FALSE(none.bp || none.pulse || none.temp || none.weight);
}

TEST(QuickVitals, TheEarlierVisitIsTheNewestMeasuredOneThatCounts) {
    const auto visit = [](const char* id, int status) {
        MedVisit v;
        v.Id = QString::fromLatin1(id);
        v.Status = status;
        return v;
    };
    // This visit has a pulse but carries the id passed to lastMeasured, the visit being edited.
    MedVisit current = visit("now", 0);
    current.Pulse = 70;
    // Status 2 rules this visit out even though it has a systolic value.
    MedVisit cancelled = visit("cancelled", 2);
    cancelled.BpSys = 140;
    MedVisit diastolicOnly = visit("diastolic", 1);
    diastolicOnly.BpDia = 80;
    MedVisit zeros = visit("zeros", 1);
    zeros.Pulse = 0;
    zeros.TempC = 0.0;
    // Height has no text under the fields but still counts as a measurement. The search therefore
    // stops here and shows nothing, instead of going on to the older visit with its pressure of
    // 120.
    MedVisit heightOnly = visit("height", 1);
    heightOnly.HeightCm = 170.0;
    MedVisit older = visit("older", 1);
    older.BpSys = 120;

    const std::optional<MedVisit> found = QuickVitals::lastMeasured(
        {current, cancelled, diastolicOnly, zeros, heightOnly, older}, QStringLiteral("now"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id, QStringLiteral("height"));
    const QuickVitals::Previous p = QuickVitals::previousOf(found);
    EXPECT_FALSE(p.bp || p.pulse || p.temp || p.weight);

    // Oxygen saturation alone is enough as well, so this visit wins over the older one behind it.
    MedVisit spo2Only = visit("spo2", 1);
    spo2Only.SpO2 = 96;
    EXPECT_EQ(QuickVitals::lastMeasured({spo2Only, older}, QStringLiteral("now"))->Id,
              QStringLiteral("spo2"));
    EXPECT_FALSE(QuickVitals::lastMeasured({current, cancelled, diastolicOnly}, QStringLiteral("now")));
}
