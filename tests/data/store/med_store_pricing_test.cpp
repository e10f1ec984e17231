/*
 * Checks how a bill's charges are split between patient and insurer, and how that result is kept
 * on the stored visits and tickets. The fixture sets up clinic settings with known tax, services
 * and companies and puts them in force with applyMed(); a test then either calls the split
 * directly or stores rows, runs a repricing pass and reads the three pay columns back. MoneyVer
 * serves as the witness of writes: it moves when a visit is written, so an equal value before and
 * after a pass means nothing was rewritten. The later tests cover the pass that runs only after a
 * settings change, and the key built from connection, owner, scope and that version. Settings,
 * clock and demo flag outlive a single call, so tests that change them must apply or restore them
 * themselves.
 */
#include <gtest/gtest.h>

#include "data/store/med_store_internal.h"

#include <QUuid>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/bill_samples.h"
#include "data/med_store_fixture.h"

using testing_support::run;

namespace {

// The day on which bills fall unless a test says otherwise. Covers ending on 2026-01-31 have
// therefore expired for a default bill, while one ending on 2026-12-31 still pays.
const QDate kMedStorePricingDay(2026, 3, 10);

// sharePct is the part the patient bears, not the company: 20 leaves 80 % to the insurer. The
// discount is taken off the price before tax is added.
InsCompany company(const QString& id, double sharePct, double discPct = 0, bool active = true) {
    InsCompany c;
    c.id = id;
    c.name = id;
    c.sharePct = sharePct;
    c.discPct = discPct;
    c.active = active;
    return c;
}

// One exam of 100.00 (service 1, standard tax): 105.00 in cash at 5 %, 18.90 for the patient under
// company c1 (20 % share, 10 % discount).
const QString kExam = MedCharge::jsonOf({charge(1, 1, 100)});
constexpr double kCash = 105.00;
// 100.00 less 10 % is 90.00, with 5 % tax 94.50, and 20 % of that is 18.90.
constexpr double kUnderC1 = 18.90;
// Half of the taxed 105.00, as there is no discount to take off first.
constexpr double kUnderC2 = 52.50;  // c2: 50 % share, no discount

// The pay columns of one stored bill. An est of -1 means there is no estimate, which is different
// from an estimate of 0.
struct Pay {
    QString cover;
    bool manual = false;
    double est = -1;
};

class MedStorePricing : public MedStoreTest {
  protected:
    // The base fixture has to run first, since the settings are laid over what it prepares. Build
    // 15 is enough for insurance to count, whereas 14 is not, and c3 is the stopped company that
    // the fallback tests rely on.
    void SetUp() override {
        MedStoreTest::SetUp();
        med().insOn = true;
        med().serverBuild = 15;
        med().billRule = BillRule{5, false};
        med().insCompanies = {company("c1", 20, 10), company("c2", 50), company("c3", 0, 0, false)};
        med().services = {MedServiceItem(1, "Exam", "Exam", 100, 0), MedServiceItem(2, "Lab", "Lab", 40, 1)};
        // Edits to med() are followed by this call before anything is priced; tests that change
        // settings later repeat it.
        applyMed();
    }
    void TearDown() override {
        // Removes a clock set by a test, so that a fixed day does not leak into the next one.
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    void patient(const QString& id, const QList<InsCover>& covers) {
        insertRow(*db, "MedPatient", {{"Id", id}, {"Scope", slug}, {"CoversJson", InsCover::jsonOf(covers)}});
    }
    // The pay fields are left at their defaults, so a bill that no pass has touched reads back as
    // no cover, not manual and -1. Several tests use exactly that to prove that a row was skipped.
    static MedVisit visit(const QString& id, const QString& patientId = "p1", const QString& charges = kExam,
                          const QDate& day = kMedStorePricingDay) {
        MedVisit v;
        v.Id = id;
        v.Scope = slug;
        v.PatientId = patientId;
        v.VisitDate = QDateTime(day, QTime(10, 0));
        v.ChargesJson = charges;
        return v;
    }
    // The counterpart of visit() for the MedAppt table, with the same defaults, so both kinds of
    // bill can be held to the same expected price.
    static MedAppt ticket(const QString& id, const QString& patientId = "p1", const QString& charges = kExam,
                          const QDate& day = kMedStorePricingDay) {
        MedAppt a;
        a.Id = id;
        a.Scope = slug;
        a.PatientId = patientId;
        a.PatientName = "P";
        a.DeptId = "lab";
        a.StartAt = QDateTime(day, QTime(11, 0));
        a.ChargesJson = charges;
        return a;
    }
    // Storing an id again overwrites its row, which lets the table-driven tests reuse "v1" with
    // fresh pay fields in each round.
    void store(const MedVisit& v) { run(db->upsert("MedVisit", v.toRow().toMap())); }
    void store(const MedAppt& a) { run(db->upsert("MedAppt", a.toRow().toMap())); }

    // The table name goes into the SQL text and only the id is bound, so pass a literal table
    // name.
    Pay pay(const QString& id, const QString& table = "MedVisit") {
        const QList<DbRow> r =
            rows("SELECT PayCover, PayManual, PayEst FROM " + table + " WHERE Id = ?", {id});
        // A missing row gives values no bill in these tests has. In particular -99 cannot be
        // mistaken for the -1 of a bill without an estimate.
        if (r.isEmpty()) return {"<missing>", false, -99};
        return {r[0]["PayCover"].toString(), r[0]["PayManual"].toInt() == 1, r[0]["PayEst"].toDouble()};
    }
    qint64 moneyVer() { return value("SELECT V FROM MoneyVer").toLongLong(); }

    void repriceAll() { run(MedStore::repriceAll()); }
    // Runs the pass inside a transaction opened here, because _repriceIn works on the caller's
    // transaction. The lambda holds column and ids by reference, which is fine only as long as
    // run() finishes before this method returns.
    void repriceIn(const QString& column, const QStringList& ids) {
        run(db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
            QCoro::Task<> pricing = med_store::_repriceIn(tx, column, ids);
            co_await pricing;
        }));
    }
};

// The checks do not stop at the first mismatch, so a failure shows cover, flag and estimate
// together. The estimate is compared with a tolerance because it comes out of floating-point
// arithmetic.
void expectPay(const Pay& got, const QString& cover, bool manual, double est) {
    EXPECT_EQ(got.cover, cover);
    EXPECT_EQ(got.manual, manual);
    EXPECT_NEAR(got.est, est, 1e-9);
}

// ---- The split of a bill's charges under the clinic's settings

TEST_F(MedStorePricing, SplitOfGivesTheWorkedExampleAndPayEstThePatientsPart) {
    const SplitOut out = MedStore::splitOf({charge(1, 1, 100)}, cover("k1", "c1"));
    // The two shares add up to the gross: 75.60 + 18.90 = 94.50. The gross is the discounted price
    // with tax, not the 105.00 a cash patient pays.
    EXPECT_DOUBLE_EQ(out.gross, 94.50);
    EXPECT_DOUBLE_EQ(out.insurer, 75.60);
    EXPECT_DOUBLE_EQ(out.patient, 18.90);
    ASSERT_EQ(out.lines.size(), 1);
    // A line the insurer takes part in has state 1; the test with dropped companies expects 0.
    EXPECT_EQ(out.lines[0].state, 1);
    EXPECT_DOUBLE_EQ(MedStore::payEstOf({charge(1, 1, 100)}, cover("k1", "c1")), 18.90);
}

TEST_F(MedStorePricing, SplitOfTakesTaxClassesFromTheServices) {
    // A later catalogue entry with the same id wins: service 3 is exempt.
    med().services.append(MedServiceItem(3, "X", "X", 10, 0));
    med().services.append(MedServiceItem(3, "X", "X", 10, 2));
    applyMed();
    struct Case {
        long long srv;
        double gross;
    } cases[] = {
        {1, 105.00},   // standard
        {2, 100.00},   // zero-rated
        {3, 100.00},   // exempt by the later entry
        {99, 105.00},  // not in the catalogue: standard
        {0, 105.00},   // a free line: standard
    };
    for (const Case& k : cases) {
        // Without a cover the patient owes the whole gross, so the tax class is the only thing
        // that can move the figure.
        const SplitOut out = MedStore::splitOf({charge(k.srv, 1, 100)}, std::nullopt);
        EXPECT_DOUBLE_EQ(out.gross, k.gross) << k.srv;
        EXPECT_DOUBLE_EQ(out.patient, k.gross) << k.srv;
        EXPECT_EQ(out.insurer, 0) << k.srv;
    }
    med().billRule = BillRule{5, true};  // prices include the tax
    applyMed();
    // The 5 % is already inside the price, so 100.00 stays 100.00 where the same charge came to
    // 105.00 before.
    EXPECT_DOUBLE_EQ(MedStore::splitOf({charge(1, 1, 100)}, std::nullopt).gross, 100.00);
}

TEST_F(MedStorePricing, SplitOfDropsStoppedOrUnknownCompaniesWithTheirCovers) {
    for (const QString comp : {"c3", "nobody", ""}) {
        InsCover own = cover("k", comp);
        // A share on the cover itself takes the place of the company's.
        own.sharePct = 0;  // would make the company pay everything if it were kept
        const SplitOut out = MedStore::splitOf({charge(1, 1, 100)}, own);
        EXPECT_DOUBLE_EQ(out.patient, kCash) << comp.toStdString();
        EXPECT_EQ(out.insurer, 0) << comp.toStdString();
        ASSERT_EQ(out.lines.size(), 1);
        EXPECT_EQ(out.lines[0].state, 0) << comp.toStdString();
    }
    // Company ids are looked up without regard to case.
    EXPECT_DOUBLE_EQ(MedStore::splitOf({charge(1, 1, 100)}, cover("k", "C1")).patient, kUnderC1);
}

// Insurance counts only if the switch is on and, outside the demo, the server build is new enough.
// The demo replaces the build condition but not the switch, as the last case shows.
TEST_F(MedStorePricing, SplitOfFollowsTheInsuranceSwitch) {
    struct Case {
        bool insOn;
        long long build;
        bool demo;
        double patient;
    } cases[] = {
        {true, 15, false, kUnderC1}, {false, 15, false, kCash},
        {true, 14, false, kCash},    {true, 14, true, kUnderC1},  // the demo has no server build
        {false, 15, true, kCash},
    };
    for (const Case& k : cases) {
        med().insOn = k.insOn;
        med().serverBuild = k.build;
        applyMed();
        AppSession::setDemo(k.demo);
        EXPECT_DOUBLE_EQ(MedStore::splitOf({charge(1, 1, 100)}, cover("k1", "c1")).patient, k.patient)
            << k.insOn << " " << k.build << " " << k.demo;
    }
    // The demo flag belongs to the process, not to the fixture. The checks above do not leave the
    // test on failure, so this reset is reached even when a case is wrong.
    AppSession::setDemo(false);
}

TEST_F(MedStorePricing, WithoutABillRuleTheSplitIsUntaxedAndThereIsNoEstimate) {
    med().billRule.reset();
    applyMed();
    EXPECT_DOUBLE_EQ(MedStore::splitOf({charge(1, 1, 100)}, std::nullopt).gross, 100.00);
    // The discount and the share still apply, only the tax is gone: 100.00 less 10 % is 90.00, and
    // 20 % of it is 18.00.
    EXPECT_DOUBLE_EQ(MedStore::splitOf({charge(1, 1, 100)}, cover("k1", "c1")).patient, 18.00);
    EXPECT_EQ(MedStore::payEstOf({charge(1, 1, 100)}, cover("k1", "c1")), -1);
    // An empty list also gives -1 rather than 0, so a missing rule cannot be read as a bill that
    // costs nothing.
    EXPECT_EQ(MedStore::payEstOf({}, std::nullopt), -1);
}

TEST(MedStoreChargesTotal, SumsWholeListsOnlyAndRoundsHalvesAwayFromZero) {
    struct Case {
        const char* text;
        double total;
    } cases[] = {
        {"[]", 0},
        {"", 0},
        {"   ", 0},
        {"not json", 0},
        {R"({"Qty": 1, "Price": 5})", 0},                    // not a list
        {R"([{"Qty": 1, "Price": 5}, 7])", 0},               // an element that is not a charge
        {R"([{"Qty": 1, "Price": 5}, {"Price": "x"}])", 0},  // a damaged charge spoils the list
        {R"([{"SrvId": 1, "Qty": 3, "Price": 0.125, "Discount": 0}])", 0.38},
        {R"([{"Qty": 2, "Price": 10.5, "Discount": 1}, {"Price": 4}])", 24.00},  // Qty defaults to 1
        {R"([{"Qty": 1, "Price": 10, "Discount": 15}])", -5.00},                 // no floor per line
    };
    // The discount is taken once per line, not per unit: 2 × 10.50 - 1 is 20.00, and with the
    // second line's 4 the total is 24.00. Rounding shows in 3 × 0.125 = 0.375, which becomes 0.38.
    for (const Case& k : cases) EXPECT_DOUBLE_EQ(med_store::_chargesTotal(k.text), k.total) << k.text;
}

// ---- Repricing the open bills

TEST_F(MedStorePricing, AnOpenVisitTakesThePatientsDefaultCover) {
    // The first cover is stopped, the second belongs to a stopped company: the third is the default.
    InsCover stopped = cover("k0", "c1");
    stopped.active = false;
    // Order in the list decides: k1 and k2 could both pay on the visit's day, and k1 wins because
    // it stands first.
    patient("p1", {stopped, cover("k3", "c3"), cover("k1", "c1", QDate(2026, 12, 31)), cover("k2", "c2")});
    store(visit("v1"));
    store(ticket("t1"));
    repriceAll();
    expectPay(pay("v1"), "k1", false, kUnderC1);
    expectPay(pay("t1", "MedAppt"), "k1", false, kUnderC1);
}

TEST_F(MedStorePricing, WhileInsuranceIsOffEveryBillIsCash) {
    struct Case {
        bool insOn;
        long long build;
    } cases[] = {{false, 15}, {true, 14}};
    patient("p1", {cover("k1", "c1")});
    for (const Case& k : cases) {
        med().insOn = k.insOn;
        med().serverBuild = k.build;
        applyMed();
        // Both bills start out priced under insurance, so the pass has to take the cover away and
        // raise the estimate from 18.90 to 105.00. Storing them again in the second round restores
        // that start.
        MedVisit byHand = visit("manual");
        byHand.PayCover = "k1";
        byHand.PayManual = true;
        byHand.PayEst = kUnderC1;
        store(byHand);
        MedVisit open = visit("open");
        open.PayCover = "k1";
        open.PayEst = kUnderC1;
        store(open);
        repriceAll();
        // The choice made by hand stays a choice made by hand, but loses its cover.
        expectPay(pay("manual"), "", true, kCash);
        expectPay(pay("open"), "", false, kCash);
    }
}

TEST_F(MedStorePricing, AManualChoiceStandsOnlyWhileItsCoverCanPay) {
    patient("p1", {cover("k1", "c1"), cover("k2", "c2"), cover("old", "c2", QDate(2026, 1, 31)),
                   cover("k3", "c3")});
    // The default for this patient is k1, so a rejected choice ends at 18.90 with the manual flag
    // cleared, and a choice that stands keeps its flag.
    struct Case {
        const char* chosen;
        const char* cover;
        bool manual;
        double est;
    } cases[] = {
        {"k2", "k2", true, kUnderC2},     // valid: stands
        {"K2", "K2", true, kUnderC2},     // matched without regard to case, kept as stored
        {"old", "k1", false, kUnderC1},   // expired before the visit: the default replaces it
        {"k3", "k1", false, kUnderC1},    // its company was stopped
        {"gone", "k1", false, kUnderC1},  // no longer on the patient's card
        {"", "", true, kCash},            // cash chosen by hand always stands
    };
    for (const Case& k : cases) {
        MedVisit v = visit("v1");
        v.PayCover = k.chosen;
        v.PayManual = true;
        store(v);
        repriceAll();
        SCOPED_TRACE(k.chosen);
        expectPay(pay("v1"), k.cover, k.manual, k.est);
    }
}

TEST_F(MedStorePricing, APatientWhoIsMissingOrHasDamagedCoversPaysCash) {
    insertRow(*db, "MedPatient", {{"Id", "p2"}, {"Scope", slug}, {"CoversJson", "{broken"}});
    for (const QString patientId : {"nobody", "p2", ""}) {
        MedVisit v = visit("v1", patientId);
        // None of these patients offers a k1 to match, so the choice is dropped together with its
        // manual flag. That differs from insurance being switched off, where the flag survives.
        v.PayCover = "k1";
        v.PayManual = true;
        store(v);
        repriceAll();
        expectPay(pay("v1"), "", false, kCash);
    }
}

TEST_F(MedStorePricing, APastVisitIsPricedWithTheCoversValidOnItsOwnDate) {
    // The end date of a cover is its last valid day: the visit on 31 January still gets "jan", the
    // one on 1 February moves on to k2.
    patient("p1", {cover("jan", "c1", QDate(2026, 1, 31)), cover("k2", "c2")});
    store(visit("past", "p1", kExam, QDate(2026, 1, 31)));
    store(visit("now", "p1", kExam, QDate(2026, 2, 1)));
    store(ticket("t-past", "p1", kExam, QDate(2026, 1, 15)));
    repriceAll();
    expectPay(pay("past"), "jan", false, kUnderC1);
    expectPay(pay("now"), "k2", false, kUnderC2);
    expectPay(pay("t-past", "MedAppt"), "jan", false, kUnderC1);
}

TEST_F(MedStorePricing, ABillWithoutAReadableDateIsPricedOnTheCurrentDay) {
    patient("p1", {cover("jan", "c1", QDate(2026, 1, 31)), cover("k2", "c2")});
    store(visit("v1"));
    // Written with plain SQL because visit() can only produce a proper date.
    run(db->exec("UPDATE MedVisit SET VisitDate = 'soon' WHERE Id = 'v1'"));
    Clock::setSource([] { return QDateTime(QDate(2026, 1, 20), QTime(9, 0)); });
    repriceAll();
    expectPay(pay("v1"), "jan", false, kUnderC1);
    // The bill already carries "jan" from the first pass. As that was not chosen by hand, it is
    // worked out anew and gives way to k2 once the current day is past the end date.
    Clock::setSource([] { return QDateTime(QDate(2026, 2, 5), QTime(9, 0)); });
    repriceAll();
    expectPay(pay("v1"), "k2", false, kUnderC2);
}

TEST_F(MedStorePricing, OnlyBillsWithSomethingToPriceAreRead) {
    patient("p1", {cover("k1", "c1")});
    // Were it read, the empty ticket would take the patient's cover.
    store(ticket("empty", "p1", "[]"));
    // Charges removed after an estimate: the estimate goes.
    MedVisit cleared = visit("cleared", "p1", "[]");
    // The leftover estimate is what brings this row into the pass although its list is empty; the
    // ticket above has none and is left alone.
    cleared.PayEst = 12;
    store(cleared);
    // This text and the blank one are not the literal empty list, so the rows are read and take
    // the default cover. There is nothing to price in them, hence no estimate.
    store(visit("damaged", "p1", "[{\"Qty\": \"x\"}]"));
    store(visit("blank", "p1", "  "));
    repriceAll();
    expectPay(pay("empty", "MedAppt"), "", false, -1);
    expectPay(pay("cleared"), "k1", false, -1);
    expectPay(pay("damaged"), "k1", false, -1);
    expectPay(pay("blank"), "k1", false, -1);
}

TEST_F(MedStorePricing, WithoutABillRuleCoversAreStillChosenButNothingIsEstimated) {
    med().billRule.reset();
    applyMed();
    patient("p1", {cover("k1", "c1")});
    MedVisit v = visit("v1");
    // An estimate made under an earlier rule must not survive, so the pass has to turn 50 into -1
    // while it picks the cover.
    v.PayEst = 50;
    store(v);
    repriceAll();
    expectPay(pay("v1"), "k1", false, -1);
}

// A bill is open while its BillIid is not positive and it is not queued. The other two keep the
// pay fields they were stored with, although their patient has a usable cover.
TEST_F(MedStorePricing, BilledAndQueuedBillsAreNeverTouched) {
    patient("p1", {cover("k1", "c1")});
    MedVisit billed = visit("billed");
    billed.BillIid = 7;
    store(billed);
    MedAppt queued = ticket("queued");
    queued.BillQueued = true;
    store(queued);
    MedVisit negative = visit("negative");  // 0 or less is still unbilled
    negative.BillIid = -3;
    store(negative);
    repriceAll();
    expectPay(pay("billed"), "", false, -1);
    expectPay(pay("queued", "MedAppt"), "", false, -1);
    expectPay(pay("negative"), "k1", false, kUnderC1);
}

TEST_F(MedStorePricing, EstimatesWithinATenThousandthAreNotRewritten) {
    patient("p1", {cover("k1", "c1")});
    struct Case {
        // The limit lies at 0.0001 and works in both directions: 0.00005 off is left as stored,
        // 0.0002 off is replaced by 18.90.
        double stored;
        bool written;
    } cases[] = {{kUnderC1 + 0.00005, false}, {kUnderC1 - 0.00005, false}, {kUnderC1 + 0.0002, true}};
    for (const Case& k : cases) {
        MedVisit v = visit("v1");
        // The cover is already the right one, so only the estimate can give the pass a reason to
        // write.
        v.PayCover = "k1";
        v.PayEst = k.stored;
        store(v);
        // Read after store(), since storing the visit moves the version as well.
        const qint64 before = moneyVer();
        repriceAll();
        EXPECT_EQ(moneyVer() != before, k.written) << k.stored;
        EXPECT_NEAR(pay("v1").est, k.written ? kUnderC1 : k.stored, 1e-12) << k.stored;
    }
}

TEST_F(MedStorePricing, AnUnchangedPassWritesNothing) {
    patient("p1", {cover("k1", "c1")});
    store(visit("v1"));
    store(ticket("t1"));
    repriceAll();
    // The first pass does write, so the version to compare with is the one it leaves behind.
    const qint64 priced = moneyVer();
    repriceAll();
    EXPECT_EQ(moneyVer(), priced);
    expectPay(pay("v1"), "k1", false, kUnderC1);
}

TEST_F(MedStorePricing, RepriceAllKeepsToTheClinicAndRepriceInToTheIds) {
    patient("p1", {cover("k1", "c1")});
    MedVisit other = visit("other");
    // The same patient id under another scope: only the scope keeps this visit out of the pass.
    other.Scope = "clinic-b";
    store(other);
    repriceAll();
    expectPay(pay("other"), "", false, -1);

    // More ids than one statement takes: every slice is priced.
    QList<SqlStep> inserts;
    QStringList ids;
    for (int i = 0; i < 401; ++i) {
        // Padding to three digits gives v000 to v400, that is 401 ids.
        const QString id = QString("v%1").arg(i, 3, 10, QChar('0'));
        ids << id;
        const auto [sql, args] = ClinicDb::upsertStmt("MedVisit", visit(id, "p1", kExam).toRow().toMap());
        inserts.append({sql, args});
    }
    run(db->runBatch(inserts));
    store(visit("left-out"));
    // Taken after the rows are stored, so that the difference counts the pass alone. It comes to 2
    // slices × 3 reads = 6 even though 401 rows change, so the writes are not part of this count.
    const int queries = db->queries();
    repriceIn("Id", ids);
    // Two slices, each reading both tables and the patients once.
    EXPECT_EQ(db->queries() - queries, 6);
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM MedVisit WHERE PayCover = 'k1' AND abs(PayEst - 18.9) < 1e-9").toInt(),
        401);
    expectPay(pay("left-out"), "", false, -1);

    // The same visit is now reached through its patient, which shows that the ids are matched
    // against the column named by the caller.
    repriceIn("PatientId", {"p1"});
    expectPay(pay("left-out"), "k1", false, kUnderC1);

    // A column name cannot be bound like a value, so a name that is not accepted must be refused
    // before any SQL runs.
    EXPECT_THROW(repriceIn("Id) OR (1 = 1", {"v000"}), std::invalid_argument);
}

TEST_F(MedStorePricing, RepricingJoinsTheCallersTransaction) {
    patient("p1", {cover("k1", "c1")});
    store(visit("v1"));
    EXPECT_THROW(run(db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
                     // The pass finishes before the exception is thrown. If it committed on its
                     // own, k1 and 18.90 would remain; instead the rollback brings back the row as
                     // it was stored.
                     QCoro::Task<> pricing = med_store::_reprice(tx, "Id = ?", {"v1"});
                     co_await pricing;
                     throw std::runtime_error("later step failed");
                 })),
                 std::runtime_error);
    expectPay(pay("v1"), "", false, -1);
}

// ---- Repricing when the settings change

class MedStoreRepriceOnSettings : public MedStorePricing {
  protected:
    void SetUp() override {
        MedStorePricing::SetUp();
        // A company note no earlier test used: the process-wide fingerprint starts out different.
        med().insCompanies[1].note = QUuid::createUuid().toString();
        applyMed();
        patient("p1", {cover("k1", "c1")});
        store(visit("v1"));
    }
    // Spoils the stored estimate so that a pass that ran is seen.
    void spoil() { run(db->exec("UPDATE MedVisit SET PayEst = 1 WHERE Id = 'v1'")); }
    // Tells whether a pass ran by whether the planted 1 is gone. This works because no price in
    // these tests comes to 1, and a removed estimate reads -1, which counts as repriced too.
    bool repriced() {
        spoil();
        run(MedStore::repriceIfSettingsChanged());
        return pay("v1").est != 1;
    }
};

TEST_F(MedStoreRepriceOnSettings, UnchangedSettingsRepriceOnce) {
    // The fresh note from SetUp makes the first call see new settings; the calls after it find the
    // same ones and leave the planted value in place.
    EXPECT_TRUE(repriced());
    expectPay(pay("v1"), "k1", false, kUnderC1);
    EXPECT_FALSE(repriced());
    EXPECT_FALSE(repriced());
}

TEST_F(MedStoreRepriceOnSettings, EachSettingThatDecidesEstimatesRepricesAgain) {
    // The changes pile up on one another, so their order matters: those that write through
    // billRule must come before the one that resets it. After the reset the estimate is -1
    // throughout, yet later changes still cause a pass, because the settings are compared and not
    // the resulting prices.
    const std::function<void(MedEssentials&)> changes[] = {
        [](MedEssentials& m) { m.services[0].taxClass = 1; },
        [](MedEssentials& m) {
            m.insCompanies[0].rules.append(InsRule{1, 80.0, false, false});
        },
        [](MedEssentials& m) { m.billRule->std = 7.5; },
        [](MedEssentials& m) { m.billRule->inc = true; },
        [](MedEssentials& m) { m.billRule.reset(); },
        [](MedEssentials& m) { m.insOn = false; },
        [](MedEssentials& m) { m.insCompanies[0].active = false; },
        [](MedEssentials& m) { m.services.append(MedServiceItem(9, "New", "New", 1, 0)); },
    };
    // Uses up the pass due from SetUp. Without it the first change would seem to work whatever it
    // did.
    ASSERT_TRUE(repriced());
    int n = 0;
    for (const auto& change : changes) {
        change(med());
        applyMed();
        EXPECT_TRUE(repriced()) << "change " << n;
        EXPECT_FALSE(repriced()) << "change " << n;
        // The changes have no names, so their position is what a failure message shows.
        ++n;
    }
}

TEST_F(MedStoreRepriceOnSettings, AFailedPassIsReportedQuietlyAndTriedAgain) {
    run(
        db->exec("CREATE TEMP TRIGGER refuse_pay BEFORE UPDATE OF PayEst ON main.MedVisit "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_NO_THROW(run(MedStore::repriceIfSettingsChanged()));
    expectPay(pay("v1"), "", false, -1);
    // Must go before repriced(), which itself writes PayEst.
    run(db->exec("DROP TRIGGER refuse_pay"));
    // The same settings are priced at the next load.
    EXPECT_TRUE(repriced());
    expectPay(pay("v1"), "k1", false, kUnderC1);
}

// ---- The money key

TEST_F(MedStorePricing, TheMoneyKeyNamesTheConnectionOwnerScopeAndVisitVersion) {
    const QString key = run(med_store::_moneyKey(scope));
    // The bar after the serial ends the number, so a key of connection 12 cannot seem to start
    // with the head of connection 1.
    const QString head = QString::number(db->serial()) + "|" + LocalStore::owner() + "|" + scope + "|";
    EXPECT_EQ(key, head + QString::number(moneyVer()));
    EXPECT_NE(run(med_store::_moneyKey(slug)), key);

    store(visit("v1"));
    const QString changed = run(med_store::_moneyKey(scope));
    EXPECT_NE(changed, key);
    EXPECT_EQ(run(med_store::_moneyKey(scope)), changed);  // reading does not move it

    // With no version row the key is still formed, with 0 as its last part.
    run(db->exec("DELETE FROM MoneyVer"));
    EXPECT_EQ(run(med_store::_moneyKey(scope)), head + "0");

    run(LocalStore::close());
    // The fixture's handle is replaced because the old connection is closed. The new one has
    // another serial, so keys made before the reopening no longer match even if the version is the
    // same.
    db = run(LocalStore::db());
    EXPECT_FALSE(run(med_store::_moneyKey(scope)).startsWith(head));
}

}  // namespace
