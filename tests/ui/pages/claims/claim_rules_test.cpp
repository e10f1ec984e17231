// The claims screens' rules: captions by language, the overdue mark, the company bar, what a
// remaining amount allows, typed amounts and the exported CSV.
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "ui/pages/claims/claim_rules.h"

namespace {

// The language is shared by the whole process, so a test that reads captions picks its own with
// lang() and TearDown puts Arabic back for whichever test runs next. The table-driven tests stream
// the input after the expectation, so a failure names its row.
class ClaimRulesTest : public ::testing::Test {
  protected:
    void TearDown() override { testing_support::run(L::setLang(QStringLiteral("ar"))); }
    static void lang(const char* code) { testing_support::run(L::setLang(QString::fromLatin1(code))); }
};

}  // namespace

// A date alone and a date with a time give the same label. Text that isn't a date comes back
// unchanged, so an odd month from the server still shows as something.
TEST_F(ClaimRulesTest, AMonthIsItsShortNameAndYearAndAnyOtherTextStaysAsItIs) {
    lang("en");
    EXPECT_EQ(claim_rules::monthLabel("2024-03-01"), "Mar 2024");
    EXPECT_EQ(claim_rules::monthLabel("2024-03-01T10:00:00"), "Mar 2024");
    EXPECT_EQ(claim_rules::monthLabel(""), "");
    EXPECT_EQ(claim_rules::monthLabel("March"), "March");
}

// An empty nameEn has to fall back to name, or the English and French screens would show a company
// without a caption.
TEST_F(ClaimRulesTest, TheEnglishNameShowsInEnglishAndFrenchAndTheNameInArabicOrWhenItIsEmpty) {
    const Js both(OJson{{"name", "شركة ألفا"}, {"nameEn", "Alpha"}});
    const Js arabicOnly(OJson{{"name", "شركة ألفا"}, {"nameEn", ""}});
    const struct {
        const char* lang;
        // Held by reference, so both companies are declared before the table and outlive it.
        const Js& company;
        QString shown;
    } cases[] = {{"en", both, "Alpha"},           {"fr", both, "Alpha"},
                 {"ar", both, "شركة ألفا"},       {"en", arabicOnly, "شركة ألفا"},
                 {"fr", arabicOnly, "شركة ألفا"}, {"ar", arabicOnly, "شركة ألفا"}};
    for (const auto& c : cases) {
        lang(c.lang);
        EXPECT_EQ(claim_rules::companyName(c.company), c.shown) << c.lang;
    }
}

// Under status 1, a paid or rejected figure above zero turns clm.st1 into clm.stPart while the
// colour stays 7; 0.01 paid is enough. Status 0 keeps its own text even with 5 paid. Numbers sent
// as text count too, and an unknown status such as 7 looks like status 1.
TEST_F(ClaimRulesTest, ABatchStateTakesItsTextAndColourFromStatusPaidAndRejected) {
    const struct {
        OJson batch;
        QString key;
        int cat;
    } cases[] = {
        {{{"status", 0}, {"paid", 5}}, "clm.st0", 1},
        {{{"status", 1}}, "clm.st1", 7},
        {{{"status", 1}, {"paid", 0.01}}, "clm.stPart", 7},
        {{{"status", "1"}, {"rejected", "3"}}, "clm.stPart", 7},
        {{{"status", 2}, {"paid", 100}}, "clm.st2", 8},
        {{{"status", 7}}, "clm.st1", 7},
    };
    for (const auto& c : cases) {
        const claim_rules::StateLook look = claim_rules::stateLook(Js(c.batch));
        EXPECT_EQ(look.key, c.key) << c.batch.dump();
        EXPECT_EQ(look.cat, c.cat) << c.batch.dump();
    }
}

TEST_F(ClaimRulesTest, ASentBatchIsOverdueFromFourteenWholeDays) {
    // Handing the rule a fixed time keeps the boundary exact: an hour short of 14 days is 13 whole
    // days and gives no mark, while 14 days to the second gives 14.
    const QDateTime now(QDate(2026, 12, 17), QTime(10, 0));
    const struct {
        QString sent;
        // No value means no mark, whether the time is too recent, empty or unreadable.
        std::optional<long long> days;
    } cases[] = {
        {now.addDays(-14).addSecs(3600).toString(Qt::ISODate), std::nullopt},  // 13 days 23 hours
        {now.addDays(-14).toString(Qt::ISODate), 14},
        {now.addDays(-40).toString(Qt::ISODate), 40},
        {"", std::nullopt},
        {"not a time", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(claim_rules::overdueDays(c.sent, now), c.days) << c.sent.toStdString();
}

TEST_F(ClaimRulesTest, TheCompanyBarKeepsASmallPartVisibleAndIsPlainWithoutAnythingOwed) {
    // In the pairs, 0 is the unclaimed part and 1 the waiting part, weighted in thousandths of
    // what is owed.
    const auto weights = [](double owed, double unclaimed, double waiting) {
        QList<std::pair<int, int>> out;
        for (const auto& p : claim_rules::barParts(owed, unclaimed, waiting)) out.append({p.which, p.weight});
        return out;
    };
    using W = QList<std::pair<int, int>>;
    // 0.05 of 100 is half a thousandth but still gets weight 1, and waiting gets 999, so the two
    // fill exactly 1000.
    EXPECT_EQ(weights(100, 0.05, 99.95), W({{0, 1}, {1, 999}}));
    EXPECT_EQ(weights(100, 0.01, 0), W({{0, 1}}));
    EXPECT_EQ(weights(100, 100, 0), W({{0, 1000}}));
    // A part larger than the whole is held at 1000.
    EXPECT_EQ(weights(100, 250, 0), W({{0, 1000}}));
    EXPECT_EQ(weights(100, 0, 0), W());
    // With nothing owed there is no whole to divide by, so the list is empty even though both
    // parts have amounts.
    EXPECT_EQ(weights(0, 50, 50), W());
    EXPECT_EQ(weights(-5, 50, 0), W());
}

// The edge lies just above 0.004: that much still counts as nothing left, while 0.0041 takes a
// payment. An overpaid batch (-12.5) can be closed, and no amount here allows both actions or
// neither.
TEST_F(ClaimRulesTest, NothingLeftBelowHalfACentClosesTheBatchAndAnythingAboveTakesAPayment) {
    const struct {
        double remaining;
        bool pay;
    } cases[] = {{0, false}, {0.004, false}, {-12.5, false}, {0.0041, true}, {0.01, true}, {100, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(claim_rules::mayPay(c.remaining), c.pay) << c.remaining;
        EXPECT_EQ(claim_rules::mayClose(c.remaining), !c.pay) << c.remaining;
    }
}

TEST_F(ClaimRulesTest, ATypedAmountIsAPlainNumberInCentsWithinItsRange) {
    const struct {
        QString typed;
        double ceiling;
        bool positive;
        std::optional<double> read;
    } cases[] = {
        {"100.004", 100, true, 100},         {"100.01", 100, true, std::nullopt},
        {"0", 100, true, std::nullopt},      {"", 100, true, std::nullopt},
        {"-5", 100, true, std::nullopt},     {"1,500", 2000, true, 1500},
        {"1,500", 1000, true, std::nullopt}, {"1,50,0", 2000, true, std::nullopt},
        {"12a", 100, true, std::nullopt},    {"1,5", 100, true, std::nullopt},
        {"١٢٫٥", 100, true, 12.5},           {"0", 80, false, 0},
        {"80.004", 80, false, 80},           {"80.01", 80, false, std::nullopt},
        {"-0.01", 80, false, std::nullopt},  {"1,500", 2000, false, 1500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(claim_rules::amountWithin(c.typed, c.ceiling, c.positive), c.read) << c.typed.toStdString();
}

TEST_F(ClaimRulesTest, TheCsvFileIsNamedByTheBatchNumberOnly) {
    EXPECT_EQ(claim_rules::csvName(17), "NUVClinic-claim-17.csv");
}

// Only the first character of a cell matters, so Ahmad=2 and 5-3 stay as they are. In a quoted
// cell the added mark goes inside the quotes, and neither a comma nor a doubled quote there starts
// a new cell.
TEST_F(ClaimRulesTest, CellsASpreadsheetWouldRunAsFormulasAreLedByAQuoteAndTheRestIsKept) {
    const struct {
        QString in, out;
    } cases[] = {
        {"a,b\r\n1,2\r\n", "a,b\r\n1,2\r\n"},
        {"=SUM(A1),+1,-2,@x\r\n", "'=SUM(A1),'+1,'-2,'@x\r\n"},
        {"x,\tTab\n", "x,'\tTab\n"},
        {"x,\rCR,y\r\n", "x,'\rCR,y\r\n"},
        {"\"=cmd\",\"a,=b\",\"He said \"\"=1\"\"\"\r\n", "\"'=cmd\",\"a,=b\",\"He said \"\"=1\"\"\"\r\n"},
        {"a,,b\r\n,=c", "a,,b\r\n,'=c"},
        {"Ahmad=2,5-3", "Ahmad=2,5-3"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(claim_rules::neutralised(c.in), c.out) << c.in.toStdString();
}
