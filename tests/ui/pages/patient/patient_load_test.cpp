// The patient file editor's loading: every list read is asked for at once and the cards that need
// none of them are made meanwhile, yet the first frame shows what reading one list after another
// would, and a page closed at any point of the load stops without touching anything.
#include <QPointer>
#include <future>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/controls/busy_bar.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "support/pictures.h"
#include "ui/nav/nav.h"
#include "ui/pages/patient/patient_fixture.h"

class PatientLoadTest : public PatientUiTest {
  protected:
    // Rana with a guardian, an allergy, three visits (one cancelled), a lab result and two attachments.
    MedPatient fullFile() {
        const MedPatient huda = storedPatient("Huda Khalil", {{"SY", 1, "01098765432"}});
        MedPatient rana;
        rana.Name = "Rana Khalil";
        rana.Phone = "0933123456";
        rana.GuardianId = huda.Id;
        rana.GuardianRelation = "Mother";
        rana.Safety << MedSafetyItem{1, "penicillin", ""};
        MedPatientIdent d;
        d.Country = "SY";
        d.IdType = 1;
        d.Number = "01012345678";
        rana.Idents << d;
        run(MedStore::save(rana));
        const QList<std::pair<int, QDate>> visits{
            {1, QDate(2026, 10, 2)}, {2, QDate(2026, 12, 1)}, {1, QDate(2026, 11, 5)}};
        for (const auto& [status, day] : visits) {
            MedVisit v;
            v.PatientId = rana.Id;
            v.Status = status;
            v.VisitDate = QDateTime(day, QTime(9, 0));
            v.DoctorName = "Omar Haddad";
            run(MedStore::saveVisit(v));
        }
        auto db = run(LocalStore::db());
        insertRow(*db, "MedResult",
                  {{"Id", "r1"},
                   {"ApptId", "t-r1"},
                   {"PatientId", rana.Id},
                   {"CreatedAt", "2026-11-01T09:00:00"},
                   {"Lab", R"({"v":[{"n":"K","u":"mmol/L","v":"6.1","f":"H"}]})"}});
        for (const char* caption : {"x-ray", "report"})
            run(MedStore::addAttachment(rana.Id, std::nullopt, "photo", caption, QString(caption) + ".jpg",
                                        "image/jpeg", QByteArray("jpeg"), std::nullopt));
        return rana;
    }
};

TEST_F(PatientLoadTest, AStoredFileOpensWithTheRecordItsGuardianAndEveryListInPlace) {
    signIn();
    const MedPatient rana = fullFile();
    openEditor(rana.Id);
    // Cards made while the lists were read.
    auto* name = find<Field>("ptName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Rana Khalil");
    auto* phone = find<Field>("ptPhone");
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->text(), "0933123456");
    EXPECT_EQ(badgeOf("safety"), "1");
    EXPECT_EQ(badgeOf("ids"), "1");
    // Cards made from the lists and the guardian's record.
    EXPECT_EQ(summaryOf("guardian"), format::joinDot({"Huda Khalil", "Mother"}));
    EXPECT_EQ(badgeOf("visits"), "2");  // the cancelled visit is not counted
    EXPECT_EQ(badgeOf("lab"), "1");
    EXPECT_GE(labSeries("lab-series-K").second, 0);
    EXPECT_EQ(badgeOf("attachments"), "2");
    // Each card is on the page once: none made ahead is left over or shown twice.
    const QStringList keys = cardOrder();
    EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    EXPECT_EQ(keys, (QStringList{"safety", "visits", "lab", "devices", "attachments", "ids", "identity",
                                 "contact", "insurance", "guardian", "other"}));
    EXPECT_EQ(nav->top()->findChildren<Field*>("ptName").size(), 1);
}

TEST_F(PatientLoadTest, AMissingRecordLeavesABlankFormWithoutLists) {
    signIn();
    const MedPatient rana = fullFile();
    // The lists of an id whose record is not on the device are not shown for it.
    auto db = run(LocalStore::db());
    run(db->exec("DELETE FROM MedPatient WHERE Id = ?", {rana.Id}));
    openEditor(rana.Id);
    auto* name = find<Field>("ptName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(badgeOf("visits"), "");
    EXPECT_EQ(badgeOf("attachments"), "") << "its attachments were asked for with the record";
    EXPECT_EQ(nav->top()->findChild<QWidget*>("foldCard-lab"), nullptr);
    EXPECT_EQ(summaryOf("guardian"), L::t("fold.none"));
    EXPECT_EQ(nav->top()->findChildren<Field*>("ptName").size(), 1);
}

TEST_F(PatientLoadTest, APageClosedAtAnyPointOfItsLoadStopsAndWritesNothing) {
    signIn();
    const MedPatient rana = fullFile();
    const long long files = patientCount();
    const QDateTime updated = run(MedStore::get(rana.Id))->UpdatedAt;
    // Closed after so many turns of the event loop: before the record comes back, while the lists
    // are read, and around the last of them.
    for (int turns : {0, 1, 2, 3, 4, 6, 8, 12, 20}) {
        SCOPED_TRACE(turns);
        QPointer<PatientPage> page(new PatientPage(rana.Id));
        auto shown = nav->push(page.data());
        for (int i = 0; i < turns && page && page->loading(); ++i) QCoreApplication::processEvents();
        nav->pop();
        // Every read the page asked for ends, and its answer finds the page gone.
        EXPECT_TRUE(waitFor([&page] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull();
        }));
        run(MedStore::get(rana.Id));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(patientCount(), files);
    EXPECT_EQ(run(MedStore::get(rana.Id))->UpdatedAt, updated);
    // A page opened afterwards loads as usual.
    openEditor(rana.Id);
    EXPECT_EQ(badgeOf("visits"), "2");
}

TEST_F(PatientLoadTest, UntilTheFileIsReadItsHeaderStaysAtTheTopOverABarAcrossTheMiddle) {
    signIn();
    const MedPatient rana = fullFile();
    // The database is kept busy until the picture is taken, so the page's reads wait behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto db = run(LocalStore::db());
    QCoro::Task<> holding = db->wholeTransaction([released](SqliteConn&) { released.wait(); });
    auto* page = open(new PatientPage(rana.Id));
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->loading());
    QPointer<BusyBar> bar = page->findChild<BusyBar*>(QStringLiteral("patientLoading"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->_moving());
    EXPECT_EQ(bar->width(), page->width());
    QPointer<QWidget> header = page->findChild<QWidget*>(QStringLiteral("clinicHeader"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->geometry().top(), 0) << "the header stays at the top";
    const int top = header->geometry().bottom() + 1;
    EXPECT_NEAR(bar->mapTo(page, bar->rect().center()).y(), (top + page->height() - 1) / 2.0, 1)
        << "in the middle of the rest of the page";
    auto* save = page->findChild<QWidget*>(QStringLiteral("patientSave"));
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isVisible()) << "only the bar is shown under the header";
    EXPECT_TRUE(page->findChildren<FoldCard*>().isEmpty());
    EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("patient"),
                                QStringLiteral("editor-loading"), L::lang())
                     .isEmpty());

    release.set_value();
    run(std::move(holding));
    ASSERT_TRUE(waitFor([page] { return !page->loading(); }));
    ASSERT_TRUE(waitFor([&bar] { return bar.isNull(); })) << "the bar goes with the wait";
    QCoreApplication::processEvents();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->geometry().top(), 0);
    EXPECT_TRUE(save->isVisible());
    EXPECT_EQ(save->mapTo(page, save->rect().bottomLeft()).y(), page->height() - 1 - 10)
        << "the save bar is at the foot of the page";
    EXPECT_EQ(find<Field>("ptName")->text(), "Rana Khalil");
}
