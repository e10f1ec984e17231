// The print screen's rules without a screen: names, the order and choice of designs, the text step for
// server designs, the width rule, and server HTML made inert.
#include <gtest/gtest.h>

#include "ui/pages/print/html_scrub.h"
#include "ui/pages/print/print_rules.h"

namespace {

// Checks the print_rules and html_scrub functions by giving them fixed input and comparing the
// exact result, so no window, printer or server takes part. The file name and scrubbing tests run
// a table of input and expected output in a loop and stream the input into the failure message,
// which tells the broken row. The design tests build their lists with the helper below and read
// the result back by id or list index. No test shares state with another, so they can run in any
// order.
PrintDesign printRulesDesign(long long rid, bool isDefault) {
    PrintDesign d;
    d.rid = rid;
    d.name = QString::number(rid);
    d.isDefault = isDefault;
    return d;
}

// The trailing dash belongs to the base, so a kind and a date can follow it directly, as in the
// NUV-Clinic-Rx-20240506 job used below.
TEST(PrintRules, TheJobBaseIsTheProductNameWithDashes) {
    EXPECT_EQ(print_rules::jobBase(), QStringLiteral("NUV-Clinic-"));
}

TEST(PrintRules, PdfFileNamesKeepOnlySafeCharacters) {
    const QDateTime at(QDate(2024, 5, 6), QTime(10, 15, 7));
    // With an empty tag the name is job, date and time joined by dashes. In the job, letters
    // outside ASCII become one underscore each, so the four-letter Arabic word gives four. Dots,
    // dashes and underscores stay, and an empty job falls back to NUVClinic.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("NUV-Clinic-Rx-20240506"),
         QStringLiteral("NUV-Clinic-Rx-20240506-20240506-101507.pdf")},
        {QStringLiteral("a b/c\\d:e.f_g"), QStringLiteral("a_b_c_d_e.f_g-20240506-101507.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd-20240506-101507.pdf")},
        {QStringLiteral("وصفة"), QStringLiteral("____-20240506-101507.pdf")},
        {QString(), QStringLiteral("NUVClinic-20240506-101507.pdf")},
    };
    for (const auto& [job, file] : cases)
        EXPECT_EQ(print_rules::pdfFileName(job, QString(), at), file) << job.toStdString();
}

TEST(PrintRules, PdfFileNamesNameThePatientOrBillAndTheTime) {
    const QDateTime at(QDate(2026, 12, 19), QTime(9, 5, 0));
    const QString job = QStringLiteral("NUV-Clinic-Rx-20261219");
    struct Case {
        QString tag;
        QString file;
    };
    // The tag follows another rule than the job: letters of any script stay, but dots are replaced
    // too, so the six characters of ../../ become six underscores. A tag of spaces alone adds
    // neither a part nor a second dash.
    const Case cases[] = {
        {QStringLiteral("Rana Khalil"),
         QStringLiteral("NUV-Clinic-Rx-20261219-Rana_Khalil-20261219-090500.pdf")},
        {QStringLiteral("رنا خليل"), QStringLiteral("NUV-Clinic-Rx-20261219-رنا_خليل-20261219-090500.pdf")},
        {QStringLiteral("Éloïse Ménard"),
         QStringLiteral("NUV-Clinic-Rx-20261219-Éloïse_Ménard-20261219-090500.pdf")},
        // Nothing in a name leaves the folder or names a device.
        {QStringLiteral("../../x/y\\z:"),
         QStringLiteral("NUV-Clinic-Rx-20261219-______x_y_z_-20261219-090500.pdf")},
        {QStringLiteral("INV-1042"), QStringLiteral("NUV-Clinic-Rx-20261219-INV-1042-20261219-090500.pdf")},
        {QStringLiteral("  "), QStringLiteral("NUV-Clinic-Rx-20261219-20261219-090500.pdf")},
    };
    for (const Case& c : cases) {
        const QString name = print_rules::pdfFileName(job, c.tag, at);
        EXPECT_EQ(name, c.file) << c.tag.toStdString();
        // Checked apart from the exact names, so a wrong expected name in the table cannot let a
        // separator or colon through.
        EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\') || name.contains(u':'))
            << name.toStdString();
    }
    // Another second, another name.
    EXPECT_NE(print_rules::pdfFileName(job, QStringLiteral("Rana Khalil"), at.addSecs(1)), cases[0].file);
}

TEST(PrintRules, DefaultsComeFirstEachGroupInTheServersOrder) {
    // Ids 1, 2, 3, 4 with 2 and 4 as defaults must give 2, 4, 1, 3: the groups change places, but
    // nothing moves within a group.
    const QList<PrintDesign> sorted =
        print_rules::defaultsFirst({printRulesDesign(1, false), printRulesDesign(2, true),
                                    printRulesDesign(3, false), printRulesDesign(4, true)});
    QList<long long> rids;
    for (const PrintDesign& d : sorted) rids.append(d.rid);
    EXPECT_EQ(rids, (QList<long long>{2, 4, 1, 3}));
}

TEST(PrintRules, AStoredChoiceSelectsItsEntry) {
    // entryFor turns a stored id into a list index, and storedFor goes back. The stored value -1
    // stands for one extra entry after the designs, index 2 here; unknown ids such as 99 fall back
    // to index 0. With an empty list, index 0 is already that extra entry, so it is stored as -1.
    const QList<PrintDesign> two{printRulesDesign(5, true), printRulesDesign(3, false)};
    EXPECT_EQ(print_rules::entryFor(two, -1), 2);
    EXPECT_EQ(print_rules::entryFor(two, 3), 1);
    EXPECT_EQ(print_rules::entryFor(two, 99), 0);
    EXPECT_EQ(print_rules::entryFor(two, 0), 0);
    EXPECT_EQ(print_rules::entryFor({}, 0), 0);
    EXPECT_EQ(print_rules::storedFor(two, 1), 3);
    EXPECT_EQ(print_rules::storedFor(two, 2), -1);
    EXPECT_EQ(print_rules::storedFor({}, 0), -1);
}

TEST(PrintRules, ServerDesignsGetTheViewportBeforeTheFirstHeadEnd) {
    // The tags are in mixed case on purpose: the head's end must be found in any case and keep its
    // spelling. Were it rewritten, the search for it would give -1 and the order check would fail.
    const QString fitted =
        print_rules::fitToScreen(QStringLiteral("<html><HEAD><title>x</title></Head><body></body></html>"));
    const qsizetype meta = fitted.indexOf(QStringLiteral("width=device-width, initial-scale=1"));
    ASSERT_GE(meta, 0);
    EXPECT_LT(meta, fitted.indexOf(QStringLiteral("</Head>")));
    EXPECT_EQ(print_rules::fitToScreen(QStringLiteral("<p>no head</p>")), QStringLiteral("<p>no head</p>"));
}

TEST(PrintRules, OnlyAWidthChangeOfMoreThanOnePixelAsksForANewPreview) {
    // A difference of exactly 1 either way is still quiet. The 401.5 case shows that fractions
    // count: cut to 401 it would differ by only 1.
    EXPECT_FALSE(print_rules::wantsNewPreview(400, 401));
    EXPECT_FALSE(print_rules::wantsNewPreview(400, 399));
    EXPECT_TRUE(print_rules::wantsNewPreview(400, 401.5));
    EXPECT_TRUE(print_rules::wantsNewPreview(0, 320));
}

TEST(HtmlScrub, ScriptsEventsAndScriptAddressesAreRemoved) {
    // An unclosed script takes the rest of the text with it, and an event attribute goes together
    // with the space or slash before it. A script address keeps its quotes and its tail, but its
    // scheme becomes about:blank#, even when case, a leading space or a tab disguises it. The last
    // two rows must come back unchanged, including the plain word "on" in text.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("<p>a</p><script>alert(1)</script><p>b</p>"), QStringLiteral("<p>a</p><p>b</p>")},
        {QStringLiteral("<p>a</p><SCRIPT src=x.js></SCRIPT >"), QStringLiteral("<p>a</p>")},
        {QStringLiteral("<p>a</p><script>never closed"), QStringLiteral("<p>a</p>")},
        {QStringLiteral("<img src=x onerror=\"alert(1)\" alt=y>"), QStringLiteral("<img src=x alt=y>")},
        {QStringLiteral("<body onload='x()' ONCLICK=y()><td>1</td>"), QStringLiteral("<body><td>1</td>")},
        {QStringLiteral("<svg/onload=alert(1)>"), QStringLiteral("<svg>")},
        {QStringLiteral("<a href=\"javascript:alert(1)\">x</a>"),
         QStringLiteral("<a href=\"about:blank#alert(1)\">x</a>")},
        {QStringLiteral("<a href=' JaVa\tScript:x'>x</a>"), QStringLiteral("<a href='about:blank#x'>x</a>")},
        {QStringLiteral("<table><tr><td>Visits</td><td>12</td></tr></table>"),
         QStringLiteral("<table><tr><td>Visits</td><td>12</td></tr></table>")},
        {QStringLiteral("<p>Call us on weekdays</p>"), QStringLiteral("<p>Call us on weekdays</p>")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(html_scrub::inert(in), out) << in.toStdString();
}

}  // namespace
