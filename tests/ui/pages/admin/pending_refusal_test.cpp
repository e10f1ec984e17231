// A patient file changed on another desk since this desk opened it: "sync now" on the pending
// operations page tells that the server refused the change, and the list shows the refused entry
// with the patient's name and the server's reason, in each language; the desk keeps its edit.
#include <QGuiApplication>

#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/sync_service.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/pending/pending_ops_page.h"

using testing_support::run;

namespace {

struct RefusalCase {
    const char* lang;
    const char* patient;
    const char* allergy;
    const char* reason;  // what the server answers in that language
};

class PendingRefusalTest : public AdminUiTest {
  protected:
    QString textOf(const QString& key) {
        auto* t = find<KitText>(key);
        return t ? t->text() : QStringLiteral("<none>");
    }
    void speak(const char* lang) {
        run(L::setLang(QString::fromLatin1(lang)));
        const Qt::LayoutDirection direction =
            QString::fromLatin1(lang) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        window.setLayoutDirection(direction);
        QGuiApplication::setLayoutDirection(direction);
    }
};

TEST_F(PendingRefusalTest, AnEditOfAFileChangedOnAnotherDeskIsRefusedByNameAndKeptOnThisDesk) {
    signIn();
    const RefusalCase cases[] = {
        {"en", "Huda Ali", "Aspirin",
         "Not saved: the patient file of «Huda Ali» was changed on another device"},
        {"fr", "Hélène Haddad", "Aspirine",
         "Non enregistré : le dossier patient de «\u00A0Hélène Haddad\u00A0» a été modifié sur un autre "
         "appareil"},
        {"ar", "هدى علي", "أسبرين", "لم يُحفظ: ملف المريض «هدى علي» عُدّل على جهاز آخر"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.lang);
        speak(c.lang);
        MedPatient patient;
        patient.Name = QString::fromUtf8(c.patient);
        patient.Phone = "0933000111";
        run(MedStore::save(patient));
        ASSERT_TRUE(run(SyncService::trySync()).first);
        // The other desk adds an allergy to the same file, and the server takes it.
        ASSERT_TRUE(standIn.records().update(
            "clinic-a", testing_support::Family::Patients, patient.Id, [](OJson& row) {
                row["Safety"] = OJson::array({{{"Kind", 1}, {"Text", "Latex"}}});
            }));
        // This desk adds another to its copy.
        std::optional<MedPatient> mine = run(MedStore::get(patient.Id));
        ASSERT_TRUE(mine);
        mine->Safety.append(MedSafetyItem{1, QString::fromUtf8(c.allergy), ""});
        run(MedStore::save(*mine));
        const qint64 id = run(LocalStore::pending(AppSession::scope())).value(0).id;

        auto* page = open(new PendingOpsPage);
        ASSERT_TRUE(waitFor([page] { return page->ops().has_value(); }));
        tapKey("pendSyncNow");
        QDialog* notice = dialog("alert");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->findChild<KitText*>("alert-title")->text(), L::t("main.syncFail"));
        EXPECT_EQ(messageOf(notice), L::nf("svc.syncPartial", 1, {0, 1}));
        pictureDialogs("admin", QStringLiteral("refused-notice-") + c.lang);
        answerAlert();
        ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("pendReason-%1").arg(id)) != nullptr; }));
        EXPECT_EQ(textOf(QStringLiteral("pendKind-%1").arg(id)), L::t("med.kindPatient"));
        EXPECT_EQ(textOf(QStringLiteral("pendReason-%1").arg(id)),
                  L::t("pend.reason") + QString::fromUtf8(c.reason));
        EXPECT_TRUE(textOf(QStringLiteral("pendMeta-%1").arg(id)).endsWith(L::f("pend.attempts", {1})));
        pictureLanguages("admin", QStringLiteral("refused-list"), {c.lang}, 30);
        speak(c.lang);

        // The file opens with this desk's edit, still waiting to be sent; the server kept the other.
        const std::optional<MedPatient> opened = run(MedStore::get(patient.Id));
        ASSERT_TRUE(opened);
        ASSERT_EQ(opened->Safety.size(), 1);
        EXPECT_EQ(opened->Safety[0].Text, QString::fromUtf8(c.allergy));
        EXPECT_TRUE(opened->Dirty);
        EXPECT_EQ(run(LocalStore::pending(AppSession::scope())).size(), 1);
        const OJson there =
            standIn.records().row("clinic-a", testing_support::Family::Patients, patient.Id).value();
        EXPECT_EQ(there["Safety"][0]["Text"], "Latex");

        nav->pop();
        QCoreApplication::processEvents();
        auto db = run(LocalStore::db());
        run(db->exec("DELETE FROM PendingOp"));
    }
    speak("en");
}

}  // namespace
