#include <gtest/gtest.h>

#include <random>

#include "core/env/clock.h"
#include "core/rules/med_id_rules.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"
#include "data/store/patient_index.h"
#include "data/store/plain_patient_scan.h"
#include "support/utf8.h"

using testing_support::run;

namespace {

const QDateTime indexUpdateFixedNow(QDate(2026, 3, 5), QTime(10, 0));

// What a patient looks like in a comparison: every stored column and its identity documents.
QString indexShapeOf(const MedPatient& p) {
    QStringList parts;
    const QVariantMap row = p.toRow().toMap();
    for (auto it = row.cbegin(); it != row.cend(); ++it) parts << it.key() + u'=' + it.value().toString();
    for (const MedPatientIdent& d : p.Idents)
        parts << d.Id + u'/' + d.PatientId + u'/' + d.Country + u'/' + QString::number(d.IdType) + u'/' +
                     d.Number;
    parts << QString::number(p.Safety.size()) << QString::number(p.Covers.size());
    return parts.join(u'|');
}

QStringList indexShapesOf(const QList<MedPatient>& patients) {
    QStringList out;
    for (const MedPatient& p : patients) out << indexShapeOf(p);
    return out;
}

// A search index changed in place after saves, merges, acknowledgements and deletes answers every
// text exactly as an index built afresh from the table does, and as a patient-by-patient search of
// the table does: the same patients, in the same order.
class PatientIndexUpdateTest : public MedStoreTest {
  protected:
    void SetUp() override {
        MedStoreTest::SetUp();
        Clock::setSource([this] { return indexUpdateFixedNow.addSecs(ticks++); });
    }
    void TearDown() override {
        Clock::setSource({});
        MedStoreTest::TearDown();
    }

    // The fresh build: the clinic's rows read now, in the table's name order.
    QList<MedPatient> fresh(const QString& text, int max) {
        QList<PatientIndex::Entry> entries;
        for (const DbRow& r : rows("SELECT rowid AS RowNo, * FROM MedPatient WHERE Scope = ?", {slug})) {
            MedPatient p = MedPatient::fromRow(r);
            for (const DbRow& d :
                 rows("SELECT * FROM MedPatientIdent WHERE PatientId = ? ORDER BY rowid", {p.Id}))
                p.Idents << MedPatientIdent::fromRow(d);
            entries << PatientIndex::Entry::of(std::move(p), r.value("RowNo").toLongLong());
        }
        return PatientIndex(std::move(entries)).filter(text, max);
    }

    // The clinic's rows in the table's own name order, each with its identity rows.
    QList<plain_patient_scan::Row> tableInNameOrder() {
        QList<plain_patient_scan::Row> out;
        for (const DbRow& r :
             rows("SELECT rowid AS RowNo, * FROM MedPatient WHERE Scope = ? ORDER BY Name, rowid", {slug})) {
            MedPatient p = MedPatient::fromRow(r);
            for (const DbRow& d :
                 rows("SELECT * FROM MedPatientIdent WHERE PatientId = ? ORDER BY rowid", {p.Id}))
                p.Idents << MedPatientIdent::fromRow(d);
            out << plain_patient_scan::Row{p, r.value("RowNo").toLongLong()};
        }
        return out;
    }

    // Every text of the table below, at two limits, through search and through the answer from memory;
    // then texts drawn at random from the clinic, from memory, against the search of the table.
    void expectSameAsFresh(const std::string& after) {
        const QList<plain_patient_scan::Row> table = tableInNameOrder();
        for (const QString& text : texts()) {
            for (const int max : {200, 3}) {
                const QStringList expected = indexShapesOf(fresh(text, max));
                EXPECT_EQ(plain_patient_scan::idsOf(fresh(text, max)),
                          plain_patient_scan::ids(table, text, max))
                    << after << ", a fresh build, text \"" << text.toStdString() << "\", max " << max;
                EXPECT_EQ(indexShapesOf(run(MedStore::search(slug, text, max))), expected)
                    << after << ", text \"" << text.toStdString() << "\", max " << max;
                const auto now = MedStore::searchNow(slug, text, max);
                ASSERT_TRUE(now);
                EXPECT_EQ(indexShapesOf(*now), expected)
                    << after << ", from memory, text \"" << text.toStdString();
            }
        }
        for (int i = 0; i < 100; ++i) {
            const QString text = plain_patient_scan::randomText(table, textRng);
            const auto now = MedStore::searchNow(slug, text, 200);
            ASSERT_TRUE(now);
            EXPECT_EQ(plain_patient_scan::idsOf(*now), plain_patient_scan::ids(table, text, 200))
                << after << ", from memory, random text \"" << text.toStdString() << "\"";
        }
    }

    // Letters of the names, digits of phones, file numbers and identity numbers, and texts that
    // match everything or nothing.
    QStringList texts() {
        QStringList out{"a",  "ah", "Ahmad", "sa", "l", u8("م"), u8("أحمد"),
                        "09", "4",  "12",    "7",  "-", "zz",    "ab-1"};
        for (const DbRow& r : rows("SELECT Number FROM MedPatientIdent LIMIT 3")) out << r.first().toString();
        return out;
    }

    MedPatient patient(const QString& name, const QString& nameEn, const QString& phone, long long fileNo,
                       const QStringList& numbers) {
        MedPatient p;
        p.Name = name;
        p.NameEn = nameEn;
        p.Phone = phone;
        p.FileNo = fileNo;
        for (const QString& n : numbers) {
            MedPatientIdent d;
            d.Country = "SY";
            d.IdType = 1;
            d.Number = n;
            p.Idents << d;
        }
        return p;
    }

    OJson serverPatient(const QString& id, const QString& name, long long fileNo, const QString& number) {
        OJson o = OJson::object();
        o["id"] = id.toStdString();
        o["name"] = name.toStdString();
        o["nameEn"] = ("En " + name).toStdString();
        o["phone"] = ("0944" + QString::number(fileNo)).toStdString();
        o["fileNo"] = fileNo;
        o["serverStamp"] = 100 + fileNo;
        OJson idents = OJson::array();
        if (!number.isEmpty())
            idents.push_back({{"id", (id + "-n").toStdString()},
                              {"country", "SY"},
                              {"idType", 1},
                              {"number", number.toStdString()}});
        o["idents"] = idents;
        return o;
    }

    int ticks = 0;
    std::mt19937 textRng{31u};
};

TEST_F(PatientIndexUpdateTest, HandPickedChangesAnswerAsAFreshBuild) {
    MedPatient ahmad = patient(u8("أحمد يوسف"), "Ahmad Youssef", "0922333444", 12, {"AB1234"});
    MedPatient sara = patient(u8("سارة خالد"), "Sara KHALED", "0933777888", 65, {});
    MedPatient twin = patient(u8("أحمد يوسف"), "Ahmad Youssef", "0911000111", 13, {"N77"});
    run(MedStore::save(ahmad));
    run(MedStore::save(sara));
    run(MedStore::save(twin));
    run(MedStore::warmSearch(slug));
    const PatientIndex* loaded = med_store::_findIndex();
    ASSERT_NE(loaded, nullptr);
    expectSameAsFresh("the first load");

    // Saved again under the same name: a replaced row comes after its namesake, as in the table.
    run(MedStore::save(ahmad));
    expectSameAsFresh("a save of one of two namesakes");
    // Renamed: it moves in the name order.
    sara.Name = "Aaron";
    sara.NameEn = "";
    run(MedStore::save(sara));
    expectSameAsFresh("a rename");
    // Only an identity row changes.
    run(db->exec("UPDATE MedPatientIdent SET Number = 'XY99' WHERE PatientId = ?", {twin.Id}));
    expectSameAsFresh("an identity row changed alone");
    // A change rolled back leaves the table as it was; the same change made after it is found.
    const QString renamed = ahmad.Id;
    EXPECT_ANY_THROW(run(db->transaction([renamed](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> renaming = tx.exec("UPDATE MedPatient SET Name = 'Zoe' WHERE Id = ?", {renamed});
        co_await renaming;
        throw std::runtime_error("undone");
    })));
    expectSameAsFresh("a rolled-back rename");
    run(db->exec("UPDATE MedPatient SET Name = 'Zoe' WHERE Id = ?", {renamed}));
    expectSameAsFresh("the rename made after the rolled-back one");
    // The acknowledgement gives a file number.
    run(MedStore::markSynced(outbox().first(), 4477, 1, 9));
    expectSameAsFresh("an acknowledgement");
    // A patient moved to another clinic, and a patient of another clinic.
    run(db->exec("UPDATE MedPatient SET Scope = 'clinic-b' WHERE Id = ?", {twin.Id}));
    expectSameAsFresh("a patient moved to another clinic");
    // Deleted, then back under the same id.
    run(db->exec("DELETE FROM MedPatient WHERE Id = ?", {ahmad.Id}));
    expectSameAsFresh("a delete");
    run(MedStore::save(ahmad));
    expectSameAsFresh("the same id saved again");
    // A merged page with a dirty patient (skipped) and new ones.
    run(MedStore::applyServer(slug,
                              {serverPatient(ahmad.Id, "Zed", 1, ""), serverPatient("s1", "Lina", 2, "L-1"),
                               serverPatient("s2", "lina", 3, "")}));
    expectSameAsFresh("a merged page");
    // Everything clean goes before a full download; the dirty ones stay.
    run(MedStore::resetForFullPull(slug));
    expectSameAsFresh("a reset for a full download");

    EXPECT_EQ(med_store::_findIndex(), loaded) << "the loaded index was built anew instead of updated";
}

TEST_F(PatientIndexUpdateTest, RandomChangesAnswerAsAFreshBuild) {
    std::mt19937 rng(20261217u);
    const QStringList names{u8("أحمد"), u8("محمد علي"), "Ahmad",    "ahmad",    "Sara",
                            "SAMI",     "Lina",         u8("ليلى"), "Al-Hasan", u8("𝐀lpha")};
    const auto pick = [&rng](const QStringList& from) { return from[int(rng() % from.size())]; };
    const auto digits = [&rng](int n) {
        QString out;
        for (int i = 0; i < n; ++i) out += QChar(u'0' + char16_t(rng() % 10));
        return out;
    };
    QList<MedPatient> saved;
    for (int i = 0; i < 12; ++i) {
        MedPatient p = patient(pick(names), pick(names), "09" + digits(4), rng() % 20, {digits(3)});
        run(MedStore::save(p));
        saved << p;
    }
    run(MedStore::warmSearch(slug));
    const PatientIndex* loaded = med_store::_findIndex();
    expectSameAsFresh("the first load");

    int serverIds = 0;
    for (int step = 0; step < 40; ++step) {
        const unsigned what = rng() % 6;
        std::string did;
        if (what == 0) {
            MedPatient p = patient(pick(names), pick(names), "09" + digits(4), rng() % 20,
                                   rng() % 2 ? QStringList{digits(3)} : QStringList{});
            run(MedStore::save(p));
            saved << p;
            did = "a new patient";
        } else if (what == 1 && !saved.isEmpty()) {
            MedPatient& p = saved[int(rng() % saved.size())];
            p.Name = pick(names);
            p.Phone = "09" + digits(4);
            if (rng() % 2) p.Idents.clear();
            run(MedStore::save(p));
            did = "an edited patient";
        } else if (what == 2) {
            QList<OJson> page;
            for (int n = 0; n < 1 + int(rng() % 4); ++n) {
                // Some of the page are patients saved here (dirty ones are skipped), some come new.
                const QString id = rng() % 2 && !saved.isEmpty() ? saved[int(rng() % saved.size())].Id
                                                                 : "srv-" + QString::number(serverIds++);
                page << serverPatient(id, pick(names), rng() % 20, rng() % 2 ? digits(3) : QString());
            }
            run(MedStore::applyServer(slug, page));
            did = "a merged page";
        } else if (what == 3) {
            const QList<PendingOp> waiting = outbox();
            if (!waiting.isEmpty())
                run(MedStore::markSynced(waiting[int(rng() % waiting.size())], rng() % 50, 1, step + 1));
            did = "an acknowledgement";
        } else if (what == 4) {
            const QList<DbRow> all = rows("SELECT Id FROM MedPatient");
            if (!all.isEmpty())
                run(db->exec("DELETE FROM MedPatient WHERE Id = ?", {all[int(rng() % all.size())].first()}));
            did = "a delete";
        } else {
            run(MedStore::resetForFullPull(slug));
            did = "a reset for a full download";
        }
        expectSameAsFresh("step " + std::to_string(step) + ", " + did);
        if (HasFailure()) return;
    }
    EXPECT_EQ(med_store::_findIndex(), loaded) << "the loaded index was built anew instead of updated";
}

// Rows written by other hands than the store's (times with a space, a fraction, a zone or no time
// of day, a birth date that is no time) are found as their records read, and a damaged identity row fails
// the load as a damaged patient row does.
TEST_F(PatientIndexUpdateTest, RowsInEveryAcceptedFormAnswerAsAFreshBuild) {
    struct FormCase {
        const char* id;
        const char* createdAt;
        const char* updatedAt;
        QVariant birthDate;
    };
    const QList<FormCase> forms{
        {"f-space", "2026-03-05 10:00:00", "2026-03-05T10:00:00", QVariant()},
        {"f-fraction", "2026-03-05T10:00:00.250", "2026-03-05T10:00:00", "1990-01-02T00:00:00"},
        {"f-zone", "2026-03-05T08:00:00Z", "2026-03-05T10:00:00+02:00", "not a time"},
        {"f-date", "2026-03-05", "2026-02-30T10:00:00.5", "1990-01-02"},
    };
    for (const FormCase& f : forms) {
        insertRow(*db, "MedPatient",
                  {{"Id", f.id},
                   {"Scope", slug},
                   {"Name", QString("Form ") + f.id},
                   {"Phone", "0944"},
                   {"FileNo", 7},
                   {"CreatedAt", f.createdAt},
                   {"UpdatedAt", f.updatedAt},
                   {"BirthDate", f.birthDate},
                   {"SafetyJson", R"([{"Kind":1,"Text":"x"}])"}});
        insertRow(*db, "MedPatientIdent",
                  {{"Id", QString(f.id) + "-n"},
                   {"PatientId", f.id},
                   {"Country", "SY"},
                   {"IdType", 1},
                   {"Number", "77"}});
    }
    // "2026-02-30" is no day: that row cannot be read, and the load says so.
    EXPECT_ANY_THROW(run(MedStore::search(slug, "form")));
    run(db->exec("UPDATE MedPatient SET UpdatedAt = '2026-03-05T10:00:00' WHERE Id = 'f-date'"));
    run(MedStore::warmSearch(slug));
    ASSERT_EQ(run(MedStore::search(slug, "form")).size(), 4);
    expectSameAsFresh("rows in other forms");

    run(db->exec("UPDATE MedPatientIdent SET IdType = 'one' WHERE Id = 'f-space-n'"));
    EXPECT_ANY_THROW(run(MedStore::search(slug, "form")));
    run(db->exec("UPDATE MedPatientIdent SET IdType = 1 WHERE Id = 'f-space-n'"));
    expectSameAsFresh("the identity row mended");
}

TEST_F(PatientIndexUpdateTest, ManyChangesAtOnceBuildTheIndexAnew) {
    MedPatient first = patient("Omar", "", "0900", 1, {});
    run(MedStore::save(first));
    run(MedStore::warmSearch(slug));
    QList<SqlStep> steps;
    for (int i = 0; i < 2100; ++i)
        steps.append(
            {"INSERT INTO MedPatient (Id, Scope, FileNo, Name, NameEn, FatherName, MotherName, Gender, "
             "Phone, Phone2, Country, City, Region, Address, BloodType, GuardianRelation, IsDeceased, "
             "Notes, RegistryState, CreatedAt, UpdatedAt, ServerStamp, Dirty, SafetyJson) VALUES (?, "
             "'clinic-a', ?, ?, '', '', '', 0, '', '', 'SY', '', '', '', '', '', 0, '', 0, "
             "'2026-01-01T09:00:00', '2026-01-01T09:00:00', 0, 0, '[]')",
             QVariantList{QString("bulk-%1").arg(i), i + 2, QString("Bulk %1").arg(i % 7)}});
    run(db->runBatch(steps));
    EXPECT_EQ(indexShapesOf(run(MedStore::search(slug, "bulk 3", 5))), indexShapesOf(fresh("bulk 3", 5)));
    EXPECT_EQ(run(MedStore::search(slug, "bulk")).size(), 200);
}

// A pulled page may give a document that another patient held under the same id: the search index
// then finds its number under the patient the page gives it to, and no longer under the other,
// without a new build.
TEST_F(PatientIndexUpdateTest, ADocumentAPullMovesToAnotherPatientIsFoundOnlyUnderIt) {
    const auto withDocuments = [this](const QString& id, const QString& name, long long fileNo,
                                      const QList<std::pair<QString, QString>>& documents) {
        OJson o = serverPatient(id, name, fileNo, {});
        for (const auto& [documentId, number] : documents)
            o["idents"].push_back({{"id", documentId.toStdString()},
                                   {"country", "SY"},
                                   {"idType", 1},
                                   {"number", number.toStdString()}});
        return o;
    };
    const auto foundUnder = [](const QList<MedPatient>& patients) {
        QStringList ids;
        for (const MedPatient& p : patients) ids << p.Id;
        return ids;
    };
    MedPatient first = patient("Omar", "", "0900", 1, {});
    run(MedStore::save(first));
    run(MedStore::warmSearch(slug));
    const PatientIndex* loaded = med_store::_findIndex();
    ASSERT_NE(loaded, nullptr);
    struct MoveCase {
        const char* name;
        QList<OJson> earlier;  // the page that gives the document to its first patient
        QList<OJson> later;    // the page that moves it
        QString number;
        QStringList first;    // the patients the number is found under after the earlier page
        QStringList holders;  // and after both
    };
    const QList<MoveCase> cases{
        {"to a patient without documents",
         {withDocuments("a1", "Adel", 11, {{"doc-1", "MV1001"}}), withDocuments("b1", "Basel", 12, {})},
         {withDocuments("b1", "Basel", 12, {{"doc-1", "MV1001"}})},
         "MV1001",
         {"a1"},
         {"b1"}},
        {"to a patient keeping its own document beside it",
         {withDocuments("a2", "Amal", 21, {{"doc-2", "MV2002"}}),
          withDocuments("c2", "Celine", 22, {{"own-2", "MV2009"}})},
         {withDocuments("c2", "Celine", 22, {{"own-2", "MV2009"}, {"doc-2", "MV2002"}})},
         "MV2002",
         {"a2"},
         {"c2"}},
        {"by a patient the page gives before the one it leaves",
         {withDocuments("a3", "Anas", 31, {{"doc-3", "MV3003"}})},
         {withDocuments("d3", "Dima", 32, {{"doc-3", "MV3003"}}), withDocuments("a3", "Anas", 31, {})},
         "MV3003",
         {"a3"},
         {"d3"}},
    };
    for (const MoveCase& c : cases) {
        run(MedStore::applyServer(slug, c.earlier));
        EXPECT_EQ(foundUnder(run(MedStore::search(slug, c.number))), c.first) << c.name;
        run(MedStore::applyServer(slug, c.later));
        EXPECT_EQ(foundUnder(run(MedStore::search(slug, c.number))), c.holders) << c.name;
        const auto now = MedStore::searchNow(slug, c.number, 200);
        ASSERT_TRUE(now) << c.name;
        EXPECT_EQ(foundUnder(*now), c.holders) << c.name << ", from memory";
        expectSameAsFresh(c.name);
    }
    EXPECT_EQ(med_store::_findIndex(), loaded) << "the loaded index was built anew instead of updated";
}

}  // namespace
