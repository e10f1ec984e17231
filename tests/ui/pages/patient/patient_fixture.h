#pragma once
// The patient file editor against the clinic server stand-in: Omar signed in, the editor pushed
// on the navigator, helpers that type, choose, save and read the stored record and its outbox.
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <utility>

#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "ui/pages/patient/clinic_patient_fixture.h"
#include "ui/pages/patient/patient_lab_list.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/parts/fold_card.h"

class PatientUiTest : public ClinicPatientUiTest {
  protected:
    void TearDown() override {
        closeDialogs();
        ClinicPatientUiTest::TearDown();
    }

    PatientPage* openEditor(std::optional<QString> id = std::nullopt, std::optional<QString> focus = {}) {
        auto* page = open(new PatientPage(std::move(id), std::move(focus)));
        EXPECT_TRUE(waitFor([page] { return !page->loading(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // A stored patient of the clinic with the documents given as (country, type, number).
    MedPatient storedPatient(const QString& name, QList<std::tuple<QString, int, QString>> docs = {}) {
        MedPatient p;
        p.Name = name;
        for (const auto& [country, type, number] : docs) {
            MedPatientIdent d;
            d.Country = country;
            d.IdType = type;
            d.Number = number;
            p.Idents << d;
        }
        testing_support::run(MedStore::save(p));
        return p;
    }
    void type(const QString& key, const QString& text) { typeInto(nav->top(), key, text); }
    void choose(const QString& key, int index) {
        auto* picker = find<Picker>(key);
        ASSERT_NE(picker, nullptr) << key.toStdString();
        picker->combo()->setCurrentIndex(index);
        emit picker->combo()->activated(index);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Presses Save; gives the alert's message, or the empty text when the page closed instead. The
    // offer of a visit after a first save is answered with `startVisit` and its text kept in `offered`.
    QString save(PatientPage* page, bool startVisit = false) {
        QPointer<PatientPage> watched(page);
        offered.clear();
        tapKey(QStringLiteral("patientSave"));
        waitFor([&] {
            return !watched || nav->top() != watched || dialogOpen(QStringLiteral("alert")) ||
                   dialogOpen(QStringLiteral("confirm"));
        });
        if (dialogOpen(QStringLiteral("alert"))) return answerAlert();
        if (dialogOpen(QStringLiteral("confirm"))) {
            offered = answerConfirm(startVisit);
            waitFor([&] { return !watched || nav->top() != watched; });
        }
        return {};
    }
    bool cardOpen(const QString& key) {
        auto* card = nav->top()->findChild<FoldCard*>(QStringLiteral("foldCard-") + key);
        return card && card->isOpen();
    }
    QStringList cardOrder() { return cardKeys(nav->top()); }
    // The lab card's list and the row of the test's control key ("lab-series-" and its name); -1 when
    // the list has no such row.
    std::pair<PatientLabList*, int> labSeries(const QString& key) {
        auto* list = find<PatientLabList>(QStringLiteral("labSeries"));
        return {list, list ? list->indexOfKey(key) : -1};
    }
    // A tap on the lab test's row, as a user's at its middle.
    void tapLabSeries(const QString& key) {
        const auto [list, row] = labSeries(key);
        ASSERT_NE(list, nullptr);
        ASSERT_GE(row, 0) << key.toStdString();
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
        QCoreApplication::processEvents();
    }
    // What a card shows under its title while closed, and the value of its badge.
    QString summaryOf(const QString& card) {
        auto* c = find("foldCard-" + card);
        auto* summary = c ? c->findChild<KitText*>("fold-summary") : nullptr;
        return summary ? summary->text() : QString();
    }
    QString badgeOf(const QString& card) {
        auto* c = find("foldCard-" + card);
        auto* badge = c ? c->findChild<QWidget*>("fold-badge") : nullptr;
        return badge ? badge->accessibleName() : QString();
    }
    long long patientCount() {
        auto db = testing_support::run(LocalStore::db());
        return testing_support::run(db->scalarInt(QStringLiteral("SELECT COUNT(*) FROM MedPatient")));
    }
    long long outboxOf(const QString& kind) {
        auto db = testing_support::run(LocalStore::db());
        return testing_support::run(
            db->scalarInt(QStringLiteral("SELECT COUNT(*) FROM PendingOp WHERE Kind = ?"), {kind}));
    }
    std::optional<MedPatient> onlyPatientNamed(const QString& name) {
        const QList<MedPatient> found =
            testing_support::run(MedStore::search(AppSession::clinicScope(), name));
        for (const MedPatient& p : found)
            if (p.Name == name) return testing_support::run(MedStore::get(p.Id));
        return std::nullopt;
    }

    // Scrolls the editor so that the card's top is in view, for its picture.
    void showCard(const QString& key) {
        auto* scroll = nav->top()->findChild<QScrollArea*>(QStringLiteral("patientScroll"));
        auto* card = nav->top()->findChild<FoldCard*>(QStringLiteral("foldCard-") + key);
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(card, nullptr) << key.toStdString();
        scroll->verticalScrollBar()->setValue(card->mapTo(scroll->widget(), QPoint()).y());
        QCoreApplication::processEvents();
    }

    // Keeps pictures/patient/<name>-<lang>.png in Arabic, English and French, and an open dialog,
    // a window of its own, as <name>-dialog.png in the language it was opened in.
    void pictureAll(const QString& name) {
        pictureDialogs(QStringLiteral("patient"), name);
        pictureEveryLang(QStringLiteral("patient"), name, 40);
    }

    QString offered;  // the question after the last save, if one was asked
};
