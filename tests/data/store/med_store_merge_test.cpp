/*
 * Checks how pages of server rows are merged into the local tables of the store, and what a full
 * reset leaves. A test usually writes local rows straight into SQLite, runs one or more pages
 * through a merge function and reads the tables back. The flag Dirty decides most outcomes: a
 * clean row is replaced by the server's, a dirty one is kept. Rows that can't be read go to
 * MedSetAside while the rest of the page is written, but a failing write undoes the whole page.
 * Tests that loop over cases empty the tables they reuse between rounds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

#include "data/bill_samples.h"
#include "data/db/sqlite_conn.h"
#include "data/med_store_fixture.h"

using testing_support::run;

namespace {

OJson js(const char* text) {
    return OJson::parse(text);
}

// Keeps the order of the texts, which matters to a merge: when a page repeats a patient or a
// document, the later copy decides.
QList<OJson> page(std::initializer_list<const char*> texts) {
    QList<OJson> out;
    for (const char* t : texts) out.append(js(t));
    return out;
}

// The stored... helpers and openVisit write straight to the tables and bypass the merge, so a test
// can set up states such as a dirty row or a queued bill. They put their rows in the scope slug,
// the same one the tests pass to the merge functions, except for identity rows, which are written
// with a patient id and no scope.
class MedStoreMerge : public MedStoreTest {
  protected:
    // The base class sets up first, and applyMed() comes last so that it runs with the changed
    // rule. The expected estimates further down rest on this rule: a charge of 100 must give an
    // estimate of exactly 100.
    void SetUp() override {
        MedStoreTest::SetUp();
        // A tax rule of 0 %: every open bill is estimated at its charges, so repricing shows.
        med().billRule = BillRule{0, false};
        applyMed();
    }

    // Gives an empty row when the id is not stored, which tests use to check that nothing was
    // written. The table name is joined into the text because SQL can't bind a name; the id is
    // bound.
    DbRow row(const QString& table, const QString& id) {
        const QList<DbRow> r = rows("SELECT * FROM " + table + " WHERE Id = ?", {id});
        return r.isEmpty() ? DbRow() : r.first();
    }
    // Sorted by Id, so it shows which documents a patient has but not in which order they were
    // written. Tests that care about page order sort by rowid instead.
    QStringList identIds(const QString& patientId) {
        QStringList out;
        for (const DbRow& r :
             rows("SELECT Id FROM MedPatientIdent WHERE PatientId = ? ORDER BY Id", {patientId}))
            out << r.value("Id").toString();
        return out;
    }
    // The name starts with "Local" so that a kept row can be told from one written by a page,
    // whose names are "Server" or a plain name. The stamp 4 differs from the stamps the pages
    // send.
    void storedPatient(const QString& id, bool dirty, const QVariantMap& more = {}) {
        QVariantMap v{{"Id", id},
                      {"Scope", slug},
                      {"Name", "Local " + id},
                      {"Dirty", dirty ? 1 : 0},
                      {"ServerStamp", 4},
                      {"CreatedAt", "2026-01-01T00:00:00"},
                      {"UpdatedAt", "2026-01-01T00:00:00"},
                      {"SafetyJson", "[]"}};
        // Inserted last, so a value in more replaces the default of the same column, as in
        // {"IsDeceased", 1}.
        v.insert(more);
        insertRow(*db, "MedPatient", v);
    }
    // Country, type and number are fixed, so only the id and the owner tell two such rows apart.
    // The patient need not exist, which lets tests create orphan documents.
    void storedIdent(const QString& id, const QString& patientId) {
        insertRow(
            *db, "MedPatientIdent",
            {{"Id", id}, {"PatientId", patientId}, {"Country", "SY"}, {"IdType", 1}, {"Number", "0101"}});
    }
    // An open visit with one charge of 100 and no estimate yet.
    void openVisit(const QString& id, const QString& patientId, bool dirty = false) {
        // PayEst starts at -1, so a test can see whether a visit was repriced: under the 0 % rule
        // it becomes 1 x 100 - 0 = 100, and a visit left alone still shows -1.
        insertRow(*db, "MedVisit",
                  {{"Id", id},
                   {"Scope", slug},
                   {"PatientId", patientId},
                   {"Dirty", dirty ? 1 : 0},
                   {"VisitDate", "2026-03-01T09:00:00"},
                   {"ChargesJson", R"([{"SrvId":1,"Text":"Exam","Qty":1,"Price":100,"Discount":0}])"},
                   {"PayEst", -1}});
    }
    // The extra columns go in last and win over the ones set here, so a test can add a patient,
    // charges or a queued bill to a plain ticket.
    void storedTicket(const QString& id, bool dirty, const QVariantMap& more = {}) {
        QVariantMap v{{"Id", id},
                      {"Scope", slug},
                      {"DeptId", "lab"},
                      {"Dirty", dirty ? 1 : 0},
                      {"StartAt", "2026-03-01T09:00:00"}};
        v.insert(more);
        insertRow(*db, "MedAppt", v);
    }
    void storedResult(const QString& id, const QString& apptId, bool dirty) {
        insertRow(*db, "MedResult",
                  {{"Id", id},
                   {"Scope", slug},
                   {"ApptId", apptId},
                   {"Dirty", dirty ? 1 : 0},
                   {"CreatedAt", "2026-03-01T10:00:00"}});
    }
};

// ---- key case

TEST_F(MedStoreMerge, PascalUpperCasesFirstLettersDeeplyAndTheLaterOfTwoKeysWins) {
    // Covers keys at three depths, list entries that are no objects, an empty key and a first
    // letter outside ASCII. Only the first letter changes, so fileNo becomes FileNo. The keys name
    // and Name fall together, and "second" stays because it comes later.
    const OJson out = MedStore::pascal(js(R"({"fileNo": 7, "idents": [{"idType": 1}, 5, "x"],
        "rx": {"lines": [{"drug": "A"}]}, "name": "first", "Name": "second", "": 1, "élan": true})"));
    EXPECT_EQ(out.dump(), js(R"({"FileNo": 7, "Idents": [{"IdType": 1}, 5, "x"],
        "Rx": {"Lines": [{"Drug": "A"}]}, "Name": "second", "": 1, "Élan": true})")
                              .dump());
}

// ---- patients

TEST_F(MedStoreMerge, PatientFromServerTakesDefaultsForMissingColumnsAndRebuildsItsLists) {
    // The row mixes columns that are taken over with ones that must be ignored. The flag dirty and
    // the two texts safetyJson and coversJson are the store's own: the flag is dropped and the
    // texts are built anew from the nested lists, so the "stale" entries must not come through.
    const MedPatient p = MedStore::patientFromServer(js(R"({
        "id": "p1", "name": "Rana", "country": null, "isDeceased": true, "dirty": 1, "serverStamp": 12,
        "safetyJson": "[{\"Kind\":3,\"Text\":\"stale\"}]", "coversJson": "[{\"Id\":\"stale\"}]",
        "safety": [{"kind": 1, "text": "Penicillin", "code": "Z88.0"}],
        "idents": [{"id": "d1", "country": "SY", "idType": 1, "number": "0101"}, {"number": 42}],
        "covers": [{"id": "CV1", "compId": "C1", "memberNo": "M-1"}, "not a cover"]})"));
    EXPECT_EQ(p.Id, "p1");
    EXPECT_EQ(p.Name, "Rana");
    EXPECT_EQ(p.Country, "SY");  // null gives the record's default
    EXPECT_TRUE(p.IsDeceased);
    // The server sent dirty as 1, yet a row read from the server holds no unsent local change.
    EXPECT_FALSE(p.Dirty);
    EXPECT_EQ(p.ServerStamp, 12);
    EXPECT_EQ(p.SafetyJson, R"([{"Kind":1,"Text":"Penicillin","Code":"Z88.0"}])");
    ASSERT_EQ(p.Idents.size(), 2);
    EXPECT_EQ(p.Idents[0].Id, "d1");
    EXPECT_EQ(p.Idents[0].PatientId, "p1");
    EXPECT_EQ(p.Idents[0].IdType, 1);
    // The second document has only a number. Its missing values become "" and 0, unlike the
    // patient's own country, which falls back to "SY". The number 42 was sent as a JSON number and
    // is read as text.
    EXPECT_EQ(p.Idents[1].Id, "");
    EXPECT_EQ(p.Idents[1].Country, "");
    EXPECT_EQ(p.Idents[1].IdType, 0);
    EXPECT_EQ(p.Idents[1].Number, "42");
    // Of the two entries sent, "not a cover" is dropped without failing the patient. In the
    // documents list a plain value does fail it, as the case "idents": [3] and its like show
    // further down.
    ASSERT_EQ(p.Covers.size(), 1);
    // The cover id is changed to small letters, from "CV1" to "cv1".
    EXPECT_EQ(p.Covers[0].id, "cv1");
    EXPECT_EQ(p.CoversJson, InsCover::jsonOf(p.Covers));
}

TEST_F(MedStoreMerge, PatientFromServerWithoutListsHasEmptyLists) {
    // The row sends a filled SafetyJson but no Safety list. The text is ignored, so the result is
    // an empty list and not the one entry in the text.
    const MedPatient p = MedStore::patientFromServer(js(R"({"Id": "p1", "SafetyJson": "[{\"Kind\":1}]"})"));
    EXPECT_TRUE(p.Idents.isEmpty());
    EXPECT_EQ(p.SafetyJson, "[]");
    EXPECT_EQ(p.CoversJson, "[]");
}

// Everything a reading of a server patient gives: its row, documents and lists, or its failure.
QString patientReading(const OJson& object) {
    // Turns a reading into one text, so two readings can be compared with a single check, whether
    // they succeed or fail.
    try {
        const MedPatient p = MedStore::patientFromServer(object);
        QStringList parts;
        // A QVariantMap is sorted by key, which gives the parts a fixed order. The type name is
        // part of each entry, so the number 1 and the text "1" don't count as equal.
        const QVariantMap row = p.toRow().toMap();
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            parts << it.key() + u'=' + QString::fromLatin1(it.value().typeName()) + u':' +
                         it.value().toString();
        // The documents are listed apart because they live in a table of their own,
        // MedPatientIdent. They are added in list order, so a changed order shows as well.
        for (const MedPatientIdent& d : p.Idents)
            parts << QStringList{"ident", d.Id, d.PatientId, d.Country, QString::number(d.IdType), d.Number}
                         .join(u'/');
        parts << p.SafetyJson << p.CoversJson;
        return parts.join(u'\n');
    } catch (const std::exception& e) {
        // The prefix marks a failure for the tests, and the message after it lets them check that
        // two readings fail for the same reason.
        return QStringLiteral("fails: ") + QString::fromUtf8(e.what());
    }
}

TEST_F(MedStoreMerge, PatientFromServerReadsAnyKeyCaseAsItsPascalForm) {
    struct Case {
        const char* text;
        const char* id;  // the id read, or null when the reading fails
    };
    const Case cases[] = {
        {R"({"id": "a", "Id": "b", "name": "first", "Name": null, "fileNo": 3})", "b"},
        {R"({"Name": "kept?", "name": null, "Id": "p"})", "p"},
        {R"({"id": 5, "serverStamp": 7, "ServerStamp": 8})", nullptr},  // an id must be text
        {R"({"id": "p", "serverStamp": 7, "ServerStamp": 8})", "p"},
        {R"({"Id": "p", "id": null, "city": "Homs"})", ""},
        {R"({"ıd": "dotless", "id": "p"})", "p"},
        {R"({"id": "p", "ıd": "dotless"})", "dotless"},
        {R"({"id": "p", "ſcope": "long s", "ſerverStamp": 9, "Ícity": "accent"})", "p"},
        {R"({"id": "p", "Idents": [{"id": "d1", "number": "1"}], "idents": null})", "p"},
        {R"({"id": "p", "idents": [{"Id": "d1", "id": "d2", "idType": 2}], "Idents": [{"id": "d3"}]})", "p"},
        {R"({"id": "p", "safety": [{"kind": 2, "text": "A"}], "Safety": "bad"})", nullptr},
        {R"({"id": "p", "Safety": "bad", "safety": [{"kind": 2, "text": "A"}]})", "p"},
        {R"({"id": "p", "covers": [{"id": "C1", "compId": "X"}], "Covers": []})", "p"},
        {R"({"id": "p", "Covers": [{"id": "C1", "compId": "X"}, 3], "dirty": 1, "élan": 1})", "p"},
        {R"({"id": "p", "fileNo": "seven"})", nullptr},
        {R"({"id": "p", "createdAt": "2026-02-30T10:00:00"})", nullptr},
        {R"({"id": "p", "createdAt": "2026-01-10T09:30:00", "CreatedAt": "2026-01-11", "birthDate": null})",
         "p"},
        {R"({"id": "p", "scope": {"x": 1}, "Scope": "s", "isDeceased": true, "IsDeceased": []})", "p"},
        {R"([{"id": "p"}])", ""},
        {R"(5)", ""},
    };
    for (const Case& c : cases) {
        const OJson server = js(c.text);
        const QString reading = patientReading(server);
        // Compares the direct reading with the reading of the converted object, so the two ways
        // must agree in values, types, documents and even in the text of a failure.
        EXPECT_EQ(reading, patientReading(MedStore::pascal(server))) << c.text;
        if (c.id == nullptr) {
            EXPECT_TRUE(reading.startsWith("fails: ")) << c.text;
        } else {
            // Stops here if the reading failed, since reading the object again on the next line
            // would throw.
            ASSERT_FALSE(reading.startsWith("fails: ")) << c.text << qPrintable(reading);
            // A value that is no object doesn't fail. It reads as a patient with defaults, so the
            // cases with a list and with the bare 5 expect the id "".
            EXPECT_EQ(MedStore::patientFromServer(server).Id, QString::fromUtf8(c.id)) << c.text;
        }
    }
}

// A merge writes exactly the row and documents of the server patient's reading, or sets the row
// aside with the reading's failure.
TEST_F(MedStoreMerge, AMergedPatientIsStoredAsItsReadingGivesIt) {
    // The cases don't say whether they can be read or what they give. The test takes the reading
    // as its expectation, so odd dates, large numbers and wrong types can be added without working
    // out their result. Each case must use the id "p", because the checks below look for that id.
    const char* const cases[] = {
        R"({"id": "p", "name": "Rana", "fileNo": 3, "gender": 2, "birthDate": "1984-06-12T00:00:00",
            "createdAt": "2026-01-10T09:30:00", "updatedAt": "2026-02-01T11:00:00", "serverStamp": 12,
            "isDeceased": false, "guardianId": null, "registryState": 1,
            "idents": [{"id": "d1", "country": "SY", "idType": 1, "number": "0101"}],
            "safety": [{"kind": 1, "text": "Penicillin", "code": "Z88.0"}],
            "covers": [{"id": "C1", "compId": "X", "memberNo": "M-1"}]})",
        R"({"id": "p", "birthDate": "1984-06-12", "createdAt": "2026-01-10 09:30",
            "updatedAt": "2026-02-01T11:00:00Z"})",
        R"({"id": "p", "birthDate": 19840612, "createdAt": "2026-01-10T09:30:00.5+02:00",
            "updatedAt": "2026-02-01T24:00:00"})",
        R"({"id": "p", "birthDate": "unknown", "createdAt": "2026-03-29T02:30:00",
            "updatedAt": "2026-10-25T02:30:00"})",
        R"({"id": "p", "birthDate": "", "isDeceased": 1, "dirty": true, "scope": "elsewhere",
            "safetyJson": "[{\"Kind\":3}]", "coversJson": "[{\"Id\":\"stale\"}]"})",
        R"({"id": "p", "guardianId": "g1", "gender": 8589934594, "fileNo": 18446744073709551615})",
        R"({"id": "p", "isDeceased": 2.0, "registryState": true, "serverStamp": -4})",
        R"({"id": "p", "createdAt": "2026-02-30T10:00:00"})",
        R"({"id": "p", "updatedAt": 5.5})",
        R"({"id": "p", "guardianId": 5})",
        R"({"id": "p", "name": 5, "createdAt": "never"})",
        R"({"id": "p", "fileNo": 2.5})",
        R"({"id": "p", "scope": 4})",
        R"({"id": "p", "coversJson": 1})",
        R"({"id": "p", "safety": [{"kind": "one"}]})",
        R"({"id": "p", "covers": {"id": "C1"}})",
        R"({"id": "p", "idents": [3]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Only the patient tables are emptied, not MedSetAside. When two cases in a row fail, the
        // second finds the entry of the first, and its own reason must be the one found
        // afterwards.
        run(db->exec("DELETE FROM MedPatient"));
        run(db->exec("DELETE FROM MedPatientIdent"));
        const OJson server = js(text);
        // Stays empty when the reading throws. In that case failure holds the message instead, and
        // the checks below branch on which of the two was set.
        std::optional<MedPatient> reading;
        QString failure;
        try {
            reading = MedStore::patientFromServer(server);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        run(MedStore::applyServer(slug, {server}));
        const QList<DbRow> aside = rows("SELECT Reason FROM MedSetAside WHERE RowId = 'p'");
        // One check serves both outcomes. For a row that can be read, failure is empty and no
        // entry may exist; otherwise the stored reason must be the exact message of the reading.
        EXPECT_EQ(aside.isEmpty() ? QString() : aside.first().value("Reason").toString(), failure);
        // The table was emptied at the start of the round, so a row found here could only have
        // come from the merge.
        if (!reading) {
            EXPECT_EQ(rows("SELECT Id FROM MedPatient").size(), 0);
            continue;
        }
        // The merge stores a row under the scope it was called with and not under the one sent, as
        // in the case with "elsewhere". The expected row has to be changed in the same way.
        reading->Scope = slug;
        const QVariantMap expected = reading->toRow().toMap();
        const DbRow stored = row("MedPatient", "p");
        // Equal key lists first, so that the loop below covers each stored column and a missing or
        // extra one can't go unnoticed. ASSERT is used because the loop makes no sense on a
        // different row.
        ASSERT_EQ(stored.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Brings the expected value into the form in which the connection hands it to SQLite,
            // since the value read back has that form and not the one of the record.
            const QVariant want = SqliteConn::sqlValue(it.value());
            const QVariant got = stored.value(it.key());
            // The type is checked apart from the value, because QVariant compares numbers of
            // different types by value and would let such a difference pass.
            EXPECT_EQ(got.typeId(), want.typeId()) << qPrintable(it.key());
            EXPECT_EQ(got, want) << qPrintable(it.key()) << ' ' << qPrintable(got.toString());
        }
        QStringList wantIdents;
        for (const MedPatientIdent& d : reading->Idents)
            wantIdents << QStringList{d.Id, d.PatientId, d.Country, QString::number(d.IdType), d.Number}.join(
                u'/');
        QStringList gotIdents;
        // Sorted by rowid, which follows the order of writing here, so the documents must have
        // been stored in the order of the reading.
        for (const DbRow& d :
             rows("SELECT Id, PatientId, Country, IdType, Number FROM MedPatientIdent ORDER BY rowid"))
            gotIdents << QStringList{d.value("Id").toString(), d.value("PatientId").toString(),
                                     d.value("Country").toString(), d.value("IdType").toString(),
                                     d.value("Number").toString()}
                             .join(u'/');
        EXPECT_EQ(gotIdents, wantIdents);
    }
}

TEST_F(MedStoreMerge, ACleanPatientIsReplacedWholeWithItsIdentityRows) {
    // City, Country and Notes hold values that are neither sent nor a default. If the merge kept a
    // local column that the page lacks, it would show up as "Homs", "LB" or "local note".
    storedPatient("p1", false, {{"City", "Homs"}, {"Country", "LB"}, {"Notes", "local note"}});
    storedIdent("old", "p1");
    run(MedStore::applyServer(slug, page({R"({"id": "p1", "name": "Rana", "country": null, "isDeceased": true,
        "fileNo": 31, "serverStamp": 9, "idents": [{"id": "n1", "country": "JO", "idType": 2, "number": "X9"}]})"})));

    const DbRow p = row("MedPatient", "p1");
    EXPECT_EQ(p.value("Name").toString().toStdString(), "Rana");
    EXPECT_EQ(p.value("Scope").toString().toStdString(), slug);
    EXPECT_EQ(p.value("City").toString().toStdString(), "");  // missing column: default, not the local value
    EXPECT_EQ(p.value("Country").toString().toStdString(), "SY");  // null: default
    EXPECT_EQ(p.value("Notes").toString().toStdString(), "");
    EXPECT_EQ(p.value("IsDeceased").toLongLong(), 1);
    EXPECT_EQ(p.value("Dirty").toLongLong(), 0);
    EXPECT_EQ(p.value("FileNo").toLongLong(), 31);
    EXPECT_EQ(p.value("ServerStamp").toLongLong(), 9);
    // The stored document "old" is not on the page and must be gone; documents are replaced as a
    // whole and not added to.
    EXPECT_EQ(identIds("p1"), QStringList{"n1"});
    const DbRow d = rows("SELECT * FROM MedPatientIdent WHERE Id = 'n1'").first();
    EXPECT_EQ(d.value("Country").toString().toStdString(), "JO");
    EXPECT_EQ(d.value("IdType").toLongLong(), 2);
    EXPECT_EQ(d.value("Number").toString().toStdString(), "X9");
}

// The identity rows after a merge are the page's documents in page order, whether or not the page
// repeats what is stored, reorders it, changes a document, moves one to another patient or meets
// rows whose patient row is gone.
TEST_F(MedStoreMerge, IdentityRowsEndAsThePageGivesThem) {
    struct IdentCase {
        const char* name;
        // Builds the stored state of the case. It runs after both tables were emptied, so it has
        // to create everything the case relies on.
        std::function<void()> before;
        // A JSON list in which each element is one row of the page.
        const char* page;
        QMap<QString, QStringList> expected;  // patient id -> "Id/Country/IdType/Number" by rowid
    };
    // Like storedIdent, but with a number of its own, because these cases tell documents apart by
    // number.
    const auto stored = [this](const char* id, const char* patientId, const char* number) {
        insertRow(
            *db, "MedPatientIdent",
            {{"Id", id}, {"PatientId", patientId}, {"Country", "SY"}, {"IdType", 1}, {"Number", number}});
    };
    const QList<IdentCase> cases{
        {"the same documents again",
         [&] {
             // The page repeats exactly what is stored. Whether the merge leaves the rows or
             // writes them again, they must end the same.
             storedPatient("p1", false);
             stored("a", "p1", "1");
             stored("b", "p1", "2");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "a", "Country": "SY", "IdType": 1, "Number": "1"},
                                     {"Id": "b", "Country": "SY", "IdType": 1, "Number": "2"}]}])",
         {{"p1", {"a/SY/1/1", "b/SY/1/2"}}}},
        {"the same documents in another order",
         [&] {
             // The rows are stored as a, b and sent as b, a. The contents are equal, but the
             // result is read by rowid, so leaving the rows in place would give the wrong order.
             storedPatient("p1", false);
             stored("a", "p1", "1");
             stored("b", "p1", "2");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "b", "Country": "SY", "IdType": 1, "Number": "2"},
                                     {"Id": "a", "Country": "SY", "IdType": 1, "Number": "1"}]}])",
         {{"p1", {"b/SY/1/2", "a/SY/1/1"}}}},
        {"one number changed",
         [&] {
             // Id, country and type stay the same and only the number goes from 1 to 9. Matching
             // documents by id alone would miss the change.
             storedPatient("p1", false);
             stored("a", "p1", "1");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "a", "Country": "SY", "IdType": 1, "Number": "9"}]}])",
         {{"p1", {"a/SY/1/9"}}}},
        {"a type changed",
         [&] {
             // Here only the type differs, 1 against 2, so the comparison has to cover that column
             // too.
             storedPatient("p1", false);
             stored("a", "p1", "1");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "a", "Country": "SY", "IdType": 2, "Number": "1"}]}])",
         {{"p1", {"a/SY/2/1"}}}},
        {"a document moved to a later patient of the page, which keeps its own",
         [&] {
             // Both patients of the page list the document m. The first takes it from p2, then p2,
             // coming later, takes it back. In the end p1 has only a, and p2 still has m although
             // its own list never changed.
             storedPatient("p1", false);
             storedPatient("p2", false);
             stored("a", "p1", "1");
             stored("m", "p2", "5");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "a", "Country": "SY", "IdType": 1, "Number": "1"},
                                     {"Id": "m", "Country": "SY", "IdType": 1, "Number": "5"}]},
             {"Id": "p2", "Idents": [{"Id": "m", "Country": "SY", "IdType": 1, "Number": "5"}]}])",
         {{"p1", {"a/SY/1/1"}}, {"p2", {"m/SY/1/5"}}}},
        {"a document of a patient outside the page taken over",
         [&] {
             // The document x belongs to p3, which the page doesn't mention. It moves to p1, and
             // p3 must end with none, so there is one row for x and not two.
             storedPatient("p1", false);
             storedPatient("p3", false);
             stored("x", "p3", "7");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "x", "Country": "SY", "IdType": 1, "Number": "7"}]}])",
         {{"p1", {"x/SY/1/7"}}, {"p3", {}}}},
        {"rows left by a patient row that is gone",
         [&] { stored("o", "p1", "3"); },
         R"([{"Id": "p1", "Idents": [{"Id": "n", "Country": "SY", "IdType": 1, "Number": "3"}]}])",
         {{"p1", {"n/SY/1/3"}}}},
        {"changed numbers of the same documents",
         [&] {
             // Two documents change in different columns: the number of a and the country of b.
             // Both ids stay, and so does their order.
             storedPatient("p1", false);
             stored("a", "p1", "1");
             stored("b", "p1", "2");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "a", "Country": "SY", "IdType": 1, "Number": "8"},
                                     {"Id": "b", "Country": "JO", "IdType": 1, "Number": "2"}]}])",
         {{"p1", {"a/SY/1/8", "b/JO/1/2"}}}},
        {"a patient twice on the page, the later copy with the stored documents",
         [&] {
             // The later copy of p1 equals what was stored before the page, but by then the first
             // copy has put c in its place. Comparing the later copy with the old state alone
             // would find nothing to do and leave c behind.
             storedPatient("p1", false);
             stored("a", "p1", "1");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "c", "Country": "SY", "IdType": 1, "Number": "3"}]},
             {"Id": "p1", "Idents": [{"Id": "a", "Country": "SY", "IdType": 1, "Number": "1"}]}])",
         {{"p1", {"a/SY/1/1"}}}},
        {"a patient twice on the page, the later copy with changed stored documents",
         [&] {
             // The same situation, except that the later copy also changes the number of a from 1
             // to 9. Neither c nor the old number may remain.
             storedPatient("p1", false);
             stored("a", "p1", "1");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "c", "Country": "SY", "IdType": 1, "Number": "3"}]},
             {"Id": "p1", "Idents": [{"Id": "a", "Country": "SY", "IdType": 1, "Number": "9"}]}])",
         {{"p1", {"a/SY/1/9"}}}},
        {"a patient twice on the page, the later copy without documents",
         [&] {
             // The first copy equals the stored state and the later one has an empty list. The
             // later one decides, so p1 ends without documents.
             storedPatient("p1", false);
             stored("a", "p1", "1");
         },
         R"([{"Id": "p1", "Idents": [{"Id": "a", "Country": "SY", "IdType": 1, "Number": "1"}]},
             {"Id": "p1", "Idents": []}])",
         {{"p1", {}}}},
        {"the same single document of a patient row that is gone",
         [&] { stored("o", "p1", "3"); },
         R"([{"Id": "p1", "Idents": [{"Id": "o", "Country": "SY", "IdType": 1, "Number": "3"}]}])",
         {{"p1", {"o/SY/1/3"}}}},
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied before the setup of the case, since the cases reuse the ids p1
        // and a. Two cases then store a document without its patient, so p1 is new to the merge
        // while old documents under its id already exist.
        run(db->exec("DELETE FROM MedPatient"));
        run(db->exec("DELETE FROM MedPatientIdent"));
        c.before();
        QList<OJson> pageRows;
        for (const OJson& o : js(c.page)) pageRows.append(o);
        run(MedStore::applyServer(slug, pageRows));
        // A patient mapped to an empty list is checked as well, which is how the cases state that
        // no document may be left for it.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            QStringList got;
            for (const DbRow& r :
                 rows("SELECT * FROM MedPatientIdent WHERE PatientId = ? ORDER BY rowid", {it.key()}))
                got << r.value("Id").toString() + "/" + r.value("Country").toString() + "/" +
                           r.value("IdType").toString() + "/" + r.value("Number").toString();
            EXPECT_EQ(got, it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(row("MedPatient", "p1").value("Dirty").toLongLong(), 0);
    }
}

// A statement that fails while the page is written leaves nothing of the page behind.
TEST_F(MedStoreMerge, AFailureWhileWritingThePageWritesNothingOfIt) {
    storedPatient("p1", false);
    storedIdent("d1", "p1");
    // Makes SQLite refuse one chosen document, to get a failure in the middle of the writing. A
    // temporary trigger exists only in the connection that created it, so it leaves the database
    // file unchanged.
    run(
        db->exec("CREATE TEMP TRIGGER refuse_boom BEFORE INSERT ON main.MedPatientIdent WHEN NEW.Number = "
                 "'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The refused document belongs to the last of three patients. By page order, p1 with its
    // documents to delete and the new p0 come before it, so the checks below show that their
    // changes are undone too.
    EXPECT_THROW(
        run(MedStore::applyServer(
            slug, page({R"({"Id": "p1", "Name": "Server", "Idents": []})", R"({"Id": "p0", "Name": "New"})",
                        R"({"Id": "p2", "Idents": [{"Id": "d2", "Number": "boom"}]})"}))),
        std::runtime_error);
    EXPECT_EQ(row("MedPatient", "p1").value("Name").toString().toStdString(), "Local p1");
    // The page sent an empty list for p1, so a lost d1 would mean that the deletion outlived the
    // failure.
    EXPECT_EQ(identIds("p1"), QStringList{"d1"});
    EXPECT_TRUE(row("MedPatient", "p0").isEmpty());
    EXPECT_TRUE(row("MedPatient", "p2").isEmpty());
    // The store goes on: the next page without the refused document is written.
    run(MedStore::applyServer(slug, page({R"({"Id": "p2", "Idents": [{"Id": "d2", "Number": "fine"}]})"})));
    EXPECT_EQ(identIds("p2"), QStringList{"d2"});
}

// A page long enough to be converted and written a part at a time ends as one written at once: a
// document that moves between patients far apart on the page ends where the page leaves it, and a
// failure near the end leaves nothing of the page, its first patients included.
TEST_F(MedStoreMerge, ALongPageEndsAsOneWrittenAtOnce) {
    constexpr int patients = 400;
    // The document m is listed under the first and the last patient, as far apart as the page
    // allows. The argument sets the number of the last copy, so the same page can either be
    // refused there or go through.
    const auto longPage = [](const QString& lastNumber) {
        QList<OJson> out;
        for (int n = 0; n < patients; ++n) {
            const std::string id = "p" + std::to_string(n);
            OJson o{{"Id", id}, {"Name", "Server " + id}, {"Idents", OJson::array()}};
            if (n == 0)
                o["Idents"] =
                    OJson::array({{{"Id", "a"}, {"Country", "SY"}, {"IdType", 1}, {"Number", "1"}},
                                  {{"Id", "m"}, {"Country", "SY"}, {"IdType", 1}, {"Number", "5"}}});
            if (n == patients - 1)
                o["Idents"] = OJson::array(
                    {{{"Id", "m"}, {"Country", "SY"}, {"IdType", 1}, {"Number", lastNumber.toStdString()}}});
            out.append(o);
        }
        return out;
    };
    const QString last = "p" + QString::number(patients - 1);
    // Before the page, p0 has a and the last patient, p399, has m. A complete merge ends with the
    // same owners, although m is also listed under p0 at the start of the page.
    storedPatient("p0", false);
    storedPatient(last, false);
    storedIdent("a", "p0");
    insertRow(*db, "MedPatientIdent",
              {{"Id", "m"}, {"PatientId", last}, {"Country", "SY"}, {"IdType", 1}, {"Number", "5"}});

    run(
        db->exec("CREATE TEMP TRIGGER refuse_boom BEFORE INSERT ON main.MedPatientIdent WHEN NEW.Number = "
                 "'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Only the last patient carries "boom", so the failure comes when the rest of a page of 400
    // may already have been written.
    EXPECT_THROW(run(MedStore::applyServer(slug, longPage("boom"))), std::runtime_error);
    // Only the two patients stored by the test remain; none of the other 398 may have been
    // written.
    EXPECT_EQ(run(db->scalarInt("SELECT COUNT(*) FROM MedPatient")), 2);
    EXPECT_EQ(row("MedPatient", "p0").value("Name").toString().toStdString(), "Local p0");
    EXPECT_EQ(identIds("p0"), QStringList{"a"});
    EXPECT_EQ(identIds(last), QStringList{"m"});

    // The trigger is still in place but doesn't match the number 5, so the same page now goes
    // through.
    run(MedStore::applyServer(slug, longPage("5")));
    // Counts rows that are clean and carry a server name, so the two patients stored before must
    // have been replaced as well: 400 in all.
    EXPECT_EQ(run(db->scalarInt("SELECT COUNT(*) FROM MedPatient WHERE Dirty = 0 AND Name LIKE 'Server %'")),
              patients);
    EXPECT_EQ(identIds("p0"), QStringList{"a"});
    EXPECT_EQ(identIds(last), QStringList{"m"});
    // The page lists three documents but only two ids. The row m must exist once, under the last
    // patient.
    EXPECT_EQ(run(db->scalarInt("SELECT COUNT(*) FROM MedPatientIdent")), 2);
}

TEST_F(MedStoreMerge, AServerFalseIsStoredAsZero) {
    // Stored as 1 beforehand, so the 0 can only come from the false that was sent.
    storedPatient("p1", false, {{"IsDeceased", 1}});
    run(MedStore::applyServer(slug, page({R"({"Id": "p1", "IsDeceased": false})"})));
    EXPECT_EQ(row("MedPatient", "p1").value("IsDeceased").toLongLong(), 0);
    // On a column whose default is not 0 a dropped false would show as that default (15).
    run(MedStore::applyServerAppts(
        slug, page({R"({"Id": "t1", "StartAt": "2026-03-02T10:00:00", "DurationMin": false})"})));
    EXPECT_EQ(row("MedAppt", "t1").value("DurationMin").toLongLong(), 0);
}

TEST_F(MedStoreMerge, ACleanPatientWithoutIdentsLosesItsIdentityRows) {
    storedPatient("p1", false);
    storedIdent("d1", "p1");
    storedIdent("d2", "p1");
    // The page has no Idents key at all, and this counts the same as an empty list: both stored
    // documents are removed.
    run(MedStore::applyServer(slug, page({R"({"Id": "p1", "Name": "Rana"})"})));
    EXPECT_TRUE(identIds("p1").isEmpty());
}

TEST_F(MedStoreMerge, ADirtyPatientKeepsItsRowAndIdentsAndIsNotRepriced) {
    // A dirty and a clean patient share one page, each with an open visit, so the test shows that
    // skipping applies to single rows. The empty Idents list sent for the dirty patient must not
    // delete its document d1.
    storedPatient("dirty", true);
    storedIdent("d1", "dirty");
    openVisit("v-dirty", "dirty");
    storedPatient("clean", false);
    openVisit("v-clean", "clean");
    run(MedStore::applyServer(slug, page({R"({"Id": "dirty", "Name": "Server", "Idents": []})",
                                          R"({"Id": "clean", "Name": "Server"})"})));

    EXPECT_EQ(row("MedPatient", "dirty").value("Name").toString().toStdString(), "Local dirty");
    EXPECT_EQ(row("MedPatient", "dirty").value("Dirty").toLongLong(), 1);
    EXPECT_EQ(identIds("dirty"), QStringList{"d1"});
    // Still -1: a skipped patient gives no reason to price its visits again.
    EXPECT_EQ(row("MedVisit", "v-dirty").value("PayEst").toDouble(), -1);
    EXPECT_EQ(row("MedPatient", "clean").value("Name").toString().toStdString(), "Server");
    // The clean patient was replaced, and its open visit was priced along with it: 1 x 100 - 0 =
    // 100.
    EXPECT_EQ(row("MedVisit", "v-clean").value("PayEst").toDouble(), 100);
}

TEST_F(MedStoreMerge, ANewPatientIsInserted) {
    run(MedStore::applyServer(slug, page({R"({"id": "p9", "name": "New", "birthDate": "1990-05-04T00:00:00",
        "safety": [{"kind": 2, "text": "Asthma"}]})"})));
    const DbRow p = row("MedPatient", "p9");
    EXPECT_EQ(p.value("Name").toString().toStdString(), "New");
    EXPECT_EQ(p.value("BirthDate").toString().toStdString(), "1990-05-04T00:00:00");
    // The entry came without a code and is stored with an empty one, so the stored text has the
    // same three keys for each entry.
    EXPECT_EQ(p.value("SafetyJson").toString().toStdString(), R"([{"Kind":2,"Text":"Asthma","Code":""}])");
    EXPECT_EQ(p.value("CoversJson").toString().toStdString(), "[]");
}

// A row with a bad nested value is set aside with its id, reason and text; the rest of its page is
// written.
TEST_F(MedStoreMerge, ABadNestedPatientValueSetsOnlyThatRowAside) {
    // Each text has a readable id, which is needed to set a row aside under it, and one value of a
    // wrong kind: a list entry that is no object, an object or a text where a list belongs, or a
    // text where a number belongs.
    const char* bad[] = {
        R"({"Id": "p2", "Idents": [1]})",         R"({"Id": "p2", "Idents": {"Id": "d"}})",
        R"({"Id": "p2", "Safety": "allergy"})",   R"({"Id": "p2", "Safety": [[]]})",
        R"({"Id": "p2", "Covers": {"Id": "c"}})", R"({"Id": "p2", "FileNo": "seven"})",
    };
    storedPatient("p1", false);
    storedIdent("d1", "p1");
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        // The good row comes first on the page and must be written in spite of the bad one after
        // it.
        run(MedStore::applyServer(slug, page({R"({"Id": "p1", "Name": "Server"})", b})));
        EXPECT_EQ(row("MedPatient", "p1").value("Name").toString().toStdString(), "Server");
        EXPECT_TRUE(row("MedPatient", "p2").isEmpty());
        const QList<DbRow> aside = rows("SELECT * FROM MedSetAside");
        // Exactly one entry, because the end of each round sends p2 in a readable form and so
        // clears the entry of that round.
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(aside[0].value("Scope").toString().toStdString(), slug);
        EXPECT_EQ(aside[0].value("Family").toString(), "patients");
        EXPECT_EQ(aside[0].value("RowId").toString(), "p2");
        EXPECT_FALSE(aside[0].value("Reason").toString().isEmpty());
        // Both sides are parsed before they are compared, so the kept text must have the same
        // content but may differ in spacing.
        EXPECT_EQ(js(aside[0].value("RawJson").toString().toUtf8().constData()), js(b));
        EXPECT_EQ(run(MedStore::setAsideCount(slug)), 1);
        // Sent again in a form that reads, the row is merged and no longer set aside.
        run(MedStore::applyServer(slug, page({R"({"Id": "p2", "Name": "Fixed"})"})));
        EXPECT_EQ(row("MedPatient", "p2").value("Name").toString(), "Fixed");
        EXPECT_EQ(run(MedStore::setAsideCount(slug)), 0);
        // Removes the repaired p2, since the next round expects that no such patient is stored.
        run(db->exec("DELETE FROM MedPatient WHERE Id = 'p2'"));
    }
}

// The page converts while the database is read; a row that cannot be read is set aside, and a write
// that fails still fails the page and leaves nothing of it, the row set aside included.
TEST_F(MedStoreMerge, ABadRowIsSetAsideButAWriteFailureStillFailsThePage) {
    run(
        db->exec("CREATE TEMP TRIGGER refuse_boom BEFORE INSERT ON main.MedPatientIdent WHEN NEW.Number = "
                 "'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The id p9 also occurs among the good rows added below, so this page has a readable and an
    // unreadable row with the same id.
    const char* const bad = R"({"Id": "p9", "FileNo": "seven"})";
    // The row whose write is refused opens the page and the unreadable row closes it, with 398
    // plain rows between them. The page is thus long enough for reading and writing to overlap.
    QList<OJson> pageRows = page({R"({"Id": "p1", "Idents": [{"Id": "d1", "Number": "boom"}]})"});
    for (int n = 2; n < 400; ++n)
        pageRows.append(js(QString(R"({"Id": "p%1"})").arg(n).toUtf8().constData()));
    pageRows.append(js(bad));
    QString failure;
    try {
        run(MedStore::applyServer(slug, pageRows));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The text comes from the trigger. The caller must get the error of the write and not the one
    // about the unreadable FileNo.
    EXPECT_TRUE(failure.contains("refused")) << failure.toStdString();
    EXPECT_TRUE(rows("SELECT Id FROM MedPatient").isEmpty());
    // The entry for p9 belongs to the page and is undone with it. If it stayed, the store would
    // report a row as set aside from a page that was never stored.
    EXPECT_TRUE(rows("SELECT RowId FROM MedSetAside").isEmpty());
    // Without the failing write the same page keeps 399 rows and sets one aside.
    pageRows.removeFirst();
    run(MedStore::applyServer(slug, pageRows));
    // The loop above ran from 2 to 399, which makes 398 rows. The good p9 is one of them, stored
    // although the bad row with the same id is set aside.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MedPatient").toLongLong(), 398);
    EXPECT_EQ(ids(*db, "SELECT RowId FROM MedSetAside"), QStringList{"p9"});
    // A page whose every readable row lacks an id asks nothing of the database.
    const int before = db->queries();
    // The second row has an unreadable FileNo but no id either, so there is nothing to set it
    // aside under. It is skipped like the first, and without a query.
    run(MedStore::applyServer(slug, page({R"({"Name": "no id"})", R"({"FileNo": "seven"})"})));
    EXPECT_EQ(db->queries(), before);
}

TEST_F(MedStoreMerge, AnEmptyPageTouchesNoDatabase) {
    // The same count is checked after all five merges, so a single query in one of them is enough
    // to fail the test.
    const int before = db->queries();
    run(MedStore::applyServer(slug, {}));
    run(MedStore::applyServerVisits(slug, {}));
    run(MedStore::applyServerAttachments(slug, {}));
    run(MedStore::applyServerAppts(slug, {}));
    run(MedStore::applyServerResults(slug, {}));
    EXPECT_EQ(db->queries(), before);

    // Not even an opening.
    db.reset();
    // With the store closed, a merge that needed the database would have to open it, and current()
    // would then no longer be null.
    run(LocalStore::close());
    run(MedStore::applyServer(slug, {}));
    run(MedStore::applyServerResults(slug, {}));
    EXPECT_EQ(LocalStore::current(), nullptr);
}

// ---- visits

TEST_F(MedStoreMerge, AVisitWithoutNestedListsHasNoDiagnosesPrescriptionOrCharges) {
    // The three texts dxJson, rxJson and chargesJson are sent filled but without their nested
    // lists. As with patients, such texts are ignored and the stored columns come from the lists
    // alone.
    run(MedStore::applyServerVisits(
        slug,
        page(
            {R"({"id": "v1", "patientId": "p1", "visitDate": "2026-03-02T10:00:00", "dxJson": "[{\"Text\":\"x\"}]",
                      "rxJson": "{\"Id\":\"r\"}", "chargesJson": "[{\"Price\":5}]", "bpSys": 120, "tempC": 37.5})"})));
    const DbRow v = row("MedVisit", "v1");
    EXPECT_EQ(v.value("Scope").toString().toStdString(), slug);
    EXPECT_EQ(v.value("DxJson").toString().toStdString(), "[]");
    // An absent prescription is stored as an empty text, while absent lists are stored as "[]".
    EXPECT_EQ(v.value("RxJson").toString().toStdString(), "");
    EXPECT_EQ(v.value("ChargesJson").toString().toStdString(), "[]");
    EXPECT_EQ(v.value("Template").toString().toStdString(), "general");
    EXPECT_EQ(v.value("BpSys").toLongLong(), 120);
    // A measurement that was not sent stays NULL, so it can't be mistaken for a measured 0.
    EXPECT_TRUE(v.value("Pulse").isNull());
    EXPECT_DOUBLE_EQ(v.value("TempC").toDouble(), 37.5);
    EXPECT_EQ(v.value("PayEst").toDouble(), -1);  // nothing to price
}

TEST_F(MedStoreMerge, AVisitTakesItsNestedListsAndIsRepriced) {
    // Dx, Rx and Charges come as nested values, but the devices come as a ready text in
    // DevicesJson, which is taken over, unlike the three texts of the test before. The charge has
    // the key srvID and must still come out equal to charge(3, 2, 40, 5, "Exam").
    run(MedStore::applyServerVisits(
        slug, page({R"({"Id": "v1", "PatientId": "p1", "VisitDate": "2026-03-02T10:00:00",
        "Dx": [{"code": "J06", "text": "Cold", "isPrimary": true}],
        "Rx": {"id": "rx1", "lines": [{"drug": "Paracetamol", "dose": "500 mg"}]},
        "Charges": [{"srvID": 3, "text": "Exam", "qty": 2, "price": 40, "discount": 5}],
        "DevicesJson": "[{\"DevId\":\"ecg\",\"Name\":\"ECG\",\"At\":\"\",\"Result\":\"ok\"}]"})"})));
    const DbRow v = row("MedVisit", "v1");
    EXPECT_EQ(v.value("DxJson").toString().toStdString(),
              R"([{"Code":"J06","Text":"Cold","IsPrimary":true}])");
    // Reads the stored row back through the record type, so the test also shows that the written
    // texts can be read again.
    const MedVisit read = MedVisit::fromRow(v);
    ASSERT_TRUE(read.Rx.has_value());
    EXPECT_EQ(read.Rx->Id, "rx1");
    ASSERT_EQ(read.Rx->Lines.size(), 1);
    EXPECT_EQ(read.Rx->Lines[0].Drug, "Paracetamol");
    EXPECT_EQ(v.value("ChargesJson").toString().toStdString(),
              MedCharge::jsonOf({charge(3, 2, 40, 5, "Exam")}).toStdString());
    ASSERT_EQ(read.Devices.size(), 1);
    EXPECT_EQ(read.Devices[0].DevId, "ecg");
    // 2 x 40 - 5 = 75, with nothing added under the 0 % rule.
    EXPECT_DOUBLE_EQ(v.value("PayEst").toDouble(), 75);
}

TEST_F(MedStoreMerge, ARxThatIsNotAnObjectMeansNoPrescription) {
    // A list in place of the prescription is read as none, and the visit is still stored. This
    // differs from Dx and Charges, where a wrong kind of value sets the row aside.
    run(MedStore::applyServerVisits(
        slug, page({R"({"Id": "v1", "VisitDate": "2026-03-02T10:00:00", "Rx": [1]})"})));
    EXPECT_EQ(row("MedVisit", "v1").value("RxJson").toString().toStdString(), "");
}

TEST_F(MedStoreMerge, ADirtyVisitIsSkipped) {
    // The visit v1 is dirty and v2 is clean, and both are sent with a new complaint. Only v2 may
    // take it.
    openVisit("v1", "p1", true);
    insertRow(*db, "MedVisit", {{"Id", "v2"}, {"Scope", slug}, {"Dirty", 0}, {"Complaint", "local"}});
    run(MedStore::applyServerVisits(slug, page({R"({"Id": "v1", "Complaint": "server"})",
                                                R"({"Id": "v2", "Complaint": "server",
                                                    "VisitDate": "2026-03-02T10:00:00"})"})));
    // openVisit stores no complaint, so an empty text here means that the server's was not taken
    // over.
    EXPECT_EQ(row("MedVisit", "v1").value("Complaint").toString().toStdString(), "");
    EXPECT_EQ(row("MedVisit", "v1").value("Dirty").toLongLong(), 1);
    EXPECT_EQ(row("MedVisit", "v2").value("Complaint").toString().toStdString(), "server");
}

// A bad row of any other family is set aside under that family; its page's other rows are written.
TEST_F(MedStoreMerge, ABadRowOfEveryFamilyIsSetAsideAndTheRestWritten) {
    struct FamilyCase {
        const char* family;
        // Wraps the merge and its run in one call, so that the loop can treat the families alike.
        std::function<void(QList<OJson>)> apply;
        const char* table;
        const char* good;
        // The id must be readable, because the test takes it from this text and looks for it in
        // MedSetAside.
        const char* bad;
    };
    const std::vector<FamilyCase> cases{
        {"visits", [this](QList<OJson> r) { run(MedStore::applyServerVisits(slug, r)); }, "MedVisit",
         R"({"Id": "g1", "VisitDate": "2026-03-02T10:00:00"})", R"({"Id": "b1", "Dx": {"Text": "x"}})"},
        {"visits", [this](QList<OJson> r) { run(MedStore::applyServerVisits(slug, r)); }, "MedVisit",
         R"({"Id": "g2", "VisitDate": "2026-03-02T10:00:00"})", R"({"Id": "b2", "Charges": [3]})"},
        {"visits", [this](QList<OJson> r) { run(MedStore::applyServerVisits(slug, r)); }, "MedVisit",
         R"({"Id": "g3", "VisitDate": "2026-03-02T10:00:00"})", R"({"Id": "b3", "ServerStamp": "late"})"},
        {"appointments", [this](QList<OJson> r) { run(MedStore::applyServerAppts(slug, r)); }, "MedAppt",
         R"({"Id": "g4", "StartAt": "2026-03-02T10:00:00"})", R"({"Id": "b4", "Charges": {"Price": 1}})"},
        {"attachments", [this](QList<OJson> r) { run(MedStore::applyServerAttachments(slug, r)); },
         "MedAttachment", R"({"Id": "g5", "PatientId": "p1"})", R"({"Id": "b5", "SizeBytes": "big"})"},
        {"results", [this](QList<OJson> r) { run(MedStore::applyServerResults(slug, r)); }, "MedResult",
         R"({"Id": "g6", "ApptId": "t1"})", R"({"Id": "b6", "ServerStamp": "late"})"},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.bad);
        c.apply(page({c.good, c.bad}));
        // The ids are read from the texts of the case, so they are written down in one place only.
        const QString good = QString::fromStdString(js(c.good)["Id"].get<std::string>());
        const QString bad = QString::fromStdString(js(c.bad)["Id"].get<std::string>());
        EXPECT_FALSE(row(c.table, good).isEmpty());
        EXPECT_TRUE(row(c.table, bad).isEmpty());
        // Filtered by family, so an entry stored under a wrong family would leave this list empty.
        EXPECT_EQ(ids(*db, "SELECT RowId FROM MedSetAside WHERE Family = '" + QString(c.family) + "'"),
                  QStringList{bad});
        // Three cases belong to the family visits. Without this, the second would find b1 beside
        // its own b2.
        run(db->exec("DELETE FROM MedSetAside"));
    }
}

// The local money state of a clean visit or ticket against the server's bill.
struct KeepCase {
    const char* name;
    // Whether the stored row waits with a bill request that was not yet sent.
    int storedQueued;
    int serverIid;
    // Stays 1 only when a request was queued and the server sent the bill number 0; any other
    // number ends the request.
    int wantQueued;
    // The local approval stays unless the bill number sent is above 0.
    const char* wantApproval;
};

TEST_F(MedStoreMerge, ACleanBillKeepsTheLocalMoneyState) {
    // The bill number sent decides both results, but by different tests. With 77 the request ends
    // and the approval becomes "SRV-9". With 0 both stay as stored. With -1 they part: the request
    // ends because the number is not 0, and the approval stays "LOCAL-1" because the number is not
    // above 0.
    const KeepCase cases[] = {
        {"queued, server has no bill", 1, 0, 1, "LOCAL-1"},
        {"queued, server has billed", 1, 77, 0, "SRV-9"},
        {"not queued, no bill", 0, 0, 0, "LOCAL-1"},
        {"not queued, billed", 0, 77, 0, "SRV-9"},
        // A negative bill number is no bill for the approval, but still ends the queued request.
        {"queued, server bill -1", 1, -1, 0, "LOCAL-1"},
    };
    for (const char* table : {"MedVisit", "MedAppt"}) {
        for (const KeepCase& c : cases) {
            SCOPED_TRACE(std::string(table) + ": " + c.name);
            run(db->exec(QString("DELETE FROM ") + table));
            // Each money column gets a value that differs from the one in the server row below, so
            // a column taken from the wrong side shows at once.
            insertRow(*db, table,
                      {{"Id", "b1"},
                       {"Scope", slug},
                       {"Dirty", 0},
                       {"PendingPaid", 20},
                       {"BillQueued", c.storedQueued},
                       {"PayCover", "cv1"},
                       {"PayManual", 1},
                       {"PayEst", 12.5},
                       {"BillApproval", "LOCAL-1"},
                       {"StartAt", "2026-03-01T09:00:00"},
                       {"VisitDate", "2026-03-01T09:00:00"}});
            // Sends a different value for each of the local money columns, for example 0 against
            // the stored 20 in PendingPaid and 99 against 12.5 in PayEst. Only the bill number
            // changes from case to case.
            const QString server =
                QString(
                    R"({"id": "b1", "pendingPaid": 0, "billQueued": false, "payCover": "", "payManual": false,
                    "payEst": 99, "billApproval": "SRV-9", "billIid": %1, "billTotal": 50,
                    "visitDate": "2026-03-02T10:00:00", "startAt": "2026-03-02T10:00:00"})")
                    .arg(c.serverIid);
            const QList<OJson> rowsIn{OJson::parse(server.toStdString())};
            if (QString(table) == "MedVisit")
                run(MedStore::applyServerVisits(slug, rowsIn));
            else
                run(MedStore::applyServerAppts(slug, rowsIn));
            const DbRow r = row(table, "b1");
            // Expected in each case, billed or not: a payment noted here and not yet sent must not
            // be lost to the server's 0.
            EXPECT_DOUBLE_EQ(r.value("PendingPaid").toDouble(), 20);
            EXPECT_EQ(r.value("BillQueued").toLongLong(), c.wantQueued);
            EXPECT_EQ(r.value("BillApproval").toString().toStdString(), c.wantApproval);
            EXPECT_EQ(r.value("BillIid").toLongLong(), c.serverIid);
            EXPECT_EQ(r.value("Dirty").toLongLong(), 0);
            // This leaves out two cases, "not queued, no bill" and the one with -1. Their bills
            // are open after the merge and may be priced again, so nothing is claimed about their
            // payer columns.
            if (c.wantQueued == 1 || c.serverIid > 0) {  // not open: the payer choice stays as stored
                EXPECT_EQ(r.value("PayCover").toString().toStdString(), "cv1");
                EXPECT_EQ(r.value("PayManual").toLongLong(), 1);
                EXPECT_DOUBLE_EQ(r.value("PayEst").toDouble(), 12.5);
            }
        }
    }
}

TEST_F(MedStoreMerge, ANewBillTakesTheServersMoneyColumns) {
    // No such visit is stored, so there is no local money state to keep and the approval comes
    // from the server. The test before needs a stored row for its rule.
    run(MedStore::applyServerVisits(slug, page({R"({"Id": "v1", "VisitDate": "2026-03-02T10:00:00",
        "BillIid": 5, "Paid": 30, "PendingPaid": 0, "BillApproval": "SRV"})"})));
    const DbRow v = row("MedVisit", "v1");
    EXPECT_EQ(v.value("BillIid").toLongLong(), 5);
    EXPECT_DOUBLE_EQ(v.value("Paid").toDouble(), 30);
    EXPECT_EQ(v.value("BillApproval").toString().toStdString(), "SRV");
    EXPECT_EQ(v.value("PayEst").toDouble(), -1);
}

// ---- appointments and tickets

TEST_F(MedStoreMerge, ATicketWithoutChargesHasAnEmptyList) {
    // The stored ticket has a charge and a note that the page doesn't send. Both must go, as a
    // clean row is replaced whole.
    storedTicket(
        "t1", false,
        {{"ChargesJson", R"([{"SrvId":1,"Text":"x","Qty":1,"Price":9,"Discount":0}])"}, {"Notes", "local"}});
    run(MedStore::applyServerAppts(slug,
                                   page({R"({"id": "t1", "startAt": "2026-03-02T10:00:00", "deptId": "lab",
                                                  "queueNo": 4, "patientId": null})"})));
    const DbRow t = row("MedAppt", "t1");
    EXPECT_EQ(t.value("ChargesJson").toString().toStdString(), "[]");
    EXPECT_EQ(t.value("Notes").toString().toStdString(), "");
    EXPECT_EQ(t.value("Kind").toString().toStdString(), "exam");
    EXPECT_EQ(t.value("DurationMin").toLongLong(), 15);
    EXPECT_EQ(t.value("QueueNo").toLongLong(), 4);
    // A null patient is kept as NULL, whereas the missing Kind and DurationMin take the defaults
    // "exam" and 15.
    EXPECT_TRUE(t.value("PatientId").isNull());
}

TEST_F(MedStoreMerge, ATicketTakesItsChargesAndIsRepriced) {
    run(MedStore::applyServerAppts(slug,
                                   page({R"({"Id": "t1", "StartAt": "2026-03-02T10:00:00", "DeptId": "lab",
        "Charges": [{"SrvId": 2, "Text": "CBC", "Qty": 1, "Price": 40}]})"})));
    const DbRow t = row("MedAppt", "t1");
    // The charge was sent without a discount and is stored with 0, so the estimate below is 1 x 40
    // - 0 = 40.
    EXPECT_EQ(t.value("ChargesJson").toString().toStdString(),
              MedCharge::jsonOf({charge(2, 1, 40, 0, "CBC")}).toStdString());
    EXPECT_DOUBLE_EQ(t.value("PayEst").toDouble(), 40);
}

TEST_F(MedStoreMerge, ADirtyTicketIsSkipped) {
    // The note differs on both sides, so it shows which row survived.
    storedTicket("t1", true, {{"Notes", "local"}});
    run(MedStore::applyServerAppts(
        slug, page({R"({"Id": "t1", "StartAt": "2026-03-02T10:00:00", "Notes": "srv"})"})));
    EXPECT_EQ(row("MedAppt", "t1").value("Notes").toString().toStdString(), "local");
    EXPECT_EQ(row("MedAppt", "t1").value("Dirty").toLongLong(), 1);
}

TEST_F(MedStoreMerge, ATicketWhoseResultCameFirstIsMarked) {
    // The result is stored before its ticket exists. The server sends HasResult 0 for both
    // tickets, and the merge has to look for stored results itself: t1 has r1 and becomes 1, t2
    // has none and stays 0.
    storedResult("r1", "t1", false);
    run(MedStore::applyServerAppts(
        slug, page({R"({"Id": "t1", "StartAt": "2026-03-02T10:00:00", "HasResult": 0})",
                    R"({"Id": "t2", "StartAt": "2026-03-02T10:00:00", "HasResult": 0})"})));
    EXPECT_EQ(row("MedAppt", "t1").value("HasResult").toLongLong(), 1);
    EXPECT_EQ(row("MedAppt", "t2").value("HasResult").toLongLong(), 0);
}

TEST_F(MedStoreMerge, AResultMarksItsTicketWhenTheTicketCameFirstOrIsDirty) {
    run(MedStore::applyServerAppts(slug, page({R"({"Id": "t1", "StartAt": "2026-03-02T10:00:00"})"})));
    // Four tickets cover four ways: t1 came from the server, t2 is dirty, t3 gets no result and t4
    // gets one that is dirty here.
    storedTicket("t2", true);
    storedTicket("t3", false);
    storedTicket("t4", false);
    storedResult("r4", "t4", true);  // a result still dirty here marks its ticket all the same
    // The first ticket gets two results on this page, r1 and r3, and is marked all the same.
    run(MedStore::applyServerResults(
        slug, page({R"({"Id": "r1", "ApptId": "t1", "CreatedAt": "2026-03-02T11:00:00"})",
                    R"({"Id": "r2", "ApptId": "t2", "CreatedAt": "2026-03-02T11:00:00"})",
                    R"({"Id": "r3", "ApptId": "t1", "CreatedAt": "2026-03-02T11:00:00"})",
                    R"({"Id": "r4", "ApptId": "t4", "Text": "server"})"})));
    EXPECT_EQ(row("MedAppt", "t1").value("HasResult").toLongLong(), 1);
    EXPECT_EQ(row("MedAppt", "t2").value("HasResult").toLongLong(), 1);
    // The mark is set even though the ticket is dirty, and the ticket stays dirty, so its unsent
    // changes are neither replaced nor taken as sent.
    EXPECT_EQ(row("MedAppt", "t2").value("Dirty").toLongLong(), 1);
    EXPECT_EQ(row("MedAppt", "t3").value("HasResult").toLongLong(), 0);
    EXPECT_EQ(row("MedAppt", "t4").value("HasResult").toLongLong(), 1);
    // The dirty result keeps its own empty text. The merge skipped the row and yet marked its
    // ticket t4.
    EXPECT_EQ(row("MedResult", "r4").value("Text").toString().toStdString(), "");
}

TEST_F(MedStoreMerge, TicketsOfEverySliceOfALargePageAreMarked) {
    QList<OJson> tickets;
    // With 450 tickets the page reaches past the 400 mark, around which the results below are
    // placed.
    for (int i = 0; i < 450; ++i) {
        const std::string id = "t" + std::to_string(i);
        tickets.append(OJson{{"Id", id}, {"StartAt", "2026-03-02T10:00:00"}});
    }
    // The results belong to both ends of the page and to the two tickets on either side of the 400
    // mark. A merge that looked up results for a first part of 400 tickets only would miss t400
    // and t449.
    for (const char* id : {"t0", "t399", "t400", "t449"}) storedResult(QString("r-") + id, id, false);
    run(MedStore::applyServerAppts(slug, tickets));
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedAppt WHERE HasResult = 1"),
              (QStringList{"t0", "t399", "t400", "t449"}));
}

// ---- attachments

TEST_F(MedStoreMerge, AnAttachmentTakesItsDefaultsForMissingColumns) {
    // The stored values xray, application/pdf and v1 all differ from the defaults, so a column
    // kept by mistake would show.
    insertRow(*db, "MedAttachment",
              {{"Id", "a1"},
               {"Scope", slug},
               {"Kind", "xray"},
               {"Mime", "application/pdf"},
               {"VisitId", "v1"},
               {"Dirty", 0},
               {"TakenAt", "2026-01-01T00:00:00"}});
    run(MedStore::applyServerAttachments(slug, page({R"({"id": "a1", "patientId": "p1", "kind": null,
        "removed": true, "sizeBytes": 2048, "serverStamp": 8})"})));
    const DbRow a = row("MedAttachment", "a1");
    EXPECT_EQ(a.value("Kind").toString().toStdString(), "photo");
    EXPECT_EQ(a.value("Mime").toString().toStdString(), "image/jpeg");
    // The page doesn't mention the visit, so the link to v1 is cleared and not kept.
    EXPECT_TRUE(a.value("VisitId").isNull());
    EXPECT_TRUE(a.value("ApptId").isNull());
    // A missing date gives this fixed day, not the stored one and not the time of the merge.
    EXPECT_EQ(a.value("TakenAt").toString().toStdString(), "2000-01-01T00:00:00");
    EXPECT_EQ(a.value("Removed").toLongLong(), 1);
    EXPECT_EQ(a.value("SizeBytes").toLongLong(), 2048);
    EXPECT_EQ(a.value("ServerStamp").toLongLong(), 8);
    EXPECT_EQ(a.value("Scope").toString().toStdString(), slug);
}

TEST_F(MedStoreMerge, ADirtyAttachmentIsSkipped) {
    insertRow(*db, "MedAttachment",
              {{"Id", "a1"},
               {"Scope", slug},
               {"Caption", "local"},
               {"Dirty", 1},
               {"TakenAt", "2026-01-01T00:00:00"}});
    // The page also has a2, which is not stored yet. It must be written although the row before it
    // is skipped.
    run(MedStore::applyServerAttachments(
        slug, page({R"({"Id": "a1", "Caption": "server"})", R"({"Id": "a2", "Caption": "server"})"})));
    EXPECT_EQ(row("MedAttachment", "a1").value("Caption").toString().toStdString(), "local");
    EXPECT_EQ(row("MedAttachment", "a2").value("Caption").toString().toStdString(), "server");
}

// ---- results

TEST_F(MedStoreMerge, AResultsMaterialsAreReadFromAListOrAText) {
    struct Case {
        // One key with its value, joined as text into the row below. It must therefore be valid
        // JSON on its own within an object.
        const char* used;
        const char* want;
    };
    // A list is cleaned: " Gauze " loses its spaces and the entry with an empty n is dropped. A
    // text that holds such a list is read the same way, and keys it lacks are not added, so Gel
    // stays {"n":"Gel"}. Null, a text that is no JSON and a missing key all give an empty text,
    // and none of them sets the row aside.
    const Case cases[] = {
        {R"("Used": [{"n": " Gauze ", "a": "2", "u": "pcs"}, {"n": ""}])",
         R"([{"n":"Gauze","a":"2","u":"pcs"}])"},
        {R"("Used": "[{\"n\":\"Gel\"}]")", R"([{"n":"Gel"}])"},
        {R"("Used": null)", ""},
        {R"("Used": "not json")", ""},
        {R"("Other": 1)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        const std::string text =
            std::string(R"({"Id": "r1", "ApptId": "t1", "CreatedAt": "2026-03-02T11:00:00", )") + c.used +
            "}";
        // Each round sends the same id r1, and the stored row is clean, so it is replaced. The
        // last three cases thus also show that earlier materials are cleared.
        run(MedStore::applyServerResults(slug, {OJson::parse(text)}));
        EXPECT_EQ(row("MedResult", "r1").value("Used").toString().toStdString(), c.want);
    }
}

TEST_F(MedStoreMerge, AResultTakesTheServersColumnsAndDefaults) {
    run(MedStore::applyServerResults(
        slug, page({R"({"id": "r1", "apptId": "t1", "text": "Normal", "lab": null})"})));
    const DbRow r = row("MedResult", "r1");
    EXPECT_EQ(r.value("Text").toString().toStdString(), "Normal");
    EXPECT_EQ(r.value("Lab").toString().toStdString(), "");
    // The page sends no time, so the fixed default day is stored, as it is for an attachment
    // without a date.
    EXPECT_EQ(r.value("CreatedAt").toString().toStdString(), "2000-01-01T00:00:00");
    EXPECT_EQ(r.value("Dirty").toLongLong(), 0);
    EXPECT_EQ(r.value("Scope").toString().toStdString(), slug);
}

TEST_F(MedStoreMerge, ADirtyResultIsSkipped) {
    // The same rule for the fifth family: the local text of a dirty result must outlive the page.
    insertRow(*db, "MedResult",
              {{"Id", "r1"},
               {"Scope", slug},
               {"ApptId", "t1"},
               {"Text", "local"},
               {"Dirty", 1},
               {"CreatedAt", "2026-03-01T10:00:00"}});
    run(MedStore::applyServerResults(slug, page({R"({"Id": "r1", "ApptId": "t1", "Text": "server"})"})));
    EXPECT_EQ(row("MedResult", "r1").value("Text").toString().toStdString(), "local");
}

// ---- full reset

TEST_F(MedStoreMerge, AFullResetKeepsUnsentWorkAndWhatItRefersTo) {
    // Patients: dirty; referenced by a kept visit, a kept ticket, a dirty attachment; unreferenced.
    storedPatient("p-dirty", true);
    // Three clean patients, each held by one kept row: p-visit by v-paid, p-ticket by t-queued and
    // p-att by a-dirty. The patient p-gone has a visit, a ticket and an attachment too, but they
    // are clean and go, so nothing holds it.
    storedPatient("p-visit", false);
    storedPatient("p-ticket", false);
    storedPatient("p-att", false);
    storedPatient("p-gone", false);
    storedIdent("d-dirty", "p-dirty");
    storedIdent("d-visit", "p-visit");
    storedIdent("d-gone", "p-gone");
    // Belongs to a patient that was never stored, so it must go even though no patient is removed
    // with it.
    storedIdent("d-orphan", "nobody");
    // This visit is not dirty. It stays because of the 10 in PendingPaid, a payment that was not
    // sent yet.
    insertRow(*db, "MedVisit",
              {{"Id", "v-paid"}, {"Scope", slug}, {"PatientId", "p-visit"}, {"PendingPaid", 10}});
    insertRow(*db, "MedVisit", {{"Id", "v-clean"}, {"Scope", slug}, {"PatientId", "p-gone"}});
    insertRow(*db, "MedVisit", {{"Id", "v-dirty"}, {"Scope", slug}, {"PatientId", "p-dirty"}, {"Dirty", 1}});
    // Clean as well, but its queued bill request counts as unsent work.
    storedTicket("t-queued", false, {{"PatientId", "p-ticket"}, {"BillQueued", 1}});
    storedTicket("t-clean", false, {{"PatientId", "p-gone"}});
    storedTicket("t-dirty", true);
    insertRow(*db, "MedAttachment",
              {{"Id", "a-dirty"}, {"Scope", slug}, {"PatientId", "p-att"}, {"Dirty", 1}});
    insertRow(*db, "MedAttachment", {{"Id", "a-clean"}, {"Scope", slug}, {"PatientId", "p-gone"}});
    storedResult("r-dirty", "t-dirty", true);
    storedResult("r-clean", "t-clean", false);
    // A clean patient whose only reference is a visit of another clinic stays too.
    storedPatient("p-cross", false);
    insertRow(*db, "MedVisit", {{"Id", "v-cross"}, {"Scope", "clinic-b"}, {"PatientId", "p-cross"}});
    // Another clinic's clean rows stay, and their stamps too.
    insertRow(*db, "MedPatient", {{"Id", "other"}, {"Scope", "clinic-b"}, {"ServerStamp", 7}});
    insertRow(*db, "MedVisit",
              {{"Id", "v-other"}, {"Scope", "clinic-b"}, {"PatientId", "other"}, {"ServerStamp", 7}});
    // Gives the kept rows a stamp other than 0, so that setting it back can be seen. Visits are
    // limited to this clinic because v-other must keep its 7; the other three tables have no rows
    // of another clinic here. Patients already have the stamp 4.
    run(db->exec("UPDATE MedVisit SET ServerStamp = 5 WHERE Scope = ?", {slug}));
    run(db->exec("UPDATE MedAppt SET ServerStamp = 5"));
    run(db->exec("UPDATE MedAttachment SET ServerStamp = 5"));
    run(db->exec("UPDATE MedResult SET ServerStamp = 5"));

    run(MedStore::resetForFullPull(slug));

    // The patient p-cross belongs to this clinic and is clean, and only a visit of clinic-b refers
    // to it. Looking for references in this clinic alone would remove it.
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedPatient"),
              (QStringList{"other", "p-att", "p-cross", "p-dirty", "p-ticket", "p-visit"}));
    // The document d-gone went with its patient and d-orphan had none; the two that remain belong
    // to kept patients.
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedPatientIdent"), (QStringList{"d-dirty", "d-visit"}));
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedVisit"), (QStringList{"v-cross", "v-dirty", "v-other", "v-paid"}));
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedAppt"), (QStringList{"t-dirty", "t-queued"}));
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedAttachment"), QStringList{"a-dirty"});
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedResult"), QStringList{"r-dirty"});
    for (const char* table : {"MedPatient", "MedVisit", "MedAttachment", "MedAppt", "MedResult"}) {
        SCOPED_TRACE(table);
        // Counts the rows of this clinic that still have a stamp. The rows that were kept must be
        // set back to 0 as well, not just the others deleted.
        EXPECT_EQ(
            value(QString("SELECT COUNT(*) FROM ") + table + " WHERE Scope = ? AND ServerStamp <> 0", {slug})
                .toLongLong(),
            0);
    }
    // The other clinic's stamps must not change, or a reset here would also undo that clinic's
    // progress.
    EXPECT_EQ(row("MedVisit", "v-other").value("ServerStamp").toLongLong(), 7);
    EXPECT_EQ(row("MedPatient", "other").value("ServerStamp").toLongLong(), 7);
}

TEST_F(MedStoreMerge, AFullResetRemovesOrphanIdentityRowsOfAnyClinic) {
    // The patient b1 is clean and of another clinic, so the reset leaves it and its document. The
    // document orphan-b has no patient row. Identity rows are judged by whether their patient
    // exists and not by clinic, so it is removed although the reset is for slug.
    insertRow(*db, "MedPatient", {{"Id", "b1"}, {"Scope", "clinic-b"}});
    storedIdent("kept", "b1");
    storedIdent("orphan-b", "gone-b");
    run(MedStore::resetForFullPull(slug));
    EXPECT_EQ(ids(*db, "SELECT Id FROM MedPatientIdent"), QStringList{"kept"});
}

}  // namespace
