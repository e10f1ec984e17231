#pragma once
// Screens of one patient's records against the clinic server stand-in: Rana Khalil as the patient
// the screens show, helpers that run the store's tasks, change the session's essentials, read the
// texts and folding cards of the page on top and keep its pictures in the three languages.
#include <QCoreApplication>
#include <QDateTime>
#include <QPoint>
#include <algorithm>
#include <functional>

#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/sync_service.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/parts/fold_card.h"

class ClinicPatientUiTest : public AdminUiTest {
  protected:
    template <class T>
    static T run(QCoro::Task<T>&& task) {
        return testing_support::run(std::move(task));
    }
    static void run(QCoro::Task<>&& task) { testing_support::run(std::move(task)); }

    // A sync a save started in the background ends before the session does.
    void TearDown() override {
        run(SyncService::waitIdle());
        AdminUiTest::TearDown();
    }

    // Omar signed in online (the essentials changed by `edit` first) and the patient's identity
    // filled in, not yet stored.
    void signInForPatient(const std::function<void(OJson&)>& edit = {}) {
        signIn(edit);
        patient.Id = MedStore::newId();
        patient.Name = QStringLiteral("Rana Khalil");
        patient.Gender = 2;
        patient.BirthDate = QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    }

    // The essentials of this session changed in memory, as a new sign-in would give them.
    static void essentials(const std::function<void(MedEssentials&)>& change) {
        MedEssentials m = AppSession::med();
        change(m);
        AppSession::setMed(m);
    }

    QString textOf(const QString& key) {
        auto* t = find<KitText>(key);
        return t ? t->text() : QStringLiteral("<none>");
    }
    // The keys of the page's folding cards, top to bottom.
    static QStringList cardKeys(QWidget* page) {
        QList<FoldCard*> cards = page->findChildren<FoldCard*>();
        std::sort(cards.begin(), cards.end(), [page](FoldCard* a, FoldCard* b) {
            return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
        });
        QStringList keys;
        for (FoldCard* c : cards) keys << c->objectName().mid(QStringLiteral("foldCard-").size());
        return keys;
    }

    // Saves the window as pictures/<area>/<name>-<lang>.png in English, Arabic and French, each
    // language given `settleMs` to draw itself.
    void pictureEveryLang(const QString& area, const QString& name, int settleMs) {
        pictureLanguages(area, name, {"en", "ar", "fr"}, settleMs);
    }

    MedPatient patient;
};
