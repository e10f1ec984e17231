/*
 * Checks the sentences a user sees when printing fails. spoolMessage words an exception pointer,
 * and the PrintOutcome factories put that wording, or a host's reply, into a question about
 * opening the print dialog. The wording depends on the language and the quick flag in L, which are
 * shared by the whole process, so the fixture sets both before each test and puts the language
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/l10n/l10n.h"
#include "print/printers/print_outcome.h"
#include "print/printers/spool_message.h"
#include "print/spool/spool_error.h"
#include "support/async.h"

namespace {

using testing_support::run;

// Also the base of the table suite below, so its cases get the same language and start with the
// long wording.
class PrintMessages : public testing::Test {
  protected:
    void SetUp() override {
        // Has to be read before the language is changed, or the teardown would restore English.
        langBefore_ = L::lang();
        run(L::setLang(QStringLiteral("en")));
        L::setQuick(false);
    }
    void TearDown() override {
        // The flag goes back to off, not to an earlier value, so a test may turn it on without
        // cleaning up.
        L::setQuick(false);
        run(L::setLang(langBefore_));
    }
    QString langBefore_;
};

// Builds the pointer without a throw. The printer is fixed as POS-58, which is why that name
// stands in the expected texts.
std::exception_ptr spoolFailure(const char* kind, const char* detail = "") {
    return std::make_exception_ptr(
        SpoolError(QString::fromLatin1(kind), QStringLiteral("POS-58"), QString::fromLatin1(detail)));
}

struct SpoolTextCase {
    const char* kind;
    const char* detail;
    bool quick;
    const char* text;
};

// Uses WithParamInterface because TestWithParam would bring in testing::Test a second time beside
// the fixture.
class SpoolMessageText : public PrintMessages, public testing::WithParamInterface<SpoolTextCase> {};

TEST_P(SpoolMessageText, WordsEachSpoolFailureForTheUser) {
    const SpoolTextCase& c = GetParam();
    // Overrides the off state from SetUp and has to come before the message is worded.
    L::setQuick(c.quick);
    EXPECT_EQ(spoolMessage(spoolFailure(c.kind, c.detail)), QString::fromUtf8(c.text));
}

// The quick form drops the advice but keeps the facts: the raw case loses the hint about the queue
// and still shows its detail, Write 500. The detail matters for the raw kind; the other rows leave
// it empty.
INSTANTIATE_TEST_SUITE_P(
    Table, SpoolMessageText,
    testing::Values(
        SpoolTextCase{"missing", "", false, "The printer \"POS-58\" is not set up in this system now"},
        SpoolTextCase{"paper", "", false, "The printer \"POS-58\" is out of paper"},
        SpoolTextCase{"offline", "", false, "The printer \"POS-58\" is offline or paused in this system"},
        SpoolTextCase{"error", "", false,
                      "The printer \"POS-58\" reports an error (cover, paper or connection)"},
        SpoolTextCase{"error", "", true, "The printer \"POS-58\" reports an error"},
        SpoolTextCase{
            "raw", "StartDoc 0x40a", false,
            "The printer \"POS-58\" refused the direct send (StartDoc 0x40a). Its queue does not accept raw "
            "data: set it up in CUPS as a raw queue or with the maker's driver"},
        SpoolTextCase{"raw", "Write 500", true,
                      "The printer \"POS-58\" refused the direct send (Write 500)"}));

// An exception that is not a SpoolError passes its what() text through without a printer name or a
// lead-in.
TEST_F(PrintMessages, AnyOtherFailureReadsAsItsOwnText) {
    EXPECT_EQ(spoolMessage(std::make_exception_ptr(std::runtime_error("Bad state: empty page"))),
              "Bad state: empty page");
}

TEST_F(PrintMessages, SpoolErrorTextFormNamesKindPrinterAndDetail) {
    EXPECT_STREQ(SpoolError("raw", "POS-58", "StartPage 417").what(),
                 "SpoolError(raw, POS-58, StartPage 417)");
    // A detail left out still leaves its comma and space in the text.
    EXPECT_STREQ(SpoolError("offline", "Bar").what(), "SpoolError(offline, Bar, )");
}

// Two names appear on purpose: the display name in the outer sentence and the spool system's
// POS-58 in the inner one.
TEST_F(PrintMessages, RollFailureNamesTheDisplayNameAndTheSpoolText) {
    const PrintOutcome outcome =
        PrintOutcome::rollFailed(QStringLiteral("Desk receipts"), spoolFailure("offline"));
    EXPECT_FALSE(outcome.sentTo);
    // Ends the test before the empty optional would be dereferenced.
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error,
              "Printing on Desk receipts failed: The printer \"POS-58\" is offline or paused in this system. "
              "Open the "
              "system print dialog instead?");
    // The flag counts when the outcome is built, so a new one is made after the switch. It
    // shortens the closing question, while the paper sentence stays the same.
    L::setQuick(true);
    EXPECT_EQ(
        *PrintOutcome::rollFailed(QStringLiteral("Desk receipts"), spoolFailure("paper")).error,
        "Printing on Desk receipts failed: The printer \"POS-58\" is out of paper. Open the print dialog?");
}

// The host's code unavailable gets the same inner sentence as the spool kind missing, with the
// sheet printer's name in it.
TEST_F(PrintMessages, UnavailableSheetPrinterReadsAsNotInstalled) {
    const PrintOutcome outcome =
        PrintOutcome::sheetFailed(QStringLiteral("HP A4"), QStringLiteral("unavailable"));
    EXPECT_FALSE(outcome.sentTo);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error,
              "Printing on \"HP A4\" failed (The printer \"HP A4\" is not set up in this system now). Open "
              "the print "
              "dialog instead?");
}

// A code without wording of its own is put in the parentheses unchanged, so the user still has
// something to report.
TEST_F(PrintMessages, OtherSheetFailureTextIsShownAsTheHostGaveIt) {
    const PrintOutcome outcome = PrintOutcome::sheetFailed(QStringLiteral("HP A4"), QStringLiteral("other"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, "Printing on \"HP A4\" failed (other). Open the print dialog instead?");
}

// Success sets sentTo and leaves error empty, the reverse of the failed outcomes above.
TEST_F(PrintMessages, SentOutcomeNamesThePrinterAndNoError) {
    const PrintOutcome outcome = PrintOutcome::sent(QStringLiteral("Desk receipts"));
    EXPECT_EQ(outcome.sentTo, QStringLiteral("Desk receipts"));
    EXPECT_FALSE(outcome.error);
}

}  // namespace
