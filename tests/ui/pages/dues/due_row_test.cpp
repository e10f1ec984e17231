/*
 * Builds single DueRow widgets from a hand-made debtor, without a page or a database. One test
 * compares the texts and the accessible name in English, the other measures the height at several
 * widths and then clicks the row.
 */
#include "ui/pages/dues/due_row.h"

#include <gtest/gtest.h>
#include <QTest>

#include "core/l10n/l10n.h"
#include "ui/pages/page_shots.h"

namespace {

MedDebtor dueRowDebtor(const QString& name, long long fileNo, const QString& phone) {
    MedDebtor d(QStringLiteral("p1"));
    d.name = name;
    d.fileNo = fileNo;
    d.phone = phone;
    d.amount = 1250;
    d.count = 3;
    d.oldestText = QStringLiteral("2026-01-05T09:00:00");
    return d;
}

}  // namespace

TEST(DueRow, ShowsTheDebtorsTextsAndNamesItselfByNameAndAmount) {
    // Made before the switch to English, so that the language found here returns when the test
    // ends.
    const page_shots::LanguageKept kept;
    page_shots::useLanguage("en");
    struct Case {
        QString name;
        long long fileNo;
        QString shownName;
        QString fileText;
    };
    // The second debtor has neither name nor file number: a dash stands for the name, also in the
    // accessible name, and a text replaces "#0".
    const QList<Case> cases = {
        {"Rana Haddad", 120, "Rana Haddad", "#120"},
        {"", 0, QString::fromUtf8("—"), L::t("med.notUploaded")},  // a file not yet on the server
    };
    for (const Case& c : cases) {
        DueRow row(dueRowDebtor(c.name, c.fileNo, "0944 555 000"), {});
        EXPECT_EQ(row.name(), c.shownName);
        EXPECT_EQ(row.amount(), "1,250");
        EXPECT_TRUE(row.detail().startsWith(c.fileText)) << row.detail().toStdString();
        EXPECT_TRUE(row.detail().contains("0944 555 000"));
        EXPECT_TRUE(row.detail().contains(L::f("due.unpaid", {3})));
        EXPECT_EQ(row.accessibleName(), c.shownName + " 1,250");
    }
}

TEST(DueRow, GrowsWhenItsDetailWrapsAndOpensOnATap) {
    int taps = 0;
    DueRow row(dueRowDebtor("Rana Haddad", 120, "0944 555 000"), [&taps] { ++taps; });
    const int wide = row.heightForWidth(900);
    EXPECT_GT(row.heightForWidth(120), wide);                   // the detail takes its second line
    EXPECT_EQ(row.heightForWidth(60), row.heightForWidth(40));  // never more than two lines
    // No layout holds this row, so the test itself gives it the height it asks for before drawing
    // and clicking.
    row.resize(400, row.heightForWidth(400));
    row.show();
    page_shots::save(&row, "due-row");
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.rect().center());
    EXPECT_EQ(taps, 1);
}
