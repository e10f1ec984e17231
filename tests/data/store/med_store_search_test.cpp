/*
 * Saves a few known patients into a clinic's local store and checks what the store's search
 * returns for typed texts, in which order and up to which limit. The fixture saves three patients
 * under a ticking clock; the tests then send texts through search and compare names in order,
 * because the order is part of the contract. Several tests change rows between two searches,
 * through the store or by direct SQL, to check when the index in memory is reused, refreshed or
 * refused. Counting new patients, reading one by id and the folding of letters are checked as
 * well.
 */
#include <gtest/gtest.h>

#include "data/store/med_store_internal.h"

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/med_store_fixture.h"
#include "data/store/patient_index.h"
#include "support/utf8.h"

using testing_support::run;

namespace {

const QDateTime medStoreSearchFixedNow(QDate(2026, 3, 5), QTime(10, 0));

// Keeps the order of the results, so comparing with an expected list checks the sorting as well as
// the matches.
QStringList namesOf(const QList<MedPatient>& patients) {
    QStringList out;
    for (const MedPatient& p : patients) out << p.Name;
    return out;
}

// Three patients whose phones hold none of the digits 5 and 6, so that the file numbers 58 and 65
// can only be found as file numbers.
class MedStoreSearchTest : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        // Each reading of the clock is one second later than the one before, so patients saved one
        // after another get different times. The tests of the latest-updated order and of
        // patientsCreatedSince depend on that.
        Clock::setSource([this] { return medStoreSearchFixedNow.addSecs(ticks++); });
        mohammad = add("محمد أحمد علي", "Mohammad Ahmad Ali", "0944111222", 58, {{"SY", 2, "ab-12 34"}});
        sara = add("سارة خالد", "Sara KHALED", "0933777888", 65, {{"SY", 1, "010 203 04"}});
        ahmad = add("أحمد يوسف", "Ahmad Youssef", "0922333444", 12, {});
    }
    void TearDown() override {
        // The clock source holds a pointer to this fixture, so it must be gone before the fixture
        // object is destroyed.
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    struct Doc {
        const char* country;
        int type;
        const char* number;
    };
    // Saves a patient as the user omar of the given clinic and returns it with the Id that tests
    // later use in their SQL. The document numbers are passed as a user would type them,
    // separators included.
    MedPatient add(const char* name, const char* nameEn, const char* phone, long long fileNo,
                   const QList<Doc>& docs, const QString& slug = QStringLiteral("clinic-a")) {
        MedPatient p;
        p.Name = u8(name);
        p.NameEn = u8(nameEn);
        p.Phone = u8(phone);
        p.FileNo = fileNo;
        for (const Doc& d : docs) {
            MedPatientIdent i;
            i.Country = u8(d.country);
            i.IdType = d.type;
            i.Number = u8(d.number);
            p.Idents << i;
        }
        // The clinic a patient is saved to follows the session's scope, so the scope is switched
        // for the save only. Without putting it back, a patient added to clinic-b would leave the
        // rest of the test running in clinic-b's session.
        const QString saved = AppSession::scope();
        AppSession::setScope(slug + ":omar");
        run(MedStore::save(p));
        AppSession::setScope(saved);
        return p;
    }
    // Searches in the fixture's own clinic. A test that needs another clinic, or the records
    // themselves, calls MedStore::search directly.
    QStringList found(const char* text, int max = 200) {
        return namesOf(run(MedStore::search(slug, u8(text), max)));
    }

    // Seconds handed out by the clock so far. The test framework makes a new fixture object for
    // each test, so it starts at 0 every time.
    int ticks = 0;
    MedPatient mohammad, sara, ahmad;
};

// One typed text and the names it must find, listed in result order.
struct FindCase {
    const char* typed;
    QStringList expected;
};

TEST_F(MedStoreSearchTest, FindsByNamePartsFileNumberPhoneAndIdentityNumber) {
    const QString m = u8("محمد أحمد علي");
    const QString s = u8("سارة خالد");
    const QString a = u8("أحمد يوسف");
    // Results come in name order: أ (U+0623) before س (U+0633) before م (U+0645).
    const FindCase cases[] = {
        {"أحمد", {a, m}},    {"أحمد علي", {m}},  // one piece, spaces included
        {"علي أحمد", {}},    {"احمد", {}},       // Arabic matches only as written
        {"ahmad", {a, m}},   {"KHAL", {s}},     {"kHaLeD", {s}},
        {"  sara  ", {s}},   {"٥٨", {m}},                      // a file number in Arabic-Indic digits
        {"۶۵", {s}},                                           // and in extended Arabic-Indic digits
        {"58", {m}},         {"5", {}},                        // a part of a file number is no file number
        {"ab 12-34", {m}},   {"AB/12.34", {m}}, {"AB12", {}},  // an identity number matches whole
        {"٠١٠-٢٠٣-٠٤", {s}}, {"0944-111", {m}}, {"333 444", {a}},
        {"-/.", {a, s, m}},  // nothing left of the text for the phone: every phone contains it
        {"zzz", {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(found(c.typed), c.expected);
    }
}

// Separators are dropped from the typed text but not from the stored phone. Typed "09-55" becomes
// "0955", which "0955-12 34" contains; "12 34" becomes "1234", which it does not contain, because
// the stored space is still there.
TEST_F(MedStoreSearchTest, ThePhoneIsComparedAsStored) {
    add("Rana", "", "0955-12 34", 90, {});
    const FindCase cases[] = {
        {"0955", {"Rana"}}, {"09-55", {"Rana"}}, {"095512", {}}, {"12 34", {}}, {"1234", {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(found(c.typed), c.expected);
    }
}

TEST_F(MedStoreSearchTest, StopsAtMax) {
    EXPECT_EQ(found("ahmad", 1), QStringList{ahmad.Name});
    // A lone separator matches all three patients, so the limit of 2 keeps the first two in name
    // order and drops mohammad.
    EXPECT_EQ(found("-", 2), (QStringList{ahmad.Name, sara.Name}));
    EXPECT_TRUE(found("ahmad", 0).isEmpty());
}

// With no text the order changes from the name to the time of the last update, newest first. Text
// of spaces alone counts as empty too.
TEST_F(MedStoreSearchTest, EmptyTextListsTheLatestUpdatedFirst) {
    EXPECT_EQ(found(""), (QStringList{ahmad.Name, sara.Name, mohammad.Name}));
    run(MedStore::save(mohammad));  // updated later than the others
    EXPECT_EQ(found("   "), (QStringList{mohammad.Name, ahmad.Name, sara.Name}));
    EXPECT_EQ(found("", 2), (QStringList{mohammad.Name, ahmad.Name}));

    // The list for an empty text must also carry the identity documents. Mohammad comes first
    // because he was just saved again, and his number, given as "ab-12 34", comes back without
    // separators and in capitals.
    const QList<MedPatient> latest = run(MedStore::search(slug, "", 1));
    ASSERT_EQ(latest.size(), 1);
    ASSERT_EQ(latest[0].Idents.size(), 1);
    EXPECT_EQ(latest[0].Idents[0].Number, "AB1234");
}

TEST_F(MedStoreSearchTest, ResultsCarryTheirIdentsAndAreCopies) {
    QList<MedPatient> first = run(MedStore::search(slug, "mohammad"));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(first[0].Idents.size(), 1);
    EXPECT_EQ(first[0].Idents[0].Number, "AB1234");
    // Spoils the returned records on purpose: the second search must still give the stored name
    // and document, so a caller cannot alter the index through a result.
    first[0].Name = "changed";
    first[0].Idents.clear();

    const QList<MedPatient> again = run(MedStore::search(slug, "mohammad"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].Name, mohammad.Name);
    EXPECT_EQ(again[0].Idents.size(), 1);
}

TEST_F(MedStoreSearchTest, OnlyTheScopesPatientsAreFound) {
    // This patient shares the name part "Ahmad", the file number 58 and the identity number AB1234
    // with patients of clinic-a, so a match that ignored the clinic would show up in the searches
    // below.
    add("أحمد من عيادة أخرى", "Ahmad Other", "0911000000", 58, {{"SY", 2, "AB1234"}}, "clinic-b");
    EXPECT_EQ(found("ahmad"), (QStringList{ahmad.Name, mohammad.Name}));
    EXPECT_EQ(found("58"), QStringList{mohammad.Name});
    EXPECT_EQ(found(""), (QStringList{ahmad.Name, sara.Name, mohammad.Name}));
    // The clinic searched is the one passed in, not the one of the session, which is still
    // clinic-a here.
    EXPECT_EQ(namesOf(run(MedStore::search("clinic-b", "ab1234"))), QStringList{u8("أحمد من عيادة أخرى")});
}

TEST_F(MedStoreSearchTest, AChangeSinceTheLastSearchIsSeen) {
    EXPECT_EQ(found("ahmad").size(), 2);
    add("Ahmad Zeid", "", "0900000000", 80, {});
    EXPECT_EQ(found("ahmad").size(), 3);

    // Deletes by plain SQL, past the store's own methods, and the next search must notice it all
    // the same.
    run(db->exec("DELETE FROM MedPatient WHERE Id = ?", {ahmad.Id}));
    EXPECT_EQ(found("ahmad"), (QStringList{"Ahmad Zeid", mohammad.Name}));

    // A change of an identity row alone is a change too.
    run(db->exec("UPDATE MedPatientIdent SET Number = 'XY99' WHERE PatientId = ?", {sara.Id}));
    EXPECT_EQ(found("xy 99"), QStringList{sara.Name});
}

TEST_F(MedStoreSearchTest, AnUnchangedIndexIsNotReadAgain) {
    found("ahmad");
    const QString key = MedStore::searchKey();
    // The key has four parts parted by '|': the serial of the open database, the session's owner,
    // the clinic searched and the change counter read from PatVer. A difference in one of them
    // means the loaded index no longer fits.
    EXPECT_TRUE(key.startsWith(QString::number(db->serial()) + "|clinic-a:omar|clinic-a|"));
    EXPECT_EQ(key.section('|', 3), value("SELECT V FROM PatVer").toString());

    const int before = db->queries();
    EXPECT_EQ(found("sara").size(), 1);
    EXPECT_EQ(db->queries(), before + 1);  // the change counter only
    EXPECT_EQ(MedStore::searchKey(), key);
}

TEST_F(MedStoreSearchTest, PatientsCreatedSinceCountsTheClinicsPatientsFromThatTimeOn) {
    // Created after the other three, so it would raise each of the counts below if the clinic were
    // ignored.
    add("Other clinic", "Other", "0911000111", 3, {}, "clinic-b");
    const auto createdAt = [this](const MedPatient& p) {
        return format::parseIso(value("SELECT CreatedAt FROM MedPatient WHERE Id = ?", {p.Id})).value();
    };
    const QDateTime saraAt = createdAt(sara);
    // The cases below need three different creation times in this order; with a tie, the counts
    // around saraAt would mean nothing.
    ASSERT_LT(createdAt(mohammad), saraAt);
    ASSERT_LT(saraAt, createdAt(ahmad));
    const std::pair<QDateTime, int> cases[] = {
        {medStoreSearchFixedNow.addDays(-1), 3},
        {saraAt, 2},  // a patient created at that very time counts
        {saraAt.addSecs(1), 1},
        {createdAt(ahmad).addSecs(1), 0},
    };
    for (const auto& [since, expected] : cases)
        EXPECT_EQ(run(MedStore::patientsCreatedSince(slug, since)), expected)
            << since.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(run(MedStore::patientsCreatedSince("clinic-b", medStoreSearchFixedNow.addDays(-1))), 1);
}

TEST_F(MedStoreSearchTest, AFailedLoadReachesTheSearchAndNotTheWarmUp) {
    found("ahmad");
    const QString key = MedStore::searchKey();
    // Written straight into the table, with a creation time that cannot be parsed, so that loading
    // the clinic's rows fails.
    insertRow(*db, "MedPatient",
              {{"Id", "bad"}, {"Scope", "clinic-a"}, {"Name", "Broken"}, {"CreatedAt", "not a time"}});

    // Warming up swallows the failure, while a search passes it on to its caller. The key stays
    // that of the last good load, so the index is not taken for current and the search works again
    // once the row is gone.
    EXPECT_NO_THROW(run(MedStore::warmSearch(slug)));
    EXPECT_ANY_THROW(run(MedStore::search(slug, "ahmad")));
    EXPECT_EQ(MedStore::searchKey(), key);  // the next search loads again

    run(db->exec("DELETE FROM MedPatient WHERE Id = 'bad'"));
    EXPECT_EQ(found("ahmad").size(), 2);
}

TEST_F(MedStoreSearchTest, SearchNowAnswersFromTheIndexOfTheOpenDatabaseOwnerAndScope) {
    // SetUp only saves patients and never searches, so there is no index to answer from. An empty
    // result here means "cannot answer from memory", which differs from an empty list of matches.
    EXPECT_FALSE(MedStore::searchNow(slug, "ahmad"));  // nothing loaded for this database yet
    run(MedStore::warmSearch(slug));

    const auto now = MedStore::searchNow(slug, "ahmad");
    ASSERT_TRUE(now);
    EXPECT_EQ(namesOf(*now), (QStringList{ahmad.Name, mohammad.Name}));
    EXPECT_EQ(MedStore::searchNow(slug, "ahmad", 1)->size(), 1);
    // A text that is blank gets no answer from memory even though the index is loaded.
    EXPECT_FALSE(MedStore::searchNow(slug, "   "));
    EXPECT_FALSE(MedStore::searchNow(slug, ""));
    EXPECT_FALSE(MedStore::searchNow("clinic-b", "ahmad"));

    // The counter is not compared: a change since the load is not seen until the next load.
    add("Ahmad Zeid", "", "0900000000", 80, {});
    EXPECT_EQ(MedStore::searchNow(slug, "ahmad")->size(), 2);
    run(MedStore::warmSearch(slug));
    EXPECT_EQ(MedStore::searchNow(slug, "ahmad")->size(), 3);

    // Another opening of the database is another database.
    db.reset();
    run(LocalStore::close());
    EXPECT_FALSE(MedStore::searchNow(slug, "ahmad"));
    db = run(LocalStore::db());
    // The same file with the same rows is open again, yet the index loaded under the earlier
    // opening must not answer; only a new load makes it usable.
    EXPECT_FALSE(MedStore::searchNow(slug, "ahmad"));
    run(MedStore::warmSearch(slug));
    EXPECT_TRUE(MedStore::searchNow(slug, "ahmad"));

    // Another owner: its own file, its own opening.
    db.reset();
    run(LocalStore::useOwner("clinic-a:sami"));
    db = run(LocalStore::db());
    EXPECT_FALSE(MedStore::searchNow(slug, "ahmad"));
}

TEST_F(MedStoreSearchTest, ManyLatestPatientsGetTheirIdents) {
    QList<SqlStep> steps;
    for (int i = 0; i < 520; ++i) {
        // Padded to three digits, so 7 gives "bulk-007" and the identity number "BULK-007". Each
        // number can be traced to its patient, which shows documents attached to the wrong one.
        const QString id = QStringLiteral("bulk-%1").arg(i, 3, 10, QLatin1Char('0'));
        steps.append(
            {"INSERT INTO MedPatient (Id, Scope, FileNo, Name, NameEn, FatherName, MotherName, Gender, "
             "Phone, Phone2, Country, City, Region, Address, BloodType, GuardianRelation, IsDeceased, "
             "Notes, RegistryState, CreatedAt, UpdatedAt, ServerStamp, Dirty, SafetyJson) VALUES (?, "
             "'clinic-a', 0, ?, '', '', '', 0, '', '', 'SY', '', '', '', '', '', 0, '', 0, "
             "'2026-03-06T00:00:00', '2026-03-06T00:00:00', 0, 0, '[]')",
             QVariantList{id, id}});
        steps.append(
            {"INSERT INTO MedPatientIdent (Id, PatientId, Country, IdType, Number) VALUES (?, ?, 'SY', "
             "1, ?)",
             QVariantList{id + "-i", id, id.toUpper()}});
    }
    run(db->runBatch(steps));

    // The limit of 600 lies above the 520 bulk patients plus the 3 of the fixture, so all 523 must
    // come back.
    const QList<MedPatient> latest = run(MedStore::search(slug, "", 600));
    ASSERT_EQ(latest.size(), 523);
    for (const MedPatient& p : latest) {
        // The fixture's patients are passed over because ahmad has no document and the others'
        // numbers do not follow from their ids.
        if (!p.Id.startsWith("bulk-")) continue;
        ASSERT_EQ(p.Idents.size(), 1) << p.Id.toStdString();
        EXPECT_EQ(p.Idents[0].Number, p.Id.toUpper());
    }
}

// Reading by id takes no clinic, so a session of clinic-a gets a patient of clinic-b. A patient
// without documents gives an empty list, and an unknown id gives an empty result instead of an
// error.
TEST_F(MedStoreSearchTest, GetReadsOnePatientOfAnyScopeWithItsIdents) {
    const MedPatient other = add("Other", "", "", 3, {{"LB", 1, "77"}}, "clinic-b");
    const auto got = run(MedStore::get(other.Id));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Scope, "clinic-b");
    ASSERT_EQ(got->Idents.size(), 1);
    EXPECT_EQ(got->Idents[0].Country, "LB");
    const auto plain = run(MedStore::get(ahmad.Id));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->Idents.isEmpty());
    EXPECT_FALSE(run(MedStore::get("no-such-id")));
}

// Only A to Z are lowered: "ÉCOLE" becomes "École", its accented capital kept, and Arabic text
// comes back as it was.
TEST(PatientIndexFold, LowersOnlyAsciiCapitals) {
    EXPECT_EQ(PatientIndex::_fold(u8("Sara KHALED")), "sara khaled");
    EXPECT_EQ(PatientIndex::_fold(u8("ÉCOLE Ä")), u8("École Ä"));
    EXPECT_EQ(PatientIndex::_fold(u8("أحمد")), u8("أحمد"));
    EXPECT_EQ(PatientIndex::_fold(u8("")), "");
}

}  // namespace
