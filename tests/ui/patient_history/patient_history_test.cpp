// The history panel beside a visit: which earlier visits it lists and how, the newest lab value
// per test, the empty and failed states, and the tap that opens an earlier visit.
#include "ui/patient_history/patient_history.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/text/format.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "support/async.h"
#include "ui/pages/admin/admin_fixture.h"

using testing_support::run;

namespace {

// Each test starts signed in, with one saved patient and no visits or results added by this class.
// The helpers write records to the local store first and openPanel then builds a new panel that
// reads them, so a record added later needs another openPanel.
class PatientHistoryTest : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        pictureLangs = {"en", "ar", "fr"};
        signIn();
        patient.Id = MedStore::newId();
        patient.Name = QStringLiteral("Rana Khalil");
        run(MedStore::save(patient));
    }

    // A visit of the patient `daysAgo` days back, changed by `edit` first.
    MedVisit visit(int daysAgo, const std::function<void(MedVisit&)>& edit = {}) {
        MedVisit v;
        v.Id = MedStore::newId();
        v.PatientId = patient.Id;
        v.Status = 1;
        v.DoctorName = QStringLiteral("Omar Haddad");
        // Both dates get the same time, so the newest-first order does not depend on which of them
        // is compared.
        v.VisitDate = v.CreatedAt = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(10, 0));
        // The default is an empty function, and calling that would throw.
        if (edit) edit(v);
        run(MedStore::saveVisit(v));
        return v;
    }
    // Writes the row straight into the table. The appointment id is made up from the result's id
    // and no visit is saved for it, so a test can have lab results with an empty visit list.
    void result(const QString& id, const QDateTime& at, const QString& lab) {
        auto db = run(LocalStore::db());
        insertRow(*db, "MedResult",
                  {{"Id", id},
                   {"ApptId", "t-" + id},
                   {"PatientId", patient.Id},
                   {"CreatedAt", format::iso(at)},
                   {"Lab", lab}});
    }

    // The panel on a page of its own, loaded.
    PatientHistory* openPanel(const QString& currentVisitId = {}) {
        auto* page = new QWidget;
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        // Tapped ids are gathered in the order they arrive, so a test can check both which visit
        // was handed over and how often.
        panel = new PatientHistory(patient.Id, currentVisitId, [this](const QString& id) { opened << id; });
        box->addWidget(panel);
        open(page);
        // The pointer is checked on every round because the panel may be destroyed while waiting.
        // This is an EXPECT since a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(waitFor([this] { return panel && !panel->loading(); }));
        // Handles what loading has posted, so that positions are settled before listedIds compares
        // them.
        QCoreApplication::processEvents();
        return panel;
    }
    // The ids of the listed visits, top to bottom.
    QStringList listedIds() {
        QStringList ids;
        QList<QWidget*> boxes;
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (w->objectName().startsWith("hist-") && !w->objectName().startsWith("hist-test-")) boxes << w;
        // findChildren follows the object tree, not the screen, so the boxes are sorted by their
        // height on the panel. The positions are mapped to the panel because the boxes need not
        // share a parent.
        std::sort(boxes.begin(), boxes.end(), [this](QWidget* a, QWidget* b) {
            return a->mapTo(panel, QPoint()).y() < b->mapTo(panel, QPoint()).y();
        });
        // Cuts the five characters of "hist-", leaving the visit's id.
        for (QWidget* w : boxes) ids << w->objectName().mid(5);
        return ids;
    }
    // Gives an empty list when no such line exists, so one comparison covers a missing line, a
    // wrong text and a line drawn twice.
    QStringList textsIn(QWidget* root, const QString& key) {
        QStringList out;
        for (KitText* t : root->findChildren<KitText*>(key)) out << t->text();
        return out;
    }

    MedPatient patient;
    // Turns null when its page is deleted, for example once another panel has been opened, instead
    // of pointing at freed memory.
    QPointer<PatientHistory> panel;
    QStringList opened;
};

// Wraps the measured values, given as JSON objects already parted by commas, in the array the Lab
// column holds.
QString histLab(const QString& values) {
    return QStringLiteral(R"({"v":[)") + values + QStringLiteral("]}");
}

}  // namespace

TEST_F(PatientHistoryTest, ListsAtMostTheThirtyNewestVisitsLessTheCurrentAndTheCancelled) {
    QStringList ids;  // newest first
    // Days 1 to 31 make one visit more than the limit. The 30 read are days 1 to 30; leaving out
    // day 1 as the current visit lists days 2 to 30, which is 29.
    for (int d = 1; d <= 31; ++d) ids << visit(d).Id;
    openPanel(ids.first());
    // The limit of 30 holds before the current visit is left out, so the oldest is never read.
    EXPECT_EQ(listedIds(), ids.mid(1, 29));

    // Dated today, it is the newest of all, so the 30 read are this one and days 1 to 29. Without
    // it and the current visit, days 2 to 29 remain: 28.
    const MedVisit cancelled = visit(0, [](MedVisit& v) { v.Status = 2; });
    openPanel(ids.first());
    EXPECT_FALSE(listedIds().contains(cancelled.Id));
    EXPECT_EQ(listedIds().size(), 28);  // the cancelled visit took a place among the 30 read
}

TEST_F(PatientHistoryTest, TellsWhenThereIsNothingEarlier) {
    const MedVisit current = visit(0);
    // A second visit exists, but it is cancelled, so the history still counts as empty.
    visit(5, [](MedVisit& v) { v.Status = 2; });
    openPanel(current.Id);
    auto* none = panel->findChild<KitText*>("histNone");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), L::t("hist.none"));
    EXPECT_EQ(none->style().color, C::muted());
    // The message stands in place of the scrolling list, not inside it.
    EXPECT_EQ(panel->findChild<QScrollArea*>("patientHistory"), nullptr);
    picture("history-none");
}

TEST_F(PatientHistoryTest, AVisitShowsItsDateDoctorComplaintDiagnosesAndPrescription) {
    struct Case {
        const char* name;
        std::function<void(MedVisit&)> edit;
        QString head, complaint, dx, rx;  // empty: no such line
    };
    const QString day = format::ymd(QDate::currentDate().addDays(-2));
    const QList<Case> cases{
        {"everything",
         [](MedVisit& v) {
             // Only the first line of the complaint is shown, without the blanks around it.
             v.Complaint = "  Cough for a week\nworse at night";
             // A diagnosis without a code is shown by its name alone, with no gap where the code
             // would stand.
             v.Dx = {MedDx{"J20.9", "Acute bronchitis"}, MedDx{"", "Fever"}};
             // The second medicine has no dose, so its name stands alone after the comma.
             v.Rx = MedRx(MedStore::newId(), {}, {},
                          {MedRxLine{"Amoxicillin", {}, "500 mg"}, MedRxLine{"Paracetamol", {}, {}}});
         },
         day + " · Omar Haddad", "Cough for a week", L::t("med.dx") + ": J20.9 Acute bronchitis، Fever",
         "℞ Amoxicillin 500 mg، Paracetamol"},
        {"blank complaint, no doctor",
         [](MedVisit& v) {
             v.Complaint = "   ";
             // Without a doctor the separator goes too, and the heading is the bare date.
             v.DoctorName = "";
         },
         day, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MedVisit v = visit(2, c.edit);
        openPanel();
        // The visits of earlier cases stay in the store with the same date, so the box is found by
        // its id and not by its place.
        QWidget* box = panel->findChild<QWidget*>("hist-" + v.Id);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(textsIn(box, "histVisitHead"), QStringList{c.head});
        EXPECT_EQ(textsIn(box, "histComplaint"),
                  c.complaint.isEmpty() ? QStringList{} : QStringList{c.complaint});
        EXPECT_EQ(textsIn(box, "histDx"), c.dx.isEmpty() ? QStringList{} : QStringList{c.dx});
        EXPECT_EQ(textsIn(box, "histRx"), c.rx.isEmpty() ? QStringList{} : QStringList{c.rx});
    }
    EXPECT_EQ(panel->findChild<KitText*>("histTestsHead"), nullptr);  // no lab results, no lab heading
    ASSERT_NE(panel->findChild<KitText*>("histVisitsHead"), nullptr);
    picture("history-visits");
}

TEST_F(PatientHistoryTest, EachTestShowsItsNewestValueAndTwelveAtMost) {
    // An older result flags potassium; the newest one holds it normal and flags HbA1c and sodium.
    result("r1", QDateTime(QDate(2026, 11, 1), QTime(9, 0)),
           histLab(R"({"n":"K","u":"mmol/L","v":"2.4","f":"LL"})"));
    // The second test has both "n" and "ne"; its line is expected under the "ne" name, and its key
    // is that name in lower case. Sodium has no unit, and its value must show no extra blank for
    // it.
    QString many =
        R"({"n":"K","u":"mmol/L","v":"4.1","f":""},{"n":"خضاب سكري","ne":"HbA1c","u":"%","v":"6.4","f":"H"},)"
        R"({"n":"Na","u":"","v":"118","f":"LL"})";
    // Each piece begins with its own comma because three tests are already in the text. Ten more
    // make 13, one above the limit.
    for (int i = 1; i <= 10; ++i) many += QStringLiteral(R"(,{"n":"T%1","u":"","v":"%1","f":""})").arg(i);
    result("r2", QDateTime(QDate(2026, 12, 10), QTime(9, 0)), histLab(many));
    openPanel();
    struct Line {
        const char* key;
        QString name, value;
        QColor color;
        bool bold;
    };
    // The flag decides arrow, colour and weight together: none gives plain ink, H one arrow up in
    // amber, LL two arrows down in the danger colour. Potassium was LL in the older result, so
    // plain ink here shows that its flag comes from the newest one too.
    const QList<Line> lines{
        {"n:k", "K", "4.1 mmol/L", C::ink(), false},
        {"n:hba1c", "HbA1c", "6.4 % ↑", C::amber(), true},
        {"n:na", "Na", "118 ↓↓", C::danger(), true},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.key);
        QWidget* line = panel->findChild<QWidget*>(QStringLiteral("hist-test-") + QString::fromUtf8(l.key));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(textsIn(line, "histTestName"), QStringList{l.name});
        auto* value = line->findChild<KitText*>("histTestValue");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), l.value);
        EXPECT_EQ(value->style().color, l.color);
        EXPECT_EQ(value->style().weight > 400, l.bold);
        EXPECT_EQ(textsIn(line, "histTestDate"), QStringList{"2026-12-10"});
    }
    // 13 tests were measured: the 13th is not drawn.
    EXPECT_EQ(panel->findChildren<KitText*>("histTestName").size(), PatientHistory::maxTests);
    // Potassium, HbA1c and sodium take three of the 12 places and T1 to T9 the other nine, so T10
    // is the one left out.
    EXPECT_NE(panel->findChild<QWidget*>("hist-test-n:t9"), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>("hist-test-n:t10"), nullptr);
    EXPECT_EQ(panel->findChild<KitText*>("histVisitsHead"), nullptr);  // lab results only
    picture("history-labs");
}

TEST_F(PatientHistoryTest, TappingAnEarlierVisitHandsItsIdToTheHost) {
    const MedVisit earlier = visit(4);
    // No current visit is named, so the only visit is not left out of the list.
    openPanel();
    tapKey("hist-" + earlier.Id);
    EXPECT_EQ(opened, QStringList{earlier.Id});
}

TEST_F(PatientHistoryTest, ARecordThatCannotBeReadIsToldInsteadOfAnEndlessSpinner) {
    visit(4);
    // The table is dropped after the visit is saved and before the panel opens, so the failure
    // falls in the panel's own reading.
    run(LocalStore::current()->exec("DROP TABLE MedVisit"));
    // This waits for loading to end, so it also checks that a failed read ends it.
    openPanel();
    auto* error = panel->findChild<KitText*>("histError");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->text().startsWith(L::t("error") + ": ")) << error->text().toStdString();
    EXPECT_EQ(panel->findChild<QWidget*>("histLoading"), nullptr);
}
