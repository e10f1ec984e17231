/*
 * Checks the lists of most used diagnoses and drug lines, counted from the visits stored for a
 * clinic and doctor. Each test inserts visits with their JSON texts, then runs the asynchronous
 * reader, which counts and keeps its answer; the Now readers return just that kept answer, so they
 * need such a run first. Comparing two returned handles shows whether an answer was reused or
 * counted anew. The replaced clock fixes both the age of the visits and the day an answer belongs
 * to.
 */
#include <gtest/gtest.h>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"
#include "data/store/frequent.h"

using testing_support::run;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// Writes the entries through MedDx::toJson, so the column holds the same keys the reader expects.
// The primary mark goes on all entries of the visit.
QString dx(const QList<std::pair<QString, QString>>& items, bool primary = false) {
    OJson a = OJson::array();
    for (const auto& [code, text] : items) {
        MedDx d;
        d.Code = code;
        d.Text = text;
        d.IsPrimary = primary;
        a.push_back(d.toJson());
    }
    return jsontext::dump(a);
}

QString rx(const QList<std::pair<QString, QString>>& lines) {
    MedRx r("rx");
    for (const auto& [drug, strength] : lines) {
        MedRxLine l;
        l.Drug = drug;
        l.Strength = strength;
        // A fixed dose that is no part of the counting key; finding it in a result shows that the
        // whole line was carried through.
        l.Dose = "1 tab";
        r.Lines.append(l);
    }
    return jsontext::dump(r.toJson());
}

QStringList codes(const Frequent::DxList& list) {
    QStringList out;
    // Falls back to the text for an entry without a code, and keeps the order, which the tests
    // check as the ranking.
    for (const MedDx& d : *list) out << (d.Code.isEmpty() ? d.Text : d.Code);
    return out;
}

QStringList drugs(const Frequent::RxList& list) {
    QStringList out;
    for (const MedRxLine& l : *list) out << l.Drug + "|" + l.Strength;
    return out;
}

class FrequentItems : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        now = kNow;
        // Read at each call, so assigning to now moves the time for the code under test as well as
        // for visit().
        Clock::setSource([this] { return now; });
    }
    void TearDown() override {
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    // A visit `daysAgo` days before now by the doctor, with its diagnoses and prescription texts.
    void visit(const QString& doctor, int daysAgo, const QString& dxJson, const QString& rxJson = {},
               const QVariantMap& more = {}) {
        // The counter gives each visit its own Id, so several visits can share a day and a doctor.
        QVariantMap v{{"Id", QStringLiteral("v%1").arg(++visits)},
                      {"Scope", slug},
                      {"PatientId", "p1"},
                      {"DoctorUser", doctor},
                      {"VisitDate", format::iso(now.addDays(-daysAgo))},
                      {"Status", 1},
                      {"DxJson", dxJson},
                      {"RxJson", rxJson}};
        for (auto it = more.begin(); it != more.end(); ++it) v.insert(it.key(), it.value());
        insertRow(*db, "MedVisit", v);
    }

    QDateTime now;
    int visits = 0;
};

TEST_F(FrequentItems, DoctorsVisitsAndVisitsWithoutDoctorCount) {
    visit("Omar", 1, dx({{"A1", "a"}}));
    visit("", 2, dx({{"B1", "b"}}));
    visit("sara", 3, dx({{"C1", "c"}}));
    visit("sara", 4, dx({{"C1", "c"}}));
    // The doctor's name matches in any letter case, and a visit without a doctor counts for
    // whichever doctor asks. A1 and B1 have one use each, so the more recent visit comes first.
    EXPECT_EQ(codes(run(Frequent::diagnoses(slug, "OMAR"))), QStringList({"A1", "B1"}));
    EXPECT_EQ(codes(run(Frequent::diagnoses(slug, "sara"))), QStringList({"C1", "B1"}));
    // An empty doctor name takes in the visits of all doctors: C1 has two uses and leads, and the
    // tie behind it again goes to the newer visit.
    EXPECT_EQ(codes(run(Frequent::diagnoses(slug, ""))), QStringList({"C1", "A1", "B1"}));
}

TEST_F(FrequentItems, DiagnosesShareKeysByCodeOrText) {
    visit("omar", 1, dx({{"j06.9", "Cold"}, {"", " Fever "}}, true));
    // With a code, the key is the code in any letter case and differing texts don't split it.
    // Without one, the key is the text, trimmed and in any letter case, so " Fever ", "fever" and
    // "FEVER" are one entry. An entry with neither is skipped.
    visit("omar", 2, dx({{"J06.9", "URTI"}, {"", "fever"}, {"", "FEVER"}}));
    visit("omar", 3, dx({{"J06.9", "Upper respiratory"}, {"", "  "}, {"", "Cough"}}));
    const Frequent::DxList list = run(Frequent::diagnoses(slug, "omar"));
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ((*list)[0].Code, "j06.9");  // the newest visit's own spelling
    EXPECT_EQ((*list)[0].Text, "Cold");
    // The newest visit had marked it primary. That mark belongs to the visit, so it is cleared in
    // the suggestion.
    EXPECT_FALSE((*list)[0].IsPrimary);
    EXPECT_EQ((*list)[1].Text, " Fever ");
    EXPECT_EQ((*list)[2].Text, "Cough");
}

TEST_F(FrequentItems, OnlyRecentOpenVisitsWithItemsCount) {
    // 89 days back is inside the period and 91 is outside. The visits after these two are recent,
    // so each is kept out by its status, its empty list or its clinic, not by its age.
    visit("omar", 89, dx({{"A1", "kept"}}));
    visit("omar", 91, dx({{"B1", "too old"}}));
    visit("omar", 1, dx({{"C1", "cancelled"}}), {}, {{"Status", 2}});
    visit("omar", 1, "[]");
    visit("omar", 1, "");
    visit("omar", 1, dx({{"D1", "elsewhere"}}), {}, {{"Scope", "clinic-b"}});
    EXPECT_EQ(codes(run(Frequent::diagnoses(slug, "omar"))), QStringList({"A1"}));
}

TEST_F(FrequentItems, DamagedDiagnosisListsGiveWhatCameBeforeTheFault) {
    // Reading stops at the 5, so A1 counts and B1 does not. The list cut off in its first entry
    // and the bare object give nothing, and the older sound visit still counts.
    visit("omar", 1, R"([{"Code":"A1","Text":"a"}, 5, {"Code":"B1","Text":"b"}])");
    visit("omar", 2, R"([{"Code":"C1")");
    visit("omar", 3, R"({"Code":"D1"})");
    visit("omar", 4, dx({{"E1", "e"}}));
    EXPECT_EQ(codes(run(Frequent::diagnoses(slug, "omar"))), QStringList({"A1", "E1"}));
}

TEST_F(FrequentItems, AtMostEightMostUsedFirst) {
    for (int i = 0; i < 10; ++i) {
        QList<std::pair<QString, QString>> items;
        // Code Kk is in 10 - k visits, so K7 has three uses and K8 two. No counts are equal, which
        // makes the cut after eight independent of the tie rule.
        for (int k = 0; k <= i; ++k) items.append({QStringLiteral("K%1").arg(k), "t"});
        visit("omar", 1 + i, dx(items));  // K0 in every visit, K9 in one
    }
    EXPECT_EQ(codes(run(Frequent::diagnoses(slug, "omar"))),
              QStringList({"K0", "K1", "K2", "K3", "K4", "K5", "K6", "K7"}));
    // A clinic without visits gives a valid handle to an empty list, not an empty handle, so it
    // can be dereferenced.
    EXPECT_TRUE(run(Frequent::diagnoses("clinic-none", "omar"))->isEmpty());
}

TEST_F(FrequentItems, DrugLinesShareKeysByDrugAndStrength) {
    visit("omar", 1, "[]", rx({{" Amoxicillin ", "500 MG "}, {"  ", "5 mg"}}));
    visit("omar", 2, "[]", rx({{"amoxicillin", "500 mg"}, {"Ibuprofen", "400"}}));
    // The same line twice in one visit counts twice. That puts Ibuprofen 200 ahead of Ibuprofen
    // 400, which has a single use in a more recent visit.
    visit("omar", 3, "[]", rx({{"AMOXICILLIN", " 500 mg"}, {"Ibuprofen", "200"}, {"Ibuprofen", "200"}}));
    // These three texts have the wrong shape at the top, under Lines, or are cut off; they add no
    // lines and must not make the reading fail.
    visit("omar", 4, "[]", R"([{"Drug":"Array"}])");
    visit("omar", 5, "[]", R"({"Lines":"not a list"})");
    visit("omar", 6, "[]", "{");
    const Frequent::RxList list = run(Frequent::drugs(slug, "omar"));
    EXPECT_EQ(drugs(list), QStringList({" Amoxicillin |500 MG ", "Ibuprofen|200", "Ibuprofen|400"}));
    EXPECT_EQ((*list)[0].Dose, "1 tab");  // the line as read
}

TEST_F(FrequentItems, KeptAnswersAreReusedUntilTheKeyChanges) {
    visit("omar", 1, dx({{"A1", "a"}}), rx({{"Drug A", ""}}));
    const Frequent::DxList first = run(Frequent::diagnoses(slug, "omar"));
    const Frequent::RxList firstRx = run(Frequent::drugs(slug, "omar"));
    // Compares the handles, not the contents: an equal handle means the list was not built again.
    EXPECT_EQ(run(Frequent::diagnoses(slug, "omar")), first);
    EXPECT_EQ(run(Frequent::drugs(slug, "omar")), firstRx);

    // A saved visit makes the kept answer out of date for the asynchronous reader. The new count
    // gives A1 two uses, so it stays ahead of B1 although B1 is listed first in this visit.
    visit("omar", 1, dx({{"B1", "b"}, {"A1", "a"}}));
    const Frequent::DxList afterSave = run(Frequent::diagnoses(slug, "omar"));
    EXPECT_NE(afterSave, first);
    EXPECT_EQ(codes(afterSave), QStringList({"A1", "B1"}));

    // The period moves with the date, so a new day forces a new count even if the result is the
    // same.
    now = QDateTime(kNow.date().addDays(1), QTime(0, 1));  // nothing changed but the day
    const Frequent::DxList nextDay = run(Frequent::diagnoses(slug, "omar"));
    EXPECT_NE(nextDay, afterSave);
    EXPECT_EQ(codes(nextDay), codes(afterSave));

    EXPECT_NE(run(Frequent::diagnoses(slug, "sara")), nextDay);
    EXPECT_NE(run(Frequent::diagnoses(slug, "omar")), nextDay);  // the other doctor replaced it
}

TEST_F(FrequentItems, NowReadersAnswerFromTheKeptAnswerOnly) {
    EXPECT_FALSE(Frequent::diagnosesNow(slug, "omar"));
    visit("omar", 1, dx({{"A1", "a"}}), rx({{"Drug A", ""}}));
    const Frequent::DxList kept = run(Frequent::diagnoses(slug, "omar"));
    const Frequent::RxList keptRx = run(Frequent::drugs(slug, "omar"));
    EXPECT_EQ(Frequent::diagnosesNow(slug, "omar"), kept);
    EXPECT_EQ(Frequent::drugsNow(slug, "omar"), keptRx);

    visit("omar", 1, dx({{"B1", "b"}}));
    EXPECT_EQ(Frequent::diagnosesNow(slug, "omar"), kept);  // older than the change, still offered
    // The Now reader wants the doctor's name spelled as in the run that filled it, although the
    // counting itself ignores letter case.
    EXPECT_FALSE(Frequent::diagnosesNow(slug, "OMAR"));
    EXPECT_FALSE(Frequent::diagnosesNow(slug, "sara"));
    EXPECT_FALSE(Frequent::diagnosesNow("clinic-b", "omar"));
    EXPECT_FALSE(Frequent::drugsNow("clinic-b", "omar"));

    // The query counter must stand still: a Now reader answers without touching the database.
    const int queries = db->queries();
    EXPECT_TRUE(Frequent::diagnosesNow(slug, "omar"));
    EXPECT_EQ(db->queries(), queries);

    now = now.addDays(1);
    EXPECT_FALSE(Frequent::diagnosesNow(slug, "omar"));
    EXPECT_FALSE(Frequent::drugsNow(slug, "omar"));
    // Goes back to the day of the kept answer, so that closing the store is the one reason left
    // for finding nothing. The test gives up its own database handle before the close and takes a
    // new one after it.
    now = kNow;
    db.reset();
    run(LocalStore::close());
    EXPECT_FALSE(Frequent::diagnosesNow(slug, "omar"));
    db = run(LocalStore::db());
    EXPECT_FALSE(Frequent::diagnosesNow(slug, "omar"));  // another opening of the file
}

}  // namespace
