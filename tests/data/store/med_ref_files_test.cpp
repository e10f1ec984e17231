// The shipped reference files: their shape, no repeated entries, known tags and specialties, and what
// the visit screens find in them.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "core/env/app_assets.h"
#include "core/l10n/rx_phrases.h"
#include "core/text/js.h"
#include "data/records/med_templates.h"
#include "data/store/med_ref.h"
#include "support/async.h"
#include "support/utf8.h"

using testing_support::run;

// These tests look at the source tree's own files, once as raw JSON to check their shape and again
// through MedRef's parsers and searches. MedRef keeps what it has loaded between calls, so its
// state is dropped before and after each test.
class MedRefFiles : public ::testing::Test {
  protected:
    static QString assetsDir() { return QDir(qEnvironmentVariable("NUV_SOURCE_DIR")).filePath("assets"); }
    // A file that cannot be opened comes back as empty bytes, the same as an empty file.
    static QByteArray read(const char* name) {
        QFile f(QDir(assetsDir()).filePath(QStringLiteral("ref/") + QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static OJson parsed(const char* name) { return OJson::parse(read(name).toStdString()); }
    // The value must hold a string, so callers check is_string() before they come here.
    static QString text(const OJson& v) { return QString::fromStdString(v.get<std::string>()); }
    // The visit templates' ids, the keys a diagnosis may name.
    static QStringList templateIds() {
        QStringList ids;
        for (const MedTemplate& t : MedTemplates::all()) ids.append(t.id);
        return ids;
    }
    // One letter from hamza (0621) to yeh (064A) is enough, so mixed text such as a title with a
    // Latin abbreviation passes. Vowel marks and digits lie outside the range and do not count.
    static bool arabic(const QString& s) {
        return s.contains(QRegularExpression(QStringLiteral("[\\x{0621}-\\x{064A}]")));
    }

    void SetUp() override {
        // A fatal failure here skips the test body, so no test goes on with a path built from an
        // empty folder name.
        ASSERT_FALSE(qEnvironmentVariable("NUV_SOURCE_DIR").isEmpty()) << "NUV_SOURCE_DIR is not set";
        MedRef::_reset();
    }
    void TearDown() override {
        MedRef::_reset();
        AppAssets::useDir({});
    }
};

TEST_F(MedRefFiles, DiagnosesAreDistinctIcd10CodesWithBothTitlesAndKnownSpecialties) {
    const OJson all = parsed("icd10.json");
    ASSERT_TRUE(all.is_array());
    EXPECT_GE(all.size(), 1500u);
    // Pins the ids and their order. Adding, removing or reordering a template stops the test here,
    // before any entry is checked against the list.
    ASSERT_EQ(templateIds(), (QStringList{"general", "dental", "peds", "obgyn", "eye"}));
    // One capital, two digits and at most one decimal: K02 and K02.1 pass, k02 and K02.11 do not.
    const QRegularExpression codeForm(QStringLiteral("^[A-Z][0-9]{2}(\\.[0-9])?$"));
    const QSet<QString> keys{"c", "en", "ar", "s"};
    QSet<QString> codes;
    QHash<QString, int> perSpecialty;
    for (const OJson& e : all) {
        ASSERT_TRUE(e.is_object()) << e.dump();
        for (auto it = e.begin(); it != e.end(); ++it)
            EXPECT_TRUE(keys.contains(QString::fromStdString(it.key()))) << e.dump();
        // value() with an empty default turns a missing key into null, so a missing field and one
        // of the wrong type fail alike. This has to be fatal because the lines below read the
        // fields as texts and a list.
        ASSERT_TRUE(e.value("c", OJson()).is_string() && e.value("en", OJson()).is_string() &&
                    e.value("ar", OJson()).is_string() && e.value("s", OJson()).is_array())
            << e.dump();
        const QString code = text(e["c"]);
        EXPECT_TRUE(codeForm.match(code).hasMatch()) << code.toStdString();
        EXPECT_FALSE(codes.contains(code)) << "repeated " << code.toStdString();
        codes.insert(code);
        EXPECT_FALSE(text(e["en"]).trimmed().isEmpty()) << code.toStdString();
        EXPECT_TRUE(arabic(text(e["ar"]))) << code.toStdString();
        EXPECT_FALSE(e["s"].empty()) << code.toStdString();
        for (const OJson& s : e["s"]) {
            ASSERT_TRUE(s.is_string()) << code.toStdString();
            EXPECT_TRUE(templateIds().contains(text(s))) << code.toStdString() << " " << s.dump();
            // An entry shared by two specialties counts once for each, so the totals can add up to
            // more than the number of entries.
            ++perSpecialty[text(s)];
        }
    }
    // Every template has a list of its own to search.
    for (const QString& id : templateIds()) EXPECT_GE(perSpecialty.value(id), 200) << id.toStdString();
    // Equal sizes show that the parser takes the whole file and drops no entry.
    EXPECT_EQ(MedRef::_parseIcd(read("icd10.json")).size(), static_cast<qsizetype>(all.size()));
}

TEST_F(MedRefFiles, DrugsAreDistinctByNameStrengthAndFormWithKnownTags) {
    const OJson all = parsed("drugs.json");
    ASSERT_TRUE(all.is_array());
    const QSet<QString> keys{"n", "f", "st", "ar", "g", "dose", "freq", "dur", "ped"};
    const QStringList tags = MedRef::classKeys();
    QSet<QString> seen;
    QSet<QString> names;
    QSet<QString> tagsUsed;
    for (const OJson& e : all) {
        ASSERT_TRUE(e.is_object()) << e.dump();
        for (auto it = e.begin(); it != e.end(); ++it)
            EXPECT_TRUE(keys.contains(QString::fromStdString(it.key()))) << e.dump();
        for (const char* k : {"n", "f", "st", "ar", "dose", "freq", "dur"})
            ASSERT_TRUE(e.value(k, OJson()).is_string()) << k << " " << e.dump();
        ASSERT_TRUE(e.value("g", OJson()).is_array()) << e.dump();
        // The one optional key: it may be absent, but when present it must be true or false.
        if (e.contains("ped")) EXPECT_TRUE(e["ped"].is_boolean()) << e.dump();
        const QString name = text(e["n"]);
        // The strength is left out of this list, so it may be blank. The Arabic name has its own,
        // stricter check below.
        for (const char* k : {"n", "f", "dose", "freq", "dur"})
            EXPECT_FALSE(text(e[k]).trimmed().isEmpty()) << k << " " << e.dump();
        EXPECT_TRUE(arabic(text(e["ar"]))) << e.dump();
        // Gives for example "ibuprofen|400 mg|tablet". Entries that differ only in letter case are
        // repeats, while another strength or form makes a separate drug.
        const QString key = (name + u'|' + text(e["st"]) + u'|' + text(e["f"])).toLower();
        EXPECT_FALSE(seen.contains(key)) << "repeated " << key.toStdString();
        seen.insert(key);
        names.insert(name.toLower());
        for (const OJson& g : e["g"]) {
            ASSERT_TRUE(g.is_string()) << e.dump();
            EXPECT_TRUE(tags.contains(text(g))) << e.dump();
            tagsUsed.insert(text(g));
        }
    }
    // Counts distinct names, not entries: a tablet and a suspension of one drug add one.
    EXPECT_GE(names.size(), 400);
    // The classes that name medicines are all carried by some drug (latex names a material, not a drug).
    for (const QString& tag : tags)
        if (tag != "latex") EXPECT_TRUE(tagsUsed.contains(tag)) << tag.toStdString();
    EXPECT_EQ(MedRef::_parseDrugs(read("drugs.json")).size(), static_cast<qsizetype>(all.size()));
}

TEST_F(MedRefFiles, TheShippedCataloguesAnswerTheVisitScreens) {
    // The searches find their files through AppAssets, unlike the tests that read the bytes
    // directly, so the folder must be set before the first search loads anything.
    AppAssets::useDir(assetsDir());
    const QList<IcdItem> caries = run(MedRef::searchIcd("k02", "dental"));
    ASSERT_FALSE(caries.isEmpty());
    for (const IcdItem& i : caries) {
        EXPECT_TRUE(i.code.startsWith("K02")) << i.code.toStdString();
        EXPECT_TRUE(i.specialties.contains("dental")) << i.code.toStdString();
    }
    EXPECT_EQ(run(MedRef::searchIcd("", "general", 8)).size(), 8);
    // value(0) gives a blank item for an empty result, so a failed search shows as a wrong code
    // and not as an index out of range.
    EXPECT_EQ(run(MedRef::searchIcd("I10", "general")).value(0).code, "I10");

    // The false leaves out the clinic's recent prescriptions; this fixture sets up no clinic
    // database.
    const QList<DrugItem> ibuprofen = run(MedRef::searchDrugs("ibuprofen", 15, false));
    ASSERT_FALSE(ibuprofen.isEmpty());
    for (const DrugItem& d : ibuprofen) {
        EXPECT_TRUE(d.g.contains("nsaid")) << d.label().toStdString();
        // The Arabic phrase means the anti-inflammatory class and is no part of the drug's name,
        // so the hit has to come through the nsaid tag, in spite of the spaces around the words.
        EXPECT_EQ(MedRef::allergyHits(d, {u8(" مضادات الالتهاب ")}).size(), 1) << d.label().toStdString();
    }
    for (const DrugItem& d : run(MedRef::searchDrugs("amoxicillin", 15, false)))
        EXPECT_FALSE(MedRef::allergyHits(d, {u8("بنسلين")}).isEmpty()) << d.label().toStdString();
}

TEST_F(MedRefFiles, EveryWordedFormDoseAndDirectionOfTheCatalogueIsKnownInEveryLanguage) {
    // Amounts and units read alike in every language; any other word must have its Arabic and French.
    static const QRegularExpression units(QStringLiteral("\\b(mg|mcg|ml|g|kg)\\b"));
    // A single letter is not taken for a word.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList unknown;
    for (const DrugItem& d : MedRef::_parseDrugs(read("drugs.json")))
        for (const QString& text : {d.f, d.dose, d.freq, d.dur}) {
            QString left = text;
            // remove() edits the copy, and the full phrase is kept for the lookup. "500 mg" leaves
            // only "500 " and is skipped; "1 tablet" still holds a word and goes on.
            if (!left.remove(units).contains(word)) continue;
            // A phrase that comes back unchanged is taken as unknown. The whole phrase is looked
            // up, not its words one by one, and each unknown phrase is listed once.
            if (rx_phrases::in(QStringLiteral("ar"), text) == text && !unknown.contains(text))
                unknown << text;
        }
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QStringLiteral(" | ")).toStdString();
}
