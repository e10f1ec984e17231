// The reference catalogues: loading (and its failures), the diagnosis and drug searches, the allergy check.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/env/app_assets.h"
#include "core/log/crash.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"
#include "data/records/med_visit.h"
#include "data/store/med_ref.h"
#include "support/async.h"
#include "support/utf8.h"

using testing_support::run;

// Each test gets its own assets folder and a clinic database, and writes the catalogue files it
// needs. MedRef keeps a list after its first load, so a file has to be written before the first
// call that reads it, or after a reset.
class MedRefTest : public MedStoreTest {
  protected:
    void SetUp() override {
        // Comes before the base set-up, so the lasting path is fixed before anything there can ask
        // for the crash log.
        pinCrashLog();
        MedStoreTest::SetUp();
        // Opening a file for writing does not create its folder, so writeRef() depends on this one
        // being there.
        ASSERT_TRUE(QDir(assets.path()).mkpath("ref"));
        AppAssets::useDir(assets.path());
        MedRef::_reset();
    }
    // The assets folder is deleted with the fixture, after this runs, so AppAssets must stop
    // pointing at it here.
    void TearDown() override {
        MedRef::_reset();
        AppAssets::useDir({});
        MedStoreTest::TearDown();
    }

    // A failed assertion in this helper only leaves the helper; the calling test carries on. The
    // file is closed on return, so its bytes are on hand for the next load.
    void writeRef(const char* name, const QByteArray& text) {
        QFile f(QDir(assets.path()).filePath(QStringLiteral("ref/") + QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void writeIcd(const QByteArray& text) { writeRef("icd10.json", text); }
    void writeDrugs(const QByteArray& text) { writeRef("drugs.json", text); }

    // A visit of the clinic prescribing the lines (drug, strength, form).
    void prescribed(const QString& id, const QList<QStringList>& lines) {
        MedRx rx("rx-" + id);
        // value() gives an empty string for a part that is not there, so a line may be shorter
        // than three texts.
        for (const QStringList& l : lines) {
            MedRxLine line;
            line.Drug = l.value(0);
            line.Strength = l.value(1);
            line.Form = l.value(2);
            // The same dose, frequency and duration go on each line, so a search result that
            // carries them can be told from a catalogue entry.
            line.Dose = QStringLiteral("1 tablet");
            line.Frequency = QStringLiteral("twice daily");
            line.Duration = QStringLiteral("3 days");
            rx.Lines.append(line);
        }
        // The row goes straight into the table. All visits made here share one date, so the order
        // of recent lines in these tests cannot come from the dates.
        insertRow(*db, "MedVisit",
                  {{"Id", id},
                   {"Scope", slug},
                   {"PatientId", "p-" + id},
                   {"DoctorName", "Dr Omar"},
                   {"VisitDate", "2026-03-01T09:00:00"},
                   {"CreatedAt", "2026-03-01T09:00:00"},
                   {"UpdatedAt", "2026-03-01T09:00:00"},
                   {"TemplateJson", "{}"},
                   {"DxJson", "[]"},
                   {"ChargesJson", "[]"},
                   {"RxJson", jsontext::dump(rx.toJson())},
                   {"Status", 1}});
    }

    // Keeps the order and the repeats, so comparing the result with a list checks the ranking as
    // well as the matches.
    static QStringList codes(const QList<IcdItem>& items) {
        QStringList out;
        for (const IcdItem& i : items) out.append(i.code);
        return out;
    }
    // A label joins name, strength and form, as in "Ibuprofen 400 mg · Tablet", which is enough to
    // tell the test drugs apart.
    static QStringList labels(const QList<DrugItem>& items) {
        QStringList out;
        for (const DrugItem& d : items) out.append(d.label());
        return out;
    }
    // The crash log keeps the first path it is asked for for the whole run. When these tests are the
    // first to log, that path must outlive their own data folders, or later suites' entries are lost.
    static void pinCrashLog() {
        // Being static, the folder lasts until the program ends, not just for one test.
        static QTemporaryDir lasting;
        const QByteArray saved = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", lasting.path().toUtf8());
        // The paths are remembered, so they are forgotten once to pick up the changed variable and
        // again below to return to the real one. Only the crash log, asked for in between, keeps
        // the lasting folder. Later calls change nothing, because the first path stays.
        AppPaths::forget();
        Crash::filePath();
        qputenv("LOCALAPPDATA", saved);
        AppPaths::forget();
    }
    // The crash log's path may be an earlier test's folder, gone by now.
    static void clearCrashLog() {
        // Entries still waiting to be written could otherwise bring the file back after it is
        // removed.
        Crash::waitForWrites();
        const QString path = Crash::filePath();
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
    }
    // Waits for pending entries before reading. With no file the text is empty, the same as when
    // nothing was logged.
    static QString crashLog() {
        Crash::waitForWrites();
        QFile f(Crash::filePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir assets;
};

namespace {

// Specialty, code prefix and title matches mixed, out of code order in the file.
const QByteArray kMedRefIcd = R"([
  {"c": "S93.4", "en": "Sprain of ankle", "ar": "التواء الكاحل", "s": ["general"]},
  {"c": "K21.9", "en": "Gastro-oesophageal reflux", "ar": "", "s": ["general"]},
  {"c": "K12.0", "en": "Recurrent oral aphthae", "ar": "قلاع فموي ناكس", "s": ["dental", "general"]},
  {"c": "Q38.1", "en": "Ankyloglossia", "ar": "التصاق اللسان", "s": ["dental", "peds"]},
  {"c": "K05.1", "en": "Chronic gingivitis", "ar": "التهاب اللثة المزمن", "s": ["dental"]},
  {"c": "J02.9", "en": "Acute pharyngitis", "ar": "التهاب البلعوم الحاد", "s": ["general", "peds"]},
  {"c": "K02.1", "en": "Caries of dentine", "ar": "نخر عاجي", "s": ["dental"]},
  {"c": "K12.0", "en": "Oral aphthae, second entry", "ar": "", "s": ["dental"]},
  {"c": "I10", "en": "Essential hypertension", "ar": "ارتفاع الضغط", "s": ["general"]}
])";

// Co-amoxiclav stands before Amoxicillin so that sorting by name shows, and the two Amoxicillin
// forms are apart so that ties in file order show. Several entries leave out the dose, frequency
// and duration, which the parser has to accept.
const QByteArray kMedRefDrugs = R"([
  {"n": "Co-amoxiclav", "f": "Tablet", "st": "625 mg", "ar": "كو أموكسيكلاف", "g": ["penicillin"]},
  {"n": "Ibuprofen", "f": "Tablet", "st": "400 mg", "ar": "إيبوبروفين", "g": ["nsaid"], "dose": "1 tablet"},
  {"n": "Amoxicillin", "f": "Capsule", "st": "500 mg", "ar": "أموكسيسيلين", "g": ["penicillin"]},
  {"n": "Ibuprofen", "f": "Suspension", "st": "100 mg/5 ml", "ar": "إيبوبروفين شراب", "g": ["nsaid"], "ped": true},
  {"n": "Paracetamol", "f": "Tablet", "st": "500 mg", "ar": "باراسيتامول", "g": []},
  {"n": "Amoxicillin", "f": "Suspension", "st": "250 mg/5 ml", "ar": "أموكسيسيلين شراب", "g": ["penicillin"]}
])";

}  // namespace

// Two of the nine entries drop out for "K": J02.9 and I10 have no k in the code or the title.
TEST_F(MedRefTest, DiagnosisOrderIsSpecialtyCodesThenSpecialtyTitlesThenOtherCodesThenTheRest) {
    writeIcd(kMedRefIcd);
    // "K": dental codes by code (the second K12.0 after the first, as in the file), then the dental
    // title with a "k" (Ankyloglossia), then general codes, then the general title (ankle).
    EXPECT_EQ(codes(run(MedRef::searchIcd("K", "dental"))),
              (QStringList{"K02.1", "K05.1", "K12.0", "K12.0", "Q38.1", "K21.9", "S93.4"}));
    // Entries with the same code are not merged, and the sort must be stable: both rank as dental
    // codes, so only their place in the file decides which comes first.
    const QList<IcdItem> twins = run(MedRef::searchIcd("K12", "dental"));
    ASSERT_EQ(twins.size(), 2);
    EXPECT_EQ(twins[0].en, "Recurrent oral aphthae");
    EXPECT_EQ(twins[1].en, "Oral aphthae, second entry");
    // The same query for another specialty puts that specialty's entries first.
    EXPECT_EQ(codes(run(MedRef::searchIcd("K", "general"))),
              (QStringList{"K12.0", "K21.9", "S93.4", "K02.1", "K05.1", "K12.0", "Q38.1"}));
}

TEST_F(MedRefTest, DiagnosisQueriesMatchCodesTitlesAndArabic) {
    writeIcd(kMedRefIcd);
    struct Case {
        const char* query;
        const char* specialty;
        int max;
        QStringList codes;
    };
    // The limit applies after ranking: "K" with a limit of 1 gives K02.1, although it is only the
    // seventh entry in the file. Spaces around a query are ignored, and a query that matches
    // nothing gives an empty list, not the specialty's first entries as a blank one does.
    const Case cases[] = {
        {"k0", "dental", 15, {"K02.1", "K05.1"}},  // codes compared in upper case
        {"  k0  ", "dental", 15, {"K02.1", "K05.1"}},
        {"PHARYN", "peds", 15, {"J02.9"}},  // English title, case ignored
        {"التهاب", "general", 15, {"J02.9", "K05.1"}},
        {"", "dental", 3, {"K02.1", "K05.1", "K12.0"}},  // blank: the specialty's first entries by code
        {"", "eye", 2, {"I10", "J02.9"}},                // nothing of the specialty: every entry by code
        {"K", "dental", 1, {"K02.1"}},
        {"zz", "general", 15, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(run(MedRef::searchIcd(u8(c.query), c.specialty, c.max))), c.codes) << c.query;
}

TEST_F(MedRefTest, DrugSearchPutsTheClinicsLinesFirstWithTheCatalogueTags) {
    writeDrugs(kMedRefDrugs);
    // Over the three visits ibuprofen 400 mg is prescribed three times and 600 mg twice, which
    // sets their order below. Paracetamol is recent too but does not match the query.
    prescribed("v1", {{"ibuprofen", "400 mg", "Tablet"}, {"Paracetamol", "1 g", "Tablet"}});
    prescribed("v2", {{"ibuprofen", "400 mg", "Tablet"}, {"Ibuprofen", "600 mg", "Tablet"}});
    prescribed("v3", {{"ibuprofen", "400 mg", "Tablet"}, {"Ibuprofen", "600 mg", "Tablet"}});

    const QList<DrugItem> found = run(MedRef::searchDrugs("ibu"));
    // Both recent lines first (most used first), then the suspension; the catalogue's 400 mg tablet
    // is the same drug as the recent line and is left out.
    EXPECT_EQ(labels(found), (QStringList{"ibuprofen 400 mg · Tablet", "Ibuprofen 600 mg · Tablet",
                                          "Ibuprofen 100 mg/5 ml · Suspension"}));
    ASSERT_EQ(found.size(), 3);
    // The 600 mg tablet is not in the catalogue and still gets the nsaid tag, so tags are found by
    // drug name, ignoring case, and not by strength. Without them a recent line would miss the
    // allergy check by class.
    for (const DrugItem& d : found) EXPECT_EQ(d.g, QStringList{"nsaid"}) << d.label().toStdString();
    EXPECT_EQ(found[0].dose, "1 tablet");
    // The catalogue entry has no frequency or duration, so these values can only come from the
    // prescription.
    EXPECT_EQ(found[0].freq, "twice daily");
    EXPECT_EQ(found[0].dur, "3 days");
    EXPECT_EQ(found[0].ar, "");  // a prescription line has no Arabic name

    // A recent line of a drug the catalogue does not know keeps no tags; lines that do not match stay out.
    prescribed("v4", {{"Herbal mix", "", ""}});
    // The new visit was added after the first search and is found all the same: recent lines are
    // read again for each search, unlike the catalogue.
    const QList<DrugItem> herbal = run(MedRef::searchDrugs("herb"));
    ASSERT_EQ(herbal.size(), 1);
    EXPECT_TRUE(herbal[0].g.isEmpty());
}

TEST_F(MedRefTest, DrugSearchWithoutRecentLinesOrdersTheCatalogue) {
    writeDrugs(kMedRefDrugs);
    // This strength is not in the catalogue, so it would show at once if a search with recent set
    // to false let it through.
    prescribed("v1", {{"Amoxicillin", "1 g", "Tablet"}});
    struct Case {
        const char* query;
        int max;
        bool recent;
        QStringList labels;
    };
    // "amox" is inside Co-amoxiclav but not at its start, so that drug comes last. With a limit of
    // 2 the recent 1 g tablet takes one place and leaves one for the catalogue. Accents, letter
    // case and the hamza on an Arabic alef make no difference, and a limit of 0 gives nothing.
    const Case cases[] = {
        // Names that start with the query first, then by name, then in file order.
        {"amox",
         15,
         false,
         {"Amoxicillin 500 mg · Capsule", "Amoxicillin 250 mg/5 ml · Suspension",
          "Co-amoxiclav 625 mg · Tablet"}},
        {"amox", 2, true, {"Amoxicillin 1 g · Tablet", "Amoxicillin 500 mg · Capsule"}},
        {"باراسيتامول", 15, false, {"Paracetamol 500 mg · Tablet"}},  // Arabic name
        {"ايبوبروفين", 15, false, {"Ibuprofen 400 mg · Tablet", "Ibuprofen 100 mg/5 ml · Suspension"}},
        {"PARACÉTAMOL", 15, false, {"Paracetamol 500 mg · Tablet"}},
        {"",
         3,
         false,
         {"Amoxicillin 500 mg · Capsule", "Amoxicillin 250 mg/5 ml · Suspension",
          "Co-amoxiclav 625 mg · Tablet"}},
        {"IBUPROFEN", 15, false, {"Ibuprofen 400 mg · Tablet", "Ibuprofen 100 mg/5 ml · Suspension"}},
        {"nothing", 15, true, {}},
        {"amox", 0, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(run(MedRef::searchDrugs(u8(c.query), c.max, c.recent))), c.labels) << c.query;
}

TEST_F(MedRefTest, AllergyHitsByNameOrClassSynonym) {
    // The arguments run name, form, strength, Arabic name, then three left blank here, and the
    // class tags last. Form comes before strength, the other way round from the label.
    const DrugItem ibuprofen("Ibuprofen", "Tablet", "400 mg", {}, {}, {}, {}, {"nsaid"});
    const DrugItem augmentin("Augmentin", "Tablet", "1 g", {}, {}, {}, {}, {"penicillin"});
    const DrugItem aspirin("Acetylsalicylic acid", "Tablet", "81 mg", {}, {}, {}, {},
                           {"salicylate", "nsaid"});
    // With no tags, only the name can cause a hit.
    const DrugItem untagged("Amoxicillin");
    const DrugItem unknownTag("Zinc", "", "", {}, {}, {}, {}, {"mineral"});
    struct Case {
        const char* what;
        DrugItem drug;
        QStringList allergies;
        QStringList hits;
    };
    // The spaces must come back in the result: matching ignores them, but the hit is the text as
    // it was typed.
    const QString arabic = u8("  مضادات الالتهاب  ");
    // Text is compared both ways, so "AMOXI" inside the name and the name inside "amoxicillin rash
    // 2019" both hit. Two characters are too few even though "ib" starts Ibuprofen, while the
    // three of "pen" are enough. A tag counts only through its words in the class table, so
    // "mineral" does not match itself, and an untagged Amoxicillin is not linked to penicillin.
    const Case cases[] = {
        {"the Arabic class word with spaces, kept as typed", ibuprofen, {arabic}, {arabic}},
        {"two characters never hit", ibuprofen, {"ib", " i "}, {}},
        {"allergy contained in the name", untagged, {"AMOXI"}, {"AMOXI"}},
        {"name contained in the allergy", untagged, {"amoxicillin rash 2019"}, {"amoxicillin rash 2019"}},
        {"class synonym in English and Arabic",
         augmentin,
         {"Penicillin", u8("البنسلين")},
         {"Penicillin", u8("البنسلين")}},
        {"part of a synonym", augmentin, {"pen"}, {"pen"}},
        {"synonym inside a longer text",
         aspirin,
         {"allergic to aspirin and nuts"},
         {"allergic to aspirin and nuts"}},
        {"order kept, misses left out",
         augmentin,
         {"sulfa", "penicillin", "latex", "pen"},
         {"penicillin", "pen"}},
        {"a tag the table does not know", unknownTag, {"mineral"}, {}},
        {"no tags, no name match", untagged, {"penicillin"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MedRef::allergyHits(c.drug, c.allergies), c.hits) << c.what;
}

TEST_F(MedRefTest, AllergiesWarnInEveryLanguageAndWritingButNotOnOtherDrugs) {
    const DrugItem amoxicillin("Amoxicillin", "Capsule", "500 mg", u8("أموكسيسيلين"), {}, {}, {},
                               {"penicillin"});
    const DrugItem cefalexin("Cefalexin", "Capsule", "500 mg", u8("سيفالكسين"), {}, {}, {},
                             {"cephalosporin"});
    const DrugItem ibuprofen("Ibuprofen", "Tablet", "400 mg", u8("إيبوبروفين"), {}, {}, {}, {"nsaid"});
    const DrugItem cotrimoxazole("Co-trimoxazole", "Tablet", "960 mg", u8("كوتريموكسازول"), {}, {}, {},
                                 {"sulfonamide"});
    // Has no class tags, so the cases that warn for it do so by its Latin or Arabic name alone.
    const DrugItem paracetamol("Paracetamol", "Tablet", "500 mg", u8("باراسيتامول"));
    const DrugItem povidone("Povidone-iodine", "Solution", "10%", u8("بوفيدون اليود"), {}, {}, {},
                            {"iodine"});
    struct Case {
        const char* allergy;
        DrugItem drug;
        bool warns;
    };
    // The Arabic cases add vowel marks, stretched letters, the article or another form of alef,
    // and must match all the same. Among the misses, "certains" contains the letters of AINS, so
    // that short class word must not be found inside a longer word. "Pé" fails on length, like any
    // text of two characters.
    const Case cases[] = {
        // French, by class and by name.
        {"Pénicilline", amoxicillin, true},
        {"pénicillines", amoxicillin, true},
        {"PÉNICILLINE G", amoxicillin, true},
        {"Amoxicilline", amoxicillin, true},
        {"Céphalosporines", cefalexin, true},
        {"sulfamides", cotrimoxazole, true},
        {"AINS", ibuprofen, true},
        {"anti-inflammatoires", ibuprofen, true},
        {"Ibuprofène", ibuprofen, true},
        {"iode", povidone, true},
        // English.
        {"Penicillin", amoxicillin, true},
        {"NSAIDs", ibuprofen, true},
        {"Paracetamol", paracetamol, true},
        // Arabic, as people write it.
        {"بنسلين", amoxicillin, true},
        {"البِنِسِلين", amoxicillin, true},
        {"اموكسيسيلين", amoxicillin, true},
        {"ايبوبروفين", ibuprofen, true},
        {"مضادات الإلتهاب", ibuprofen, true},
        {"حساسية من الـيـود", povidone, true},
        // An Arabic allergy against a drug known by its Latin name only.
        {"بنسلين", DrugItem("Amoxicillin", "", "", {}, {}, {}, {}, {"penicillin"}), true},
        {"باراسيتامول", paracetamol, true},
        // Allergies that name something else.
        {"Pénicilline", paracetamol, false},
        {"Pénicilline", ibuprofen, false},
        {"sulfamides", amoxicillin, false},
        {"بنسلين", ibuprofen, false},
        {"allergie à certains fruits", ibuprofen, false},
        {"graines de sésame", ibuprofen, false},
        {"Iodine", paracetamol, false},
        {"Pé", amoxicillin, false},
    };
    // A warning has to return the allergy exactly as typed, accents and marks included; no warning
    // means an empty list.
    for (const Case& c : cases)
        EXPECT_EQ(MedRef::allergyHits(c.drug, {u8(c.allergy)}),
                  c.warns ? QStringList{u8(c.allergy)} : QStringList())
            << c.allergy << " / " << c.drug.name.toStdString();
}

// The comparison fixes the order of the keys as well as the set. The shipped drug file is checked
// against the same list, so a renamed key also affects the tags in that file.
TEST_F(MedRefTest, TheClassTableHasItsSeventeenKeys) {
    EXPECT_EQ(
        MedRef::classKeys(),
        (QStringList{"penicillin", "cephalosporin", "sulfonamide", "macrolide", "quinolone", "tetracycline",
                     "nsaid", "salicylate", "opioid", "local-anesthetic-amide", "iodine", "latex",
                     "sulfonylurea", "ace-inhibitor", "statin", "corticosteroid", "anticonvulsant"}));
    // Every key is reached by its own name.
    for (const QString& key : MedRef::classKeys()) {
        // The name shares nothing with the words tried, so a hit can only come through the tag.
        const DrugItem tagged("Unnamed brand", "", "", {}, {}, {}, {}, {key});
        // Four keys are tried with a word other than the key, such as "aspirin" for salicylate.
        // The rest are typed just as the key is spelled.
        const QString word = key == "ace-inhibitor"            ? QStringLiteral("ace inhibitor")
                             : key == "local-anesthetic-amide" ? QStringLiteral("lidocaine")
                             : key == "sulfonamide"            ? QStringLiteral("sulfa")
                             : key == "salicylate"             ? QStringLiteral("aspirin")
                                                               : key;
        EXPECT_EQ(MedRef::allergyHits(tagged, {word}), QStringList{word}) << key.toStdString();
    }
}

TEST_F(MedRefTest, ABrokenOrMissingFileGivesAnEmptyCatalogueAndALoggedReason) {
    struct Case {
        const char* what;
        // No value means that no file is written, while empty bytes make a file of length zero.
        // Both must end in an empty list and one log entry.
        std::optional<QByteArray> text;  // none: no file
    };
    // The list is taken whole or not at all: in the fourth case the first entry is sound, yet the
    // text after it empties the whole catalogue.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"bad JSON", QByteArray("[{\"c\": \"I10\"")},
        {"not a list", QByteArray(R"({"c": "I10"})")},
        {"an entry that is not an object", QByteArray(R"([{"c": "I10", "en": "x"}, "J00"])")},
        {"specialties that are not texts", QByteArray(R"([{"c": "I10", "s": [1]}])")},
        {"empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        // Without the reset the empty list of the case before would be used again, and the new
        // file would never be read or logged.
        MedRef::_reset();
        clearCrashLog();
        // Clears away what an earlier case wrote, so that a case without text really finds no
        // file.
        QFile::remove(QDir(assets.path()).filePath("ref/icd10.json"));
        if (c.text) writeIcd(*c.text);
        EXPECT_TRUE(run(MedRef::icd()).isEmpty()) << c.what;
        EXPECT_TRUE(run(MedRef::searchIcd("", "general")).isEmpty()) << c.what;
        // Two calls were made above, so a count of 1 shows that the failed result is kept and the
        // search did not read the file again.
        EXPECT_EQ(crashLog().count("] MedRef.icd: "), 1) << c.what;  // logged once, not read again
    }
    // A broken drug file still leaves the clinic's own lines to suggest.
    clearCrashLog();
    // Nothing has asked for drugs since the last reset, so this text is what the search below
    // loads.
    writeDrugs("not json");
    prescribed("v1", {{"Ibuprofen", "400 mg", "Tablet"}});
    // The recent line needs no catalogue to be found, so a failed load must not end the search.
    EXPECT_EQ(labels(run(MedRef::searchDrugs("ibu"))), QStringList{"Ibuprofen 400 mg · Tablet"});
    EXPECT_TRUE(crashLog().contains("] MedRef.drugs: ")) << crashLog().toStdString();
}

TEST_F(MedRefTest, EachFileIsReadOncePerRun) {
    // A failed read is not tried again...
    EXPECT_TRUE(run(MedRef::drugs()).isEmpty());
    // The first call found no file and its empty result is kept, so this valid file goes unnoticed
    // until a reset.
    writeDrugs(kMedRefDrugs);
    EXPECT_TRUE(run(MedRef::drugs()).isEmpty());
    // ...and a loaded list stays when the file goes.
    writeIcd(kMedRefIcd);
    // Nine counts both K12.0 entries, since loading does not merge repeated codes.
    EXPECT_EQ(run(MedRef::icd()).size(), 9);
    QFile::remove(QDir(assets.path()).filePath("ref/icd10.json"));
    for (int read = 0; read < 3; ++read) EXPECT_EQ(run(MedRef::icd()).size(), 9) << read;
    // Only five of the nine entries are general. A blank query goes on to the other specialties'
    // entries when the limit leaves room.
    EXPECT_EQ(run(MedRef::searchIcd("", "general")).size(), 9);
}

TEST_F(MedRefTest, LoadsStartedTogetherBothComplete) {
    writeIcd(kMedRefIcd);
    auto both = []() -> QCoro::Task<QList<int>> {
        // A QCoro task starts running when it is called, not when it is awaited, so both loads are
        // under way before the first co_await. The second call must not take the unfinished state
        // of the first for an empty catalogue.
        QCoro::Task<QList<IcdItem>> first = MedRef::icd();
        QCoro::Task<QList<IcdItem>> second = MedRef::icd();
        const QList<IcdItem> a = co_await first;
        const QList<IcdItem> b = co_await second;
        co_return QList<int>{static_cast<int>(a.size()), static_cast<int>(b.size())};
    };
    EXPECT_EQ(run(both()), (QList<int>{9, 9}));
    // Still nine and not eighteen: two loads that overlap must not add their entries to the same
    // list twice.
    EXPECT_EQ(run(MedRef::icd()).size(), 9);
}
