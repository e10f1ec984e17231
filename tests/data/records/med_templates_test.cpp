/*
 * Pins the built-in visit templates and the helpers around them: lookup by id, choice of a
 * template from a free-text specialty, translated words, tooth colours and the body mass, delivery
 * date and gestational age sums. Most checks loop over a table of inputs and expected results,
 * with the input streamed into the failure text. Interface language and time zone belong to the
 * whole process, so a test that changes one has to set it again before the next test runs.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <ctime>

#include "core/l10n/l10n.h"
#include "data/records/med_templates.h"
#include "support/async.h"
#include "support/utf8.h"

using testing_support::run;

namespace {

// The language outlives a test, so it is set to Arabic on both sides: SetUp gives the first checks
// a known start, and TearDown undoes the switch to French even when an assertion has failed.
class TemplateWords : public ::testing::Test {
  protected:
    void SetUp() override { use("ar"); }
    void TearDown() override { use("ar"); }
    static void use(const char* lang) { run(L::setLang(QString::fromLatin1(lang))); }
};

TEST(VisitTemplates, FiveTemplatesInOrderWithTheirFields) {
    QStringList ids;
    for (const MedTemplate& t : MedTemplates::all()) ids << t.id;
    EXPECT_EQ(ids, QStringList({"general", "dental", "peds", "obgyn", "eye"}));

    struct Case {
        const char* id;
        int fields;
        bool dental;
        const char* firstField;
        const char* lastField;
    };
    const Case cases[] = {{"general", 4, false, "glucose", "chronicNote"},
                          {"dental", 3, true, "oralHygiene", "anesthesia"},
                          {"peds", 5, false, "headCirc", "development"},
                          {"obgyn", 8, false, "lmp", "ultrasound"},
                          {"eye", 7, false, "vaR", "fundus"}};
    for (const Case& c : cases) {
        const MedTemplate* t = MedTemplates::byId(c.id);
        // An ASSERT, because t is dereferenced straight after and byId returns null for an id it
        // does not know.
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->fields.size(), c.fields) << c.id;
        EXPECT_EQ(t->dental, c.dental) << c.id;
        EXPECT_EQ(t->fields.first().id, c.firstField) << c.id;
        EXPECT_EQ(t->fields.last().id, c.lastField) << c.id;
        // Field ids must be unique within one template; the set starts empty for each template, so
        // two templates may share an id.
        QSet<QString> keys;
        for (const MedField& f : t->fields) {
            EXPECT_FALSE(keys.contains(f.id)) << f.id.toStdString();
            keys.insert(f.id);
            // Choices exist exactly when the kind is choice. Code may therefore dereference
            // choices after checking the kind, as the "when" check below does.
            EXPECT_EQ(f.choices.has_value(), f.kind == MedFieldKind::choice) << f.id.toStdString();
        }
    }
    // An unknown id gives null and not the general template; falling back to general is the work
    // of forSpecialty alone.
    EXPECT_EQ(MedTemplates::byId("surgery"), nullptr);

    const MedField& glucose = MedTemplates::byId("general")->fields[0];
    EXPECT_EQ(glucose.kind, MedFieldKind::number);
    EXPECT_EQ(glucose.unit, QString("mg/dL"));
    // The label field holds the Arabic text itself, whereas shownLabel() follows the interface
    // language.
    EXPECT_EQ(glucose.label, u8("سكر الدم"));
    const MedField& when = MedTemplates::byId("general")->fields[1];
    EXPECT_EQ(*when.choices, QStringList({"fasting", "random", "postprandial"}));
    EXPECT_FALSE(when.unit);
    EXPECT_EQ(MedTemplates::byId("obgyn")->fields[0].kind, MedFieldKind::date);
    EXPECT_EQ(MedTemplates::byId("eye")->fields[2].unit, QString("mmHg"));
    EXPECT_EQ(medFieldKindText(MedFieldKind::longText), "MedFieldKind.longText");
    EXPECT_EQ(medFieldKindText(MedFieldKind::number), "MedFieldKind.number");
}

TEST(VisitTemplates, SpecialtyChoosesTheTemplate) {
    struct Case {
        const char* specialty;
        const char* id;
    };
    // Matching ignores letter case and surrounding blanks, and anything unrecognised gives
    // "general". A stem found inside a word must not count: "Orthopedics" contains "ped" and
    // "Accident" contains "dent", yet both stay general. When two stems match, dental wins over
    // peds, as "Pediatric dentistry" shows. Arabic words match with or without the article, and
    // also behind a joined preposition.
    const Case cases[] = {
        {"", "general"},
        {"   ", "general"},
        {"General / internal", "general"},
        {"Dentistry", "dental"},
        {"DENTISTRY", "dental"},
        {"Pediatrics", "peds"},
        {"pEdIaTrIcS", "peds"},
        {"Obstetrics & gynecology", "obgyn"},
        {"Ophthalmology", "eye"},
        {"طب الأسنان", "dental"},
        {"أطفال", "peds"},
        {"نسائية وتوليد", "obgyn"},
        {"عينية", "eye"},
        // The clinic's own specialty list, in the three languages.
        {"Orthopedics", "general"},
        {"Orthopédie", "general"},
        {"جراحة العظام", "general"},
        {"طب الأطفال", "peds"},
        {"Pédiatrie", "peds"},
        {"Dentisterie", "dental"},
        {"طب العيون", "eye"},
        {"Ophtalmologie", "eye"},
        {"النسائية والتوليد", "obgyn"},
        {"Gynécologie-obstétrique", "obgyn"},
        {"  Internal   medicine ", "general"},
        {"Cardiology", "general"},
        // Free text: the stems must open a word.
        {"Accident & emergency", "general"},
        {"Orthopedic surgery", "general"},
        {"Pediatric dentistry", "dental"},
        {"Dental surgeon", "dental"},
        {"Paediatric pediatrician", "peds"},
        {"Gynaecology", "obgyn"},
        {"Emergency medicine", "general"},
        {"Gyn clinic", "obgyn"},
        {"obstetrician", "obgyn"},
        {"Ophthalmic surgeon", "eye"},
        {"جراحة أسنان", "dental"},
        {"عيادة للأطفال", "peds"},
        {"أمراض النسائية", "obgyn"},
        {"جراحة العين", "eye"},
        {"Family medicine", "general"},
    };
    for (const Case& c : cases) EXPECT_EQ(MedTemplates::forSpecialty(u8(c.specialty)), c.id) << c.specialty;
}

TEST_F(TemplateWords, WordsFollowTheInterfaceLanguageAndUnknownKeysShowThemselves) {
    EXPECT_EQ(MedTemplates::choiceText("fasting"), u8("صائم"));
    EXPECT_EQ(MedTemplates::toothStateText("rct"), u8("معالجة لبية"));
    EXPECT_EQ(MedTemplates::procedureText("xray"), u8("صورة شعاعية"));
    EXPECT_EQ(MedTemplates::byId("peds")->shownName(), u8("أطفال"));
    EXPECT_EQ(MedTemplates::byId("peds")->fields[0].shownLabel(), u8("محيط الرأس"));
    // Under French these words come out in English, so the expected texts below are English on
    // purpose.
    use("fr");
    EXPECT_EQ(MedTemplates::choiceText("postprandial"), "After meal");
    EXPECT_EQ(MedTemplates::toothStateText("extract"), "To extract");
    EXPECT_EQ(MedTemplates::procedureText("ortho"), "Orthodontics");
    EXPECT_EQ(MedTemplates::byId("peds")->shownName(), "Pediatrics");
    EXPECT_EQ(MedTemplates::byId("eye")->fields[0].shownLabel(), "Visual acuity right");
    // A key without a translation is returned unchanged, so a stored value outside the list still
    // shows.
    EXPECT_EQ(MedTemplates::choiceText("sometimes"), "sometimes");
    EXPECT_EQ(MedTemplates::toothStateText(""), "");
    EXPECT_EQ(MedTemplates::procedureText("laser"), "laser");
    // The list sizes are fixed here; adding or dropping a word means changing the matching count.
    EXPECT_EQ(MedTemplates::choiceWords().size(), 16);
    EXPECT_EQ(MedTemplates::toothStates().size(), 10);
    EXPECT_EQ(MedTemplates::procedures().size(), 12);
    EXPECT_EQ(MedTemplates::procedures().first().key, "exam");
}

TEST(VisitTemplates, ToothStateColours) {
    EXPECT_EQ(MedTemplates::toothStateColor("caries"), "#f6c453");
    EXPECT_EQ(MedTemplates::toothStateColor("extract"), "#a83a46");
    // White is the answer for the empty state and for any unknown key. Keys are case-sensitive, so
    // "Caries" is unknown too.
    EXPECT_EQ(MedTemplates::toothStateColor(""), "#ffffff");
    EXPECT_EQ(MedTemplates::toothStateColor("Caries"), "#ffffff");
}

TEST(VisitTemplates, BodyMassIndexRoundsToATenthWithHalvesToEven) {
    struct Case {
        double kg;
        double cm;
        double bmi;
    };
    // Weight is divided by the square of the height in metres. 97 kg at 200 cm gives 97 / 4 =
    // 24.25, which rounds to the even tenth 24.2, while 97.4 kg gives 24.35 and rounds to 24.4. A
    // zero or negative weight or height gives 0 instead of a division by zero or a negative index.
    const Case cases[] = {{70, 175, 22.9},   {97, 200, 24.2},  {97.4, 200, 24.4}, {72, 170, 24.9},
                          {0, 175, 0},       {70, -175, 0},    {70, 0, 0},        {-1, 170, 0},
                          {100, 100, 100.0}, {48.5, 100, 48.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(MedTemplates::bmi(c.kg, c.cm), c.bmi) << c.kg << " " << c.cm;
}

TEST(VisitTemplates, ExpectedDeliveryIs280CalendarDaysOn) {
    EXPECT_EQ(MedTemplates::edd(QDate(2024, 3, 1)), QDate(2024, 12, 6));
    // This span crosses 29 February 2024, so the leap day is counted among the 280.
    EXPECT_EQ(MedTemplates::edd(QDate(2023, 5, 31)), QDate(2024, 3, 6));
}

TEST(VisitTemplates, GestationalAgeCountsCalendarDays) {
    // In a zone with clock changes, where a day between two local midnights can last 23 hours.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Changing the variable is not enough by itself; tzset makes the C library read it again.
    tzset();
    struct Case {
        QDate lmp;
        QDate visit;
        int weeks;
        int days;
    };
    // 1 to 20 January is 19 days, so 2 weeks and 5 days. A visit before the first date gives 0 and
    // 0, not a negative age. 1 March to 5 April 2026 is 35 days but one hour short of 35 times 24
    // hours, so counting elapsed hours would give 4 weeks and 6 days.
    const Case cases[] = {
        {QDate(2026, 1, 1), QDate(2026, 1, 20), 2, 5},
        {QDate(2026, 1, 20), QDate(2026, 1, 1), 0, 0},
        {QDate(2026, 1, 1), QDate(2026, 1, 1), 0, 0},
        // Across the spring and autumn clock changes the count stays whole.
        {QDate(2026, 3, 1), QDate(2026, 4, 5), 5, 0},
        {QDate(2025, 10, 1), QDate(2025, 11, 5), 5, 0},
        {QDate(2024, 2, 1), QDate(2024, 3, 1), 4, 1},
    };
    // The checks in this loop are EXPECTs, so a mismatch does not leave the test before the zone
    // is restored.
    for (const Case& c : cases) {
        const auto [weeks, days] = MedTemplates::gestationalAge(c.lmp, c.visit);
        EXPECT_EQ(weeks, c.weeks) << c.lmp.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(days, c.days) << c.lmp.toString(Qt::ISODate).toStdString();
    }
    // A null array means TZ was not set at all, which differs from set but empty; it is removed
    // again in that case so later tests see the environment as it was.
    if (savedTz.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", savedTz);
    }
    tzset();
}

}  // namespace
