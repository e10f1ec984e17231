// The number fields of the visit editor and the quick visit take what reads as a number (digits of
// every script, either decimal separator) and refuse any other text with the field's message,
// rather than store the digits found in it.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "support/pictures.h"

#include "nuv_ui/controls/picker.h"
#include "ui/pages/quick_visit/quick_visit_fixture.h"
#include "ui/pages/visit/visit_fixture.h"

namespace {

// Each table case types one text into one field, presses the save key and then takes one of two
// paths. A refused text must raise an alert naming the field, leave the page on top and store
// nothing; an accepted one must close the page and be read back from the store with the right
// value. The editor and the quick visit share this case type but have their own fixtures. The
// cases switch the language, so each fixture sets Arabic again in TearDown.
struct TypedNumberCase {
    const char* lang;
    const char* key;  // the field typed into
    const char* typed;
    const char* refusedBy;  // the label key the refusal names; none: stored
    // Run on the visit read back from the store. It is empty in the refused cases, which must
    // leave the loop body before it is called, as calling an empty std::function throws.
    std::function<bool(const MedVisit&)> stored;
};

class VisitNumbersTest : public VisitUiTest {
  protected:
    void TearDown() override {
        // Done here and not at the end of the test, because a failed ASSERT leaves the test body
        // early while TearDown still runs.
        testing_support::run(L::setLang(QStringLiteral("ar")));
        VisitUiTest::TearDown();
    }
};

TEST_F(VisitNumbersTest, TheEditorRefusesTextThatIsNoNumberAndStoresWhatReads) {
    // "7x2" must not end up as 72, and "1,70,5" is refused for its second separator although
    // "37,5" reads as 37.5. Spaces around a number do no harm: " 70.5 " is stored as 70.5.
    const TypedNumberCase cases[] = {
        {"ar", "vitalPulse", "7x2", "med.pulse", {}},
        {"en", "vitalTemp", "37.5 C", "med.temp", {}},
        {"fr", "vitalWeight", "soixante", "med.weight", {}},
        {"fr", "vitalHeight", "1,70,5", "med.height", {}},
        {"ar", "vitalPulse", "٧٢", nullptr, [](const MedVisit& v) { return v.Pulse == 72; }},
        {"fr", "vitalTemp", "37,5", nullptr, [](const MedVisit& v) { return v.TempC == 37.5; }},
        {"en", "vitalWeight", " 70.5 ", nullptr, [](const MedVisit& v) { return v.WeightKg == 70.5; }},
        {"ar", "vitalSpo2", "٩٨", nullptr, [](const MedVisit& v) { return v.SpO2 == 98; }},
    };
    for (const TypedNumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.key + " " + c.typed);
        testing_support::run(L::setLang(QString::fromLatin1(c.lang)));
        run(SyncService::waitIdle());
        VisitPage* page = openVisit();
        // The id is taken before saving, because an accepted case closes the page and the store is
        // then asked by id.
        const QString visitId = page->visit().Id;
        typeInto(page, "complaint", "fever");
        // The case texts hold Arabic digits in UTF-8; read as Latin-1, each byte would become a
        // character of its own.
        typeInto(page, c.key, QString::fromUtf8(c.typed));
        tapKey("visitDraft");
        if (c.refusedBy) {
            // Without an alert only the picture is skipped; the message itself is checked just
            // below.
            if (QDialog* told = dialog(QStringLiteral("alert")))
                pictures::save(told->grab().toImage(), QStringLiteral("visit"),
                               QStringLiteral("number-refused-") + QString::fromLatin1(c.key),
                               QString::fromLatin1(c.lang));
            EXPECT_EQ(answerAlert(), L::f("lab.badNumber", {L::t(QString::fromLatin1(c.refusedBy))}));
            QTest::qWait(20);
            EXPECT_EQ(nav->top(), page) << "the screen stays with its form";
            // One bad number holds back the whole visit, so the good complaint is not stored
            // either.
            EXPECT_FALSE(stored(visitId));
            EXPECT_EQ(find<Field>(c.key)->text(), QString::fromUtf8(c.typed)) << "what was typed stays";
            nav->pop();
            QCoreApplication::processEvents();
            continue;
        }
        ASSERT_TRUE(closed());
        const auto kept = stored(visitId);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(c.stored(*kept));
    }
}

TEST_F(VisitNumbersTest, ScrollingOverTheGlucoseTimingMovesThePageAndATemplateNumberMustReadAsOne) {
    VisitPage* page = openVisit();
    const QString visitId = page->visit().Id;
    typeInto(page, "complaint", "fever");
    auto* timing = find<Picker>("tpl-glucoseWhen");
    ASSERT_TRUE(timing);
    QScrollArea* area = nullptr;
    // Climbs from the picker to the nearest scroll area around it; the cast gives null for every
    // other kind of parent and the climb goes on.
    for (QWidget* w = timing->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(area);
    // The page must be longer than its view, or the bar could not move and the wheel check would
    // say nothing.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    const int before = area->verticalScrollBar()->value();
    // The combo must not hold the focus, so that the wheel reaches it as it does when the pointer
    // merely passes over.
    timing->combo()->clearFocus();
    const QPointF at = QPointF(timing->combo()->rect().center());
    // An angle of -120 is one notch of a common mouse wheel, turned to scroll down.
    QWheelEvent wheel(at, QPointF(timing->combo()->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(timing->combo(), &wheel);
    QCoreApplication::processEvents();
    EXPECT_EQ(find<Picker>("tpl-glucoseWhen")->shown(), 0) << "no timing chosen by the wheel";
    EXPECT_NE(area->verticalScrollBar()->value(), before);
    typeInto(page, "tpl-glucose", "14O");  // a letter O for the zero
    tapKey("visitDraft");
    // A template field is named in the alert by its caption, not by a label key. The first field
    // of the first template has to be the glucose one for this to match.
    const QString caption = visit_template::caption(MedTemplates::all()[0].fields[0]);
    EXPECT_EQ(answerAlert(), L::f("lab.badNumber", {caption}));
    EXPECT_FALSE(stored(visitId));
    // The same page is corrected and saved again, which shows that a refusal leaves the form
    // usable. The Arabic digits are stored as plain "140".
    typeInto(page, "tpl-glucose", "١٤٠");
    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    const auto kept = stored(visitId);
    ASSERT_TRUE(kept);
    // Both spacings are accepted, so the check does not depend on how the JSON is laid out.
    EXPECT_TRUE(kept->TemplateJson.contains("\"glucose\": \"140\"") ||
                kept->TemplateJson.contains("\"glucose\":\"140\""))
        << kept->TemplateJson.toStdString();
    // A timing that was never chosen leaves no key at all in the JSON, not an empty one.
    EXPECT_FALSE(kept->TemplateJson.contains("glucoseWhen")) << kept->TemplateJson.toStdString();
}

// This visit is in the store beforehand, so the proof of refusal is not a missing visit but a
// quantity that is still 1 after "2x" was typed.
TEST_F(VisitChargesUiTest, AChargeQuantityThatIsNoNumberIsRefusedAndTheStoredOneKept) {
    const MedVisit v = chargedVisit({charge(1, "Consultation", 1, 150)});
    VisitPage* page = openCharges(v.Id);
    typeInto(page, "chQty-0", "2x");
    tapKey("visitDraft");
    EXPECT_EQ(answerAlert(), L::f("lab.badNumber", {L::t("med.chQty")}));
    QTest::qWait(20);
    EXPECT_EQ(nav->top(), page);
    const auto kept = run(MedStore::getVisit(v.Id));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Charges.size(), 1);
    EXPECT_DOUBLE_EQ(kept->Charges[0].Qty, 1);
}

class QuickNumbersTest : public QuickVisitUiTest {
  protected:
    void TearDown() override {
        testing_support::run(L::setLang(QStringLiteral("ar")));
        QuickVisitUiTest::TearDown();
    }
};

TEST_F(QuickNumbersTest, TheQuickVisitRefusesTextThatIsNoNumberAndStoresWhatReads) {
    // "70kg" begins with a readable number and is still refused as a whole; it is not cut down to
    // 70.
    const TypedNumberCase cases[] = {
        {"ar", "qvPulse", "7x2", "med.pulse", {}},
        {"fr", "qvTemp", "trente-sept", "med.temp", {}},
        {"en", "qvWeight", "70kg", "med.weight", {}},
        {"ar", "qvPulse", "٧٢", nullptr, [](const MedVisit& v) { return v.Pulse == 72; }},
        {"fr", "qvTemp", "37,5", nullptr, [](const MedVisit& v) { return v.TempC == 37.5; }},
    };
    for (const TypedNumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.key + " " + c.typed);
        testing_support::run(L::setLang(QString::fromLatin1(c.lang)));
        QuickVisitPage* page = openQuick();
        const QString visitId = page->visit().Id;
        typeInto(page, "qvComplaint", "headache");
        typeInto(page, c.key, QString::fromUtf8(c.typed));
        // On the quick visit the closing key does the saving, so the refusal has to stop the visit
        // from being closed.
        tapKey("qvClose");
        if (c.refusedBy) {
            if (QDialog* told = dialog(QStringLiteral("alert")))
                pictures::save(told->grab().toImage(), QStringLiteral("visit"),
                               QStringLiteral("quick-number-refused-") + QString::fromLatin1(c.key),
                               QString::fromLatin1(c.lang));
            EXPECT_EQ(answerAlert(), L::f("lab.badNumber", {L::t(QString::fromLatin1(c.refusedBy))}));
            QTest::qWait(20);
            EXPECT_EQ(nav->top(), page);
            EXPECT_FALSE(stored(visitId));
            nav->pop();
            QCoreApplication::processEvents();
            continue;
        }
        ASSERT_TRUE(left());
        const auto kept = stored(visitId);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(c.stored(*kept));
    }
}

}  // namespace
