#pragma once
// The patient file editor against the clinic server stand-in: Omar signed in, the editor pushed
// on the navigator, helpers that type, choose, save and read the stored record and its outbox.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>

#include "data/local/local_store.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/picker.h"
#include "sync/sync_service.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/parts/fold_card.h"

class PatientUiTest : public AdminUiTest {
  protected:
    void TearDown() override {
        closeDialogs();
        testing_support::run(SyncService::waitIdle());
        AdminUiTest::TearDown();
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
    QStringList cardOrder() {
        QStringList keys;
        auto* page = nav->top();
        QList<FoldCard*> cards = page->findChildren<FoldCard*>();
        std::sort(cards.begin(), cards.end(), [page](FoldCard* a, FoldCard* b) {
            return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
        });
        for (FoldCard* c : cards) keys << c->objectName().mid(QStringLiteral("foldCard-").size());
        return keys;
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
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                EXPECT_FALSE(pictures::save(d->grab().toImage(), QStringLiteral("patient"), name,
                                            QStringLiteral("dialog"))
                                 .isEmpty());
        for (const char* lang : {"en", "ar", "fr"}) {
            testing_support::run(L::setLang(QString::fromLatin1(lang)));
            window.setLayoutDirection(QString::fromLatin1(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                       : Qt::LeftToRight);
            relabel();
            QTest::qWait(40);
            EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("patient"), name,
                                        QString::fromLatin1(lang))
                             .isEmpty())
                << name.toStdString();
        }
        testing_support::run(L::setLang(QStringLiteral("en")));
        window.setLayoutDirection(Qt::LeftToRight);
        relabel();
    }

    QString offered;  // the question after the last save, if one was asked
};
