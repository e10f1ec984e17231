/*
 * Checks how a patient moves between its database row, its value lists, the JSON sent to the
 * server and its copies. One filled sample feeds most tests, which change a single column or list
 * and watch what comes out. Safety items and covers exist twice, as a list and as stored JSON
 * text, and several tests settle which of the two counts. The longest test holds the shortcuts
 * that turn a row straight into stored values to the same results and errors as building the
 * record and writing it again.
 */
#include <gtest/gtest.h>

#include "data/records/med_patient.h"

#include <functional>

#include "data/db/sqlite_conn.h"

namespace {

MedPatient sample() {
    MedPatient p;
    p.Id = "p1";
    p.Scope = "clinic1";
    p.FileNo = 17;
    p.Name = QString::fromUtf8("سارة");
    p.NameEn = "Sara";
    p.Gender = 2;
    p.BirthDate = QDateTime(QDate(1990, 3, 5), QTime(0, 0));
    p.Phone = "0999";
    p.GuardianId = "g1";
    p.ServerStamp = 55;
    p.Safety = {MedSafetyItem{1, "Penicillin", ""}, MedSafetyItem{2, "Diabetes", "E11"}};
    // The text has to be set along with the list: copy() rebuilds Safety from this text, so a list
    // changed alone would be lost there.
    p.SafetyJson = MedPatient::safetyJsonOf(p.Safety);
    InsCover c;
    c.id = "ab12";
    c.compId = "co1";
    p.Covers = {c};
    p.CoversJson = InsCover::jsonOf(p.Covers);
    p.Idents = {MedPatientIdent{"i1", "p1", "SY", 1, "123"}, MedPatientIdent{"i2", "p1", "SY", 2, "A-9"}};
    return p;
}

TEST(MedPatient, NewRecordWritesDefaults) {
    const OrderedRow r = MedPatient().toRow();
    // The order is part of the contract, because values() and fromValues() match values to columns
    // by position alone.
    EXPECT_EQ(r.columns(),
              QStringList(
                  {"Id",         "Scope",      "FileNo",        "Name",      "NameEn",     "FatherName",
                   "MotherName", "Gender",     "BirthDate",     "Phone",     "Phone2",     "Country",
                   "City",       "Region",     "Address",       "BloodType", "GuardianId", "GuardianRelation",
                   "IsDeceased", "Notes",      "RegistryState", "CreatedAt", "UpdatedAt",  "ServerStamp",
                   "Dirty",      "SafetyJson", "CoversJson"}));
    EXPECT_EQ(r.value("Country").toString(), "SY");
    EXPECT_EQ(r.value("SafetyJson").toString(), "[]");
    EXPECT_EQ(r.value("CoversJson").toString(), "[]");
    EXPECT_TRUE(r.value("BirthDate").isNull());
    EXPECT_TRUE(r.value("GuardianId").isNull());
    // A new record already has a creation time, as a row with a null one is refused when read.
    EXPECT_EQ(r.value("CreatedAt").toString(), "2000-01-01T00:00:00");
    EXPECT_EQ(r.value("IsDeceased").toInt(), 0);
}

TEST(MedPatient, RowRoundTrip) {
    const QVariantMap row = sample().toRow().toMap();
    EXPECT_EQ(row.value("BirthDate").toString(), "1990-03-05T00:00:00");
    const MedPatient p = MedPatient::fromRow(row);
    EXPECT_EQ(p.toRow().toMap(), row);
    // The row has no column for identity documents, so a patient read from it starts without them
    // and they must be filled separately.
    EXPECT_TRUE(p.Idents.isEmpty());
    ASSERT_EQ(p.Safety.size(), 2);
    EXPECT_EQ(p.Safety[1].Code, "E11");
    ASSERT_EQ(p.Covers.size(), 1);
    EXPECT_EQ(p.Covers[0].id, "ab12");
    EXPECT_EQ(*p.GuardianId, "g1");
}

TEST(MedPatient, NullCoversReadAsEmpty) {
    QVariantMap row = sample().toRow().toMap();
    // Covers may be null in a row and read as an empty list; SafetyJson gets no such leniency in
    // the next test.
    row.insert("CoversJson", QVariant());
    const MedPatient p = MedPatient::fromRow(row);
    EXPECT_EQ(p.CoversJson, "[]");
    EXPECT_TRUE(p.Covers.isEmpty());
}

TEST(MedPatient, RequiredColumnsRaise) {
    // Each column is made null alone in a fresh row, so one failure can't hide that another column
    // is let through.
    for (const char* c :
         {"Id", "Name", "Phone2", "SafetyJson", "FileNo", "Gender", "CreatedAt", "UpdatedAt"}) {
        QVariantMap row = sample().toRow().toMap();
        row.insert(c, QVariant());
        EXPECT_THROW(MedPatient::fromRow(row), RowError) << c;
    }
    QVariantMap row = sample().toRow().toMap();
    // Text is not converted for a whole-number column, even when it holds digits.
    row.insert("RegistryState", "1");
    EXPECT_THROW(MedPatient::fromRow(row), RowError);
    row = sample().toRow().toMap();
    // An unreadable birth date becomes no birth date instead of an error, since the field is
    // optional.
    row.insert("BirthDate", "unknown");
    EXPECT_FALSE(MedPatient::fromRow(row).BirthDate.has_value());
}

TEST(MedPatient, DeceasedTruthValues) {
    // Truth means equal to 1 or true, not merely non-zero: 2 and the text "1" both read as false.
    const std::pair<QVariant, bool> cases[] = {{1, true},  {true, true},        {0, false},
                                               {2, false}, {QVariant(), false}, {"1", false}};
    for (const auto& [value, expected] : cases) {
        QVariantMap row = sample().toRow().toMap();
        row.insert("IsDeceased", value);
        EXPECT_EQ(MedPatient::fromRow(row).IsDeceased, expected) << value.toString().toStdString();
    }
}

TEST(MedPatient, ReadSafety) {
    // Blank text, an object instead of a list, a list without objects and broken JSON all give an
    // empty list without throwing.
    for (const char* bad : {"", "   ", R"({"Kind":1})", "[3]", "[broken"})
        EXPECT_TRUE(MedPatient::readSafety(bad).isEmpty()) << bad;
    const auto one = MedPatient::readSafety(R"([{"Kind":1,"Text":"Latex"}])");
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].Kind, 1);
    EXPECT_EQ(one[0].Code, "");
    // A fractional kind is cut, 2.9 to 2, and a null kind becomes 0; neither drops the item.
    const auto kinds = MedPatient::readSafety(R"([{"Kind":2.9,"Text":"a"},{"Kind":null,"Text":"b"}])");
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[0].Kind, 2);
    EXPECT_EQ(kinds[1].Kind, 0);
}

TEST(MedPatient, OneBadSafetyItemKeepsTheOthers) {
    QVariantMap row = sample().toRow().toMap();
    // The second item has a kind that is not a number and the third is not an object. Both are
    // skipped, and the two around them keep their order.
    row.insert("SafetyJson",
               R"([{"Kind":1,"Text":"Penicillin"}, {"Kind":"x","Text":"bad"}, 7, {"Kind":1,"Text":"Nuts"}])");
    const MedPatient p = MedPatient::fromRow(row);
    EXPECT_EQ(p.allergies(), QStringList({"Penicillin", "Nuts"}));
    // the next save writes the surviving allergies, not an empty list
    EXPECT_EQ(MedPatient::safetyJsonOf(p.Safety),
              R"([{"Kind":1,"Text":"Penicillin","Code":""},{"Kind":1,"Text":"Nuts","Code":""}])");
}

TEST(MedPatient, PayloadKeysAndValues) {
    const MedPatient p = sample();
    const OJson without = p.payload(false);
    std::vector<std::string> keys;
    for (const auto& [k, _] : without.items()) keys.push_back(k);
    // Local columns such as Scope, FileNo and Dirty are not sent. ServerStamp goes out as
    // BaseStamp, 55 in the sample.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "Id",     "BaseStamp", "Name",      "NameEn",     "FatherName",       "MotherName",
                        "Gender", "BirthDate", "Phone",     "Phone2",     "Country",          "City",
                        "Region", "Address",   "BloodType", "GuardianId", "GuardianRelation", "IsDeceased",
                        "Notes",  "Idents",    "Safety"}));
    // The birth date is sent as a plain day, while the row stores it with a time.
    EXPECT_EQ(without["BirthDate"], "1990-03-05");
    EXPECT_EQ(without["BaseStamp"], 55);
    EXPECT_EQ(without["IsDeceased"], false);
    // The patient's id is left out of each document, as the enclosing record already carries it.
    EXPECT_EQ(without["Idents"][1].dump(), R"({"Id":"i2","Country":"SY","IdType":2,"Number":"A-9"})");
    EXPECT_EQ(without["Safety"][1].dump(), R"({"Kind":2,"Text":"Diabetes","Code":"E11"})");
    const OJson with = p.payload(true);
    // Covers is placed before the other keys when asked for, and left out entirely otherwise. An
    // empty list is still sent as [], so having no covers differs from not mentioning them.
    EXPECT_EQ(with.begin().key(), "Covers");
    EXPECT_EQ(with["Covers"].size(), 1u);
    MedPatient bare;
    EXPECT_EQ(bare.payload(true)["Covers"].dump(), "[]");
    EXPECT_TRUE(bare.payload(false)["BirthDate"].is_null());
    EXPECT_TRUE(bare.payload(false)["GuardianId"].is_null());
}

TEST(MedPatient, CopyRebuildsListsFromStoredText) {
    MedPatient p = sample();
    // This changes the list but not SafetyJson, so the copy has the two stored items and not the
    // third.
    p.Safety.append(MedSafetyItem{1, "Unsaved", ""});
    const MedPatient c = p.copy();
    EXPECT_EQ(c.Safety.size(), 2);
    EXPECT_EQ(c.Idents.size(), 2);
    EXPECT_EQ(c.Covers.size(), 1);
    // Documents have no stored text and are copied from the list itself; the copy must not share
    // them with the source.
    p.Idents[0].Number = "changed";
    EXPECT_EQ(c.Idents[0].Number, "123");
}

TEST(MedPatient, CoverLookups) {
    MedPatient p = sample();
    EXPECT_FALSE(p.coverById("").has_value());
    // Ids of covers are compared without case, and an empty id finds nothing.
    EXPECT_EQ(p.coverById("AB12")->id, "ab12");
    EXPECT_FALSE(p.coverById("zz").has_value());

    // The time is in the afternoon on purpose: a cover valid to 10 May at midnight must still hold
    // at 15:00 that day, so the end is compared by day and not by time.
    const QDateTime on(QDate(2026, 5, 10), QTime(15, 0));
    InsCover inactive, expired, noCompany, closedCompany, lastDay, good;
    inactive.id = "1", inactive.compId = "ok", inactive.active = false;
    expired.id = "2", expired.compId = "ok", expired.validTo = QDateTime(QDate(2026, 5, 9), QTime(0, 0));
    noCompany.id = "3", noCompany.compId = "missing";
    closedCompany.id = "4", closedCompany.compId = "closed";
    lastDay.id = "5", lastDay.compId = "ok", lastDay.validTo = QDateTime(QDate(2026, 5, 10), QTime(0, 0));
    good.id = "6", good.compId = "ok";
    p.Covers = {inactive, expired, noCompany, closedCompany, lastDay, good};
    // Stands in for the company list: one id is unknown, one belongs to an inactive company and
    // the rest are active.
    const auto lookup = [](const QString& id) -> std::optional<InsCompany> {
        if (id == "missing") return std::nullopt;
        InsCompany c;
        c.id = id;
        c.active = id != "closed";
        return c;
    };
    // Covers 1 to 4 fail in turn: inactive, ended the day before, unknown company, inactive
    // company. Cover 5 is the first that passes, and it wins over 6, so the list order decides.
    EXPECT_EQ(p.defaultCover(on, lookup)->id, "5");
    p.Covers = {inactive, expired};
    EXPECT_FALSE(p.defaultCover(on, lookup).has_value());
}

TEST(MedPatient, Getters) {
    const MedPatient p = sample();
    EXPECT_EQ(p.identsText(), QString::fromUtf8("123 \u00B7 A-9"));
    EXPECT_EQ(MedPatient().identsText(), "");
    EXPECT_TRUE(p.hasAllergies());
    // Diabetes has kind 2 and is not listed; an allergy is an item of kind 1.
    EXPECT_EQ(p.allergies(), QStringList({"Penicillin"}));
    EXPECT_FALSE(MedPatient().hasAllergies());
    EXPECT_EQ(MedPatient().ageText(), "");
    // The text itself is not compared, since an age changes with the day the test runs.
    EXPECT_FALSE(p.ageText().isEmpty());
}

// What a reading of the row leaves to write: the stored values of its record's row (type and value,
// in the order of the row's map), or the failure.
QStringList storedReading(const std::function<QVariantList()>& read) {
    try {
        QStringList out;
        for (const QVariant& v : read())
            out << QString::fromLatin1(v.typeName()) + u':' + v.toString() + (v.isNull() ? "(null)" : "");
        return out;
    } catch (const RowError& e) {
        // The message is kept, so two ways of reading must agree on which column failed and not
        // just on failing.
        return {QStringLiteral("fails: ") + QString::fromUtf8(e.what())};
    }
}

TEST(MedPatient, StoredValuesAreWhatTheRecordOfTheRowWrites) {
    struct Case {
        const char* name;
        QVariantMap changes;  // an invalid value removes the column
        bool fails = false;
    };
    const QVariant gone;
    // Unlike the default QVariant above, this one is valid but null, so the loop below inserts it
    // as a null column instead of removing the column.
    const QVariant null = QVariant::fromValue(nullptr);
    // The flag marks rows that must be refused. Size alone doesn't refuse a whole number: the
    // Gender case is 2^33 + 2 = 8589934594, beyond 32 bits, and still reads. The type does: 3.0
    // and "1" fail.
    const QList<Case> cases{
        {"the sample as it is", {}},
        {"times in other forms",
         {{"BirthDate", "1990-03-05"},
          {"CreatedAt", "2026-01-10 09:30"},
          {"UpdatedAt", "2026-02-01T11:00:00Z"}}},
        {"times with a fraction, an offset and the end of a day",
         {{"BirthDate", "19900305T101112"},
          {"CreatedAt", "2026-01-10T09:30:00.750+03:00"},
          {"UpdatedAt", "2026-02-01T24:00:00"}}},
        {"times given as numbers", {{"BirthDate", qlonglong(19900305)}, {"CreatedAt", 20260110}}},
        {"a birth date that does not read, is empty, null or missing", {{"BirthDate", "unknown"}}},
        {"an empty birth date", {{"BirthDate", ""}}},
        {"a null birth date", {{"BirthDate", null}}},
        {"no birth date", {{"BirthDate", gone}}},
        {"an impossible day", {{"BirthDate", "2026-02-30"}, {"CreatedAt", "2026-02-30T10:00:00"}}, true},
        {"a creation time that does not read", {{"CreatedAt", "soon"}}, true},
        {"no change time", {{"UpdatedAt", gone}}, true},
        {"a null change time", {{"UpdatedAt", null}}, true},
        {"whole numbers of other kinds",
         {{"FileNo", qulonglong(18)}, {"Gender", qlonglong(1) << 33 | 2}, {"RegistryState", short(2)}}},
        {"a real where a whole number must be", {{"FileNo", 3.0}}, true},
        {"text where a whole number must be", {{"Gender", "1"}}, true},
        {"truth values of other kinds", {{"IsDeceased", true}, {"Dirty", 1.0}}},
        {"values that are not true", {{"IsDeceased", 2}, {"Dirty", "1"}}},
        {"missing truth values", {{"IsDeceased", gone}, {"Dirty", null}}},
        {"no guardian", {{"GuardianId", null}}},
        {"a guardian that is a number", {{"GuardianId", 5}}, true},
        {"no covers", {{"CoversJson", gone}}},
        {"covers that are a number", {{"CoversJson", 5}}, true},
        {"safety that is missing", {{"SafetyJson", gone}}, true},
        {"safety that does not read", {{"SafetyJson", "[broken"}}},
        {"text that is a number", {{"Notes", 7}}, true},
        {"no id", {{"Id", gone}}, true},
        {"an empty id", {{"Id", ""}}},
        // The first bad column in the table's order is the one reported.
        {"two bad columns", {{"UpdatedAt", "never"}, {"Name", 5}}, true},
        {"two bad columns the other way", {{"CreatedAt", "never"}, {"Gender", "x"}}, true},
    };
    for (const Case& c : cases) {
        QVariantMap row = sample().toRow().toMap();
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it) {
            if (it.value().isValid())
                row.insert(it.key(), it.value());
            else
                row.remove(it.key());
        }
        // Gives the values in the order of the map's keys, which is alphabetical and not the
        // table's order, after the same conversion that the database layer applies.
        const auto written = [](const MedPatient& p) {
            QVariantList out;
            for (const QVariant& v : p.toRow().toMap().values()) out << SqliteConn::sqlValue(v);
            return out;
        };
        // The long way through a record sets the expectation and storedValues must match it, so a
        // change to how a column is read or written has to be made in both.
        const QStringList expected = storedReading([&] { return written(MedPatient::fromRow(row)); });
        const QStringList stored = storedReading([&row] { return MedPatient::storedValues(row); });
        EXPECT_EQ(stored, expected) << c.name;
        // Checks the outcome against the case's own flag; otherwise both ways could go wrong
        // together and still agree.
        EXPECT_EQ(stored.size() == 1 && stored.first().startsWith("fails: "), c.fails) << c.name;
        // The same row held by position reads and stores the same, failures included.
        QVariantList values;
        // A removed column gives an invalid value here and so keeps its place; skipping it would
        // shift every later column.
        for (const QString& column : MedPatient::columns()) values << row.value(column);
        EXPECT_EQ(storedReading([&] { return written(MedPatient::fromValues(values)); }), expected) << c.name;
        // The input is in table order, but the result is compared with the same key-ordered list
        // as before.
        EXPECT_EQ(storedReading([&values] { return MedPatient::storedValuesOf(values); }), expected)
            << c.name;
    }
}

TEST(MedPatient, ValuesAreItsRowInColumnOrder) {
    // The default record covers the null columns and the sample the filled ones.
    for (const MedPatient& p : {MedPatient(), sample()}) {
        const OrderedRow row = p.toRow();
        ASSERT_EQ(MedPatient::columns(), row.columns());
        const QVariantList values = p.values();
        ASSERT_EQ(values.size(), row.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant want = row.value(row.columns()[i]);
            // Types are checked apart from values because QVariant treats equal numbers of
            // different types as equal.
            EXPECT_EQ(values[i].typeId(), want.typeId()) << qPrintable(row.columns()[i]);
            EXPECT_EQ(values[i], want) << qPrintable(row.columns()[i]);
        }
    }
}

TEST(MedPatientIdent, FromRow) {
    const QVariantMap row{
        {"Id", "i1"}, {"PatientId", "p1"}, {"Country", "SY"}, {"IdType", 5}, {"Number", "77"}};
    const auto d = MedPatientIdent::fromRow(row);
    EXPECT_EQ(d.IdType, 5);
    EXPECT_EQ(d.Number, "77");
    QVariantMap bad = row;
    // A number given as text is refused here too, as in the patient's own row.
    bad.insert("IdType", "5");
    EXPECT_THROW(MedPatientIdent::fromRow(bad), RowError);
}

}  // namespace
