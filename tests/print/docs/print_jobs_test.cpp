// The report and result jobs hand the print screen the built-in document with the design values.
#include "print/docs/print_jobs.h"
#include "data/records/lab_sheet.h"
#include "print/designs/med_print.h"
#include "print/docs/doc_fixture.h"
#include "print/docs/documents.h"
#include "print/engine/print_font.h"

namespace print_docs_test {
namespace {

using PrintJobs = DocTest;

// The expected values come from the same builders the job should use, so the test pins how they
// are put together, not their wording.
TEST_F(PrintJobs, TheReportCarriesTheDesignValuesBesideTheBuiltInDocument) {
    const PrintSource source = print_jobs::report(samplePatient(), sampleVisit());
    const auto [scalars, rows] = MedPrint::reportValues(samplePatient(), sampleVisit());
    EXPECT_EQ(source.scalars, scalars);
    EXPECT_EQ(source.rows, rows);
    EXPECT_EQ(rows.size(), 2) << "one row per diagnosis although the built-in report joins them";
    // The built-in document goes through PrintFont::apply after it is built; comparing with the
    // bare reportHtml() output would miss the font.
    EXPECT_EQ(
        source.builtIn,
        PrintFont::apply(documents::reportHtml(documents::reportValues(samplePatient(), sampleVisit()))));
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral("nuv-font"))) << "the print font is put in";
}

TEST_F(PrintJobs, ATextResultNeedsNoLabHistoryAndPrintsOnA5) {
    MedAppt ticket;
    ticket.DeptId = QStringLiteral("lab1");
    MedResult result;
    result.Text = QStringLiteral("Normal");
    // The encoded sheet has no entries, just a note. Such a sheet must not turn the text result
    // into a lab print, so the page is A5, shows Normal and leaves the note out.
    result.Lab = LabSheet{{}, QStringLiteral("only a note")}.encode();
    const PrintSource source = testing_support::run(print_jobs::result(samplePatient(), ticket, result));
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral("@page{size:A5;")));
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral(">Normal</div>")));
    EXPECT_FALSE(source.builtIn.contains(QStringLiteral("only a note")));
}

}  // namespace
}  // namespace print_docs_test
