/*
 * Checks how MedStore stores department results and attachments and how it reads them back for a
 * ticket, a patient or a department. Write tests go through MedStore, then compare the returned
 * record, the stored row and the outbox entry, and break one stage on purpose to see that no rows
 * remain. Read tests skip that path and insert rows straight into the tables with ages counted
 * back from one fixed time, so order, ties and cut-offs are exact. The fixture pins the clock to
 * that time and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <stdexcept>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/local/file_vault.h"
#include "data/med_store_fixture.h"
#include "data/records/json_text.h"
#include "data/records/lab.h"
#include "support/utf8.h"

using testing_support::run;

namespace {

// Payload texts below spell this moment out as 2026-03-05T10:00:00, so moving it means changing
// those strings and the outbox description too.
const QDateTime fixedNow(QDate(2026, 3, 5), QTime(10, 0));

// The fixed clock moved back by whole days and seconds, as stored text.
QString ago(int days, int seconds = 0) {
    // Days go back first, then seconds: ago(90) is 5 December 2025 at 10:00:00 and ago(90, 1) is
    // 09:59:59 the same day, which puts the two on either side of the ninety-day limit.
    return format::iso(fixedNow.addDays(-days).addSecs(-seconds));
}

// The same limits, 3.9 to 6.1, go on whatever the name is, so a test using this may rely on name
// and value but not on a limit that suits the analyte.
LabValue reading(const char* name, const char* v) {
    LabValue value;
    value.n = u8(name);
    value.v = u8(v);
    value.lo = 3.9;
    value.hi = 6.1;
    return value;
}

// Gives the encoded text of a one-value sheet, ready for the Lab column of a row that is inserted
// directly.
QString labText(const char* name, const char* v) {
    LabSheet sheet;
    sheet.values = {reading(name, v)};
    return sheet.encode();
}

// A stored result with the columns a read looks at; the others hold neutral values.
struct StoredResult {
    // Tests fill this by position, so the order of the fields is part of its use: id, ticket,
    // patient, department, text, lab, used, time. Swapping two of these strings would still
    // compile and quietly change what the tests store.
    QString id;
    QString appt;
    QString patient = QStringLiteral("p1");
    QString dept = QStringLiteral("lab");
    QString text;
    QString lab;
    QString used;
    // May be empty: the lab history test uses that for a result without a date.
    QString createdAt;
};

// Eight values are bound in the order of the question marks; clinic, author, stamp and the clean
// Dirty flag are fixed in the SQL. A new bound column needs its place in both lists. Since the row
// does not pass through MedStore, it brings no outbox entry and no mark on the ticket.
SqlStep insertStep(const StoredResult& r) {
    return {QStringLiteral(
                "INSERT INTO MedResult (Id, Scope, ApptId, PatientId, DeptId, Text, Lab, Used, CreatedBy, "
                "CreatedByName, CreatedAt, ServerStamp, Dirty) VALUES (?, 'clinic-a', ?, ?, ?, ?, ?, ?, "
                "'tech', 'Lab Tech', ?, 0, 0)"),
            QVariantList{r.id, r.appt, r.patient, r.dept, r.text, r.lab, r.used, r.createdAt}};
}

// Keeps the order of the list, so comparing ids also checks the sorting.
QStringList idsOf(const QList<MedResult>& results) {
    QStringList out;
    for (const MedResult& r : results) out << r.Id;
    return out;
}

// Like idsOf, keeps the order, which for used items is their ranking.
QStringList namesOf(const QList<UsedItem>& items) {
    QStringList out;
    for (const UsedItem& i : items) out << i.name;
    return out;
}

// The shared ground of the tests below: a pinned clock, tickets and results written past the
// store's own logic, and a way to make the outbox refuse an entry.
class ResultsStoreTest : public MedStoreTest {
  protected:
    // The clock is pinned before the base fixture starts, so whatever the base does already sees
    // the fixed time. The vault key is dropped once the base is ready, so that a key from an
    // earlier test is not carried into this one.
    void SetUp() override {
        Clock::setSource([] { return fixedNow; });
        MedStoreTest::SetUp();
        FileVault::forgetKey();
    }
    // The base goes first, while the clock is still pinned; then the key is dropped and the empty
    // source takes the lambda out of the clock, so later tests do not inherit the fixed time.
    void TearDown() override {
        MedStoreTest::TearDown();
        FileVault::forgetKey();
        Clock::setSource({});
    }

    // Saves a lab ticket by a plain upsert and returns the same record for passing to addResult.
    // It queues nothing, which is why tests can expect exactly one outbox entry after adding a
    // result. Passing nullopt makes a ticket with a name but no patient file.
    MedAppt ticket(const QString& id, std::optional<QString> patient = QStringLiteral("p1")) {
        MedAppt t;
        t.Id = id;
        t.Scope = slug;
        t.PatientId = std::move(patient);
        t.PatientName = u8("Salma Nouri");
        t.DeptId = QStringLiteral("lab");
        t.StartAt = fixedNow;
        run(db->upsert(QStringLiteral("MedAppt"), t.toRow().toMap()));
        return t;
    }
    // Inserts in list order within one batch. That order matters where two results share a time,
    // because the later insert is then expected first.
    void store(const QList<StoredResult>& results) {
        QList<SqlStep> steps;
        for (const StoredResult& r : results) steps << insertStep(r);
        run(db->runBatch(steps));
    }
    // Makes each later insert into PendingOp fail. In SQLite, ABORT undoes just the failing
    // statement and leaves the transaction open, so the rows written before it vanish only if the
    // store itself rolls back, and that is what the callers check. A temporary trigger is seen by
    // its own connection alone, so the store has to write through the same one.
    void blockOutbox() {
        run(
            db->exec(QStringLiteral("CREATE TEMP TRIGGER stop_outbox BEFORE INSERT ON PendingOp BEGIN "
                                    "SELECT RAISE(ABORT, 'outbox refused'); END")));
    }
    // The table name is joined into the SQL because an identifier cannot be bound; pass fixed
    // names only.
    int count(const QString& table) { return value("SELECT COUNT(*) FROM " + table).toInt(); }
    int hasResult(const QString& ticketId) {
        return value("SELECT HasResult FROM MedAppt WHERE Id = ?", {ticketId}).toInt();
    }
};

// ---- adding results

TEST_F(ResultsStoreTest, TextResultWritesRowTicketMarkAndOneOutboxEntry) {
    const MedAppt t = ticket("t1");
    // The outer spaces and the empty line are deliberate: typed text has to come back character
    // for character, unlike a sheet's note, which is trimmed.
    const QString text = u8("  Echo: normal.\n\nNo effusion  ");
    const MedResult r =
        run(MedStore::addResult(t, text, std::nullopt, {{"Gauze", "2", "pcs"}, {"  ", "1", ""}}));

    EXPECT_EQ(r.Text, text);
    EXPECT_EQ(r.Lab, "");
    // The second item has a name of blanks and is dropped, so one of the two items given remains.
    EXPECT_EQ(r.Used, R"([{"n":"Gauze","a":"2","u":"pcs"}])");
    EXPECT_EQ(r.Scope, "clinic-a");
    EXPECT_EQ(r.CreatedBy, "omar");
    EXPECT_EQ(r.CreatedByName, "Omar Haddad");
    EXPECT_TRUE(r.Dirty);
    // The mark is made in the database, not in the caller's copy of the ticket; a caller that
    // needs the new state has to read the ticket again.
    EXPECT_FALSE(t.HasResult);

    // The returned record could differ from what was written, so the row is read back and compared
    // field by field.
    const QList<DbRow> stored = rows("SELECT * FROM MedResult");
    ASSERT_EQ(stored.size(), 1);
    const MedResult back = MedResult::fromRow(stored.first());
    EXPECT_EQ(back.Id, r.Id);
    EXPECT_EQ(back.Text, text);
    EXPECT_EQ(back.ApptId, "t1");
    EXPECT_EQ(back.PatientId, "p1");
    EXPECT_EQ(back.DeptId, "lab");
    EXPECT_EQ(back.Used, r.Used);
    EXPECT_EQ(back.CreatedAt, fixedNow);
    EXPECT_TRUE(back.Dirty);
    EXPECT_EQ(hasResult("t1"), 1);

    const QList<PendingOp> ops = outbox();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "result");
    EXPECT_EQ(ops[0].recordId, r.Id);
    // The entry's scope joins clinic and user, while the result row itself carries the clinic
    // alone.
    EXPECT_EQ(ops[0].scope, "clinic-a:omar");
    EXPECT_EQ(ops[0].descr, u8("2026-03-05 Salma Nouri"));
    // Compared as a whole string, so key order counts and an extra key fails the test. Lab is
    // absent because no sheet was given. Inside the raw string, \n is a backslash and a letter,
    // the JSON escape of the line break in the text.
    EXPECT_EQ(ops[0].payloadJson, R"({"Id":")" + r.Id + R"(","ApptId":"t1","Text":")" +
                                      u8(R"(  Echo: normal.\n\nNo effusion  )") +
                                      R"(","Used":[{"n":"Gauze","a":"2","u":"pcs"}]})");
}

// The full name needs both conditions: the user is a doctor and the name is more than blanks. In
// the other two cases the account's name, Omar Haddad, is stored.
TEST_F(ResultsStoreTest, AuthorIsTheDoctorsFullNameOnlyForADoctorWithOne) {
    struct Case {
        bool isDoctor;
        const char* fullName;
        const char* expected;
    };
    const Case cases[] = {
        {true, "Dr. Lina Saad", "Dr. Lina Saad"},
        {true, "   ", "Omar Haddad"},
        {false, "Dr. Lina Saad", "Omar Haddad"},
    };
    const MedAppt t = ticket("t1");
    for (const Case& c : cases) {
        med().doctor.isDoctor = c.isDoctor;
        med().doctor.fullName = u8(c.fullName);
        // The edited settings are applied before each addResult, so that the store works with this
        // case's doctor and not the previous one.
        applyMed();
        const MedResult r = run(MedStore::addResult(t, "ok", std::nullopt, {}));
        EXPECT_EQ(r.CreatedByName, u8(c.expected)) << c.isDoctor << " " << c.fullName;
        // Earlier cases leave their results on the same ticket, so the row is picked by its id.
        EXPECT_EQ(value("SELECT CreatedByName FROM MedResult WHERE Id = ?", {r.Id}).toString(),
                  u8(c.expected));
    }
}

TEST_F(ResultsStoreTest, SheetIsCleanedRenderedAndSentDecoded) {
    const MedAppt t = ticket("t1");
    LabSheet sheet;
    // The first value is 5.6 in Arabic-Indic digits with the Arabic decimal separator and blanks
    // around it. Urea has no value and the third entry has no name, so cleaning leaves one value
    // of the three.
    sheet.values = {reading("Glucose", "  \xd9\xa5\xd9\xab\xd9\xa6 "), reading("Urea", " "),
                    reading("", "4")};
    sheet.note = u8("  fasting  ");
    // With a sheet present the text argument is not used; the stored text is rendered from the
    // cleaned sheet.
    const MedResult r = run(MedStore::addResult(t, "ignored text", sheet, {}));

    const LabSheet cleaned = Lab::clean(sheet);
    ASSERT_EQ(cleaned.values.size(), 1);
    EXPECT_EQ(r.Text, Lab::render(cleaned));
    // Comparing with Lab::render alone would also pass if cleaning and rendering were wrong
    // together, so the start and the end are pinned as literal text too: ordinary digits first,
    // then the trimmed note after an empty line.
    EXPECT_TRUE(r.Text.startsWith("Glucose: 5.6")) << r.Text.toStdString();
    EXPECT_TRUE(r.Text.endsWith("\n\nfasting")) << r.Text.toStdString();
    EXPECT_EQ(r.Lab, cleaned.encode());

    const auto stored = LabSheet::parse(value("SELECT Lab FROM MedResult").toString());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->values.size(), 1);
    EXPECT_EQ(stored->values[0].v, "5.6");
    EXPECT_EQ(stored->note, "fasting");

    const OJson payload = OJson::parse(outbox().at(0).payloadJson.toStdString());
    ASSERT_TRUE(payload.contains("Lab"));
    // In the row the sheet is encoded text, but the payload has to carry it as a nested object and
    // not as a string holding JSON.
    EXPECT_TRUE(payload["Lab"].is_object());
    EXPECT_EQ(payload["Lab"]["note"], "fasting");
    // An empty list of used items leaves the key out altogether.
    EXPECT_FALSE(payload.contains("Used"));
}

// Once the blank reading is cleaned away just the note is left. It becomes the result's text,
// trimmed, and the record is treated as plain text: Lab is empty in the row and has no key in the
// payload.
TEST_F(ResultsStoreTest, NoteOnlySheetIsStoredAsTextWithoutLab) {
    const MedAppt t = ticket("t1");
    LabSheet sheet;
    sheet.values = {reading("Glucose", "  ")};
    sheet.note = u8("  sample haemolysed, repeat  ");
    const MedResult r = run(MedStore::addResult(t, "", sheet, {}));
    EXPECT_EQ(r.Text, u8("sample haemolysed, repeat"));
    EXPECT_EQ(r.Lab, "");
    EXPECT_EQ(value("SELECT Lab FROM MedResult").toString(), "");
    EXPECT_EQ(value("SELECT Text FROM MedResult").toString(), r.Text);
    EXPECT_EQ(outbox().at(0).payloadJson,
              R"({"Id":")" + r.Id + R"(","ApptId":"t1","Text":"sample haemolysed, repeat"})");
}

// Neither the text argument nor the used item rescues a sheet that is empty after cleaning: one
// reading has no value, the other no name, and the note is white space.
TEST_F(ResultsStoreTest, SheetWithNeitherValueNorNoteIsRefusedAndNothingIsWritten) {
    const MedAppt t = ticket("t1");
    LabSheet sheet;
    sheet.values = {reading("Glucose", " "), reading("", "5")};
    sheet.note = u8(" \n ");
    // Caught by hand because the message is checked as well as the type.
    try {
        run(MedStore::addResult(t, "text", sheet, {{"Gauze", "1", ""}}));
        FAIL() << "an empty sheet was stored";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "empty result");
    }
    // All three places addResult writes to are checked: the row, the outbox and the ticket's mark.
    EXPECT_EQ(count("MedResult"), 0);
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(hasResult("t1"), 0);
}

// The row, the ticket mark and the outbox entry stand or fall together; otherwise a result could
// exist here without ever being queued.
TEST_F(ResultsStoreTest, FailedOutboxStepRollsBackRowAndTicketMark) {
    const MedAppt t = ticket("t1");
    blockOutbox();
    EXPECT_ANY_THROW(run(MedStore::addResult(t, "text", std::nullopt, {})));
    EXPECT_EQ(count("MedResult"), 0);
    EXPECT_EQ(count("PendingOp"), 0);
    EXPECT_EQ(hasResult("t1"), 0);
}

// The ticket's patient is optional but a result's is plain text, so a missing one has to turn into
// empty text and not stop the save.
TEST_F(ResultsStoreTest, TicketWithoutPatientGivesEmptyPatientId) {
    const MedAppt t = ticket("t1", std::nullopt);
    const MedResult r = run(MedStore::addResult(t, "walk-in", std::nullopt, {}));
    EXPECT_EQ(r.PatientId, "");
    EXPECT_EQ(value("SELECT PatientId FROM MedResult").toString(), "");
}

// ---- attachments

TEST_F(ResultsStoreTest, AttachmentKeepsBytesInTheVaultAndQueuesItsEntry) {
    // 9 bytes of header and 3000 of filler, 3009 in all; the size and the hash further down are
    // taken from these same bytes.
    const QByteArray bytes = QByteArray("%PDF-1.7 ") + QByteArray(3000, '\x11');
    const MedAttachment a =
        run(MedStore::addAttachment("p1", QStringLiteral("v1"), "consent", "Signed form", "form.pdf",
                                    "application/pdf", bytes, QStringLiteral("t1")));
    EXPECT_EQ(a.VisitId, std::optional<QString>("v1"));
    // Both a visit and a ticket were passed. The visit wins and the ticket link is dropped, in the
    // record, the row and the payload alike.
    EXPECT_EQ(a.ApptId, std::nullopt);
    EXPECT_EQ(run(FileVault::read(a.Id)), std::optional(bytes));

    const QList<DbRow> stored = rows("SELECT * FROM MedAttachment");
    ASSERT_EQ(stored.size(), 1);
    const MedAttachment back = MedAttachment::fromRow(stored.first());
    EXPECT_EQ(back.Id, a.Id);
    EXPECT_EQ(back.Scope, "clinic-a");
    EXPECT_EQ(back.PatientId, "p1");
    EXPECT_EQ(back.VisitId, std::optional<QString>("v1"));
    EXPECT_EQ(back.ApptId, std::nullopt);
    EXPECT_EQ(back.SizeBytes, bytes.size());
    EXPECT_EQ(back.Sha256,
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(back.TakenAt, fixedNow);
    EXPECT_EQ(back.CreatedBy, "omar");
    EXPECT_TRUE(back.Dirty);
    EXPECT_FALSE(back.Removed);

    const QList<PendingOp> ops = outbox();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "att");
    EXPECT_EQ(ops[0].recordId, a.Id);
    EXPECT_EQ(ops[0].descr, "Signed form");
    // Size, hash, clinic and author stay in the row and are not part of the payload. Without a
    // ticket link or a form, ApptId and FormId are left out rather than sent as null.
    EXPECT_EQ(ops[0].payloadJson,
              R"({"Id":")" + a.Id +
                  R"(","PatientId":"p1","VisitId":"v1","Kind":"consent","Caption":"Signed form",)"
                  R"("FileName":"form.pdf","Mime":"application/pdf","TakenAt":"2026-03-05T10:00:00"})");
}

// The form id is the last argument, after the optional ticket. VisitId is sent as null when there
// is no visit, whereas FormId appears only because one was given.
TEST_F(ResultsStoreTest, SignedConsentKeepsItsFormInTheRowAndThePayload) {
    const MedAttachment a = run(MedStore::addAttachment("p1", std::nullopt, "consent", "Consent · extraction",
                                                        "consent.pdf", "application/pdf", QByteArray("%PDF-"),
                                                        std::nullopt, QStringLiteral("s2")));
    EXPECT_EQ(a.FormId, std::optional<QString>("s2"));
    EXPECT_EQ(MedAttachment::fromRow(rows("SELECT * FROM MedAttachment").first()).FormId,
              std::optional<QString>("s2"));
    EXPECT_EQ(outbox().at(0).payloadJson,
              R"({"Id":")" + a.Id +
                  R"(","PatientId":"p1","VisitId":null,"FormId":"s2","Kind":"consent",)"
                  R"("Caption":"Consent · extraction","FileName":"consent.pdf","Mime":"application/pdf",)"
                  R"("TakenAt":"2026-03-05T10:00:00"})");
}

TEST_F(ResultsStoreTest, TicketAttachmentSendsNullVisitAndFileNameAsDescription) {
    const MedAttachment a =
        run(MedStore::addAttachment("p1", std::nullopt, "photo", "", "wound.jpg", "image/jpeg",
                                    QByteArray("jpeg"), QStringLiteral("t1")));
    EXPECT_EQ(a.ApptId, std::optional<QString>("t1"));
    // Asks for a real NULL, since reading the column as text would make NULL and an empty string
    // look alike.
    EXPECT_TRUE(rowread::isNull(rows("SELECT VisitId FROM MedAttachment").first(), "VisitId"));
    EXPECT_EQ(value("SELECT ApptId FROM MedAttachment").toString(), "t1");
    const PendingOp op = outbox().at(0);
    // The caption is empty, so the file name describes the entry instead.
    EXPECT_EQ(op.descr, "wound.jpg");
    EXPECT_EQ(op.payloadJson,
              R"({"Id":")" + a.Id +
                  R"(","PatientId":"p1","VisitId":null,"ApptId":"t1","Kind":"photo","Caption":"",)"
                  R"("FileName":"wound.jpg","Mime":"image/jpeg","TakenAt":"2026-03-05T10:00:00"})");
}

// An empty visit id counts as none. Were it taken for a visit, it would push out the ticket link,
// as a real visit does, and leave the attachment tied to neither.
TEST_F(ResultsStoreTest, EmptyVisitIdLinksNothingAndKeepsTheTicket) {
    const MedAttachment a = run(MedStore::addAttachment("p1", QString(""), "photo", "x", "x.jpg",
                                                        "image/jpeg", QByteArray("x"), QStringLiteral("t1")));
    EXPECT_EQ(a.VisitId, std::nullopt);
    EXPECT_EQ(a.ApptId, std::optional<QString>("t1"));
    const OJson payload = OJson::parse(outbox().at(0).payloadJson.toStdString());
    EXPECT_TRUE(payload["VisitId"].is_null());
    EXPECT_EQ(payload["ApptId"], "t1");
}

TEST_F(ResultsStoreTest, VaultFailureLeavesNoRowAndNoEntry) {
    // A plain file where the vault folder belongs.
    QFile blocker(QDir(AppPaths::dataNow()).filePath("att"));
    // With a plain file holding that name the folder cannot be created, so keeping the bytes
    // fails. It has to be in place before the first attachment is added.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_ANY_THROW(run(MedStore::addAttachment("p1", std::nullopt, "photo", "c", "a.jpg", "image/jpeg",
                                                 QByteArray("bytes"))));
    EXPECT_EQ(count("MedAttachment"), 0);
    EXPECT_TRUE(outbox().isEmpty());
}

// Here the vault is free to work and the outbox insert fails, so this covers the database half of
// the save.
TEST_F(ResultsStoreTest, FailedAttachmentTransactionLeavesNoRow) {
    blockOutbox();
    EXPECT_ANY_THROW(run(MedStore::addAttachment("p1", std::nullopt, "photo", "c", "a.jpg", "image/jpeg",
                                                 QByteArray("bytes"))));
    EXPECT_EQ(count("MedAttachment"), 0);
    EXPECT_EQ(count("PendingOp"), 0);
}

TEST_F(ResultsStoreTest, AttachmentFiltersPreferTheTicketAndSkipRemovedOnes) {
    const auto add = [this](const char* id, const char* patient, std::optional<QString> visit,
                            std::optional<QString> appt, int removed, int daysAgo) {
        insertRow(*db, "MedAttachment",
                  {{"Id", id},
                   {"Scope", slug},
                   {"PatientId", patient},
                   {"VisitId", rowwrite::text(visit)},
                   {"ApptId", rowwrite::text(appt)},
                   {"Removed", removed},
                   {"TakenAt", ago(daysAgo)}});
    };
    // The ages are chosen so that the expected order, newest TakenAt first, differs from the order
    // of insertion. The removed one is newer than the listed ones and would lead the list if it
    // were not skipped.
    add("visit-only", "p1", QString("v1"), std::nullopt, 0, 4);
    add("ticket-only", "p1", std::nullopt, QString("t1"), 0, 3);
    add("both", "p1", QString("v1"), QString("t1"), 0, 1);
    add("removed", "p1", QString("v1"), QString("t1"), 1, 0);
    add("other-patient", "p2", QString("v1"), QString("t1"), 0, 0);
    add("loose", "p1", std::nullopt, std::nullopt, 0, 2);

    struct Case {
        std::optional<QString> appt;
        std::optional<QString> visit;
        QStringList expected;
    };
    // With both filters set the ticket alone decides: t1 with v1 leaves out visit-only although it
    // belongs to v1. An unknown ticket gives an empty list and does not fall back to the visit, as
    // t9 with v1 shows.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {"both", "loose", "ticket-only", "visit-only"}},
        {QString("t1"), std::nullopt, {"both", "ticket-only"}},
        {std::nullopt, QString("v1"), {"both", "visit-only"}},
        {QString("t1"), QString("v1"), {"both", "ticket-only"}},
        {QString("t9"), QString("v1"), {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const MedAttachment& a : run(MedStore::attachments("p1", c.appt, c.visit))) got << a.Id;
        EXPECT_EQ(got, c.expected) << c.appt.value_or("-").toStdString() << " "
                                   << c.visit.value_or("-").toStdString();
    }
}

TEST_F(ResultsStoreTest, RemovedAttachmentIsNoLongerListedAndQueuesNothing) {
    const MedAttachment a = run(MedStore::addAttachment("p1", std::nullopt, "photo", "c", "a.jpg",
                                                        "image/jpeg", QByteArray("bytes")));
    // Adding the attachment queued an entry of its own; clearing it lets the check below see
    // whether the removal queues another.
    run(db->exec("DELETE FROM PendingOp"));
    ASSERT_EQ(run(MedStore::attachments("p1")).size(), 1);
    run(MedStore::markAttachmentRemoved(a.Id));
    EXPECT_TRUE(run(MedStore::attachments("p1")).isEmpty());
    EXPECT_EQ(value("SELECT Removed FROM MedAttachment WHERE Id = ?", {a.Id}).toInt(), 1);
    EXPECT_TRUE(outbox().isEmpty());
    // Removal sets a flag: the row stays and the bytes can still be read from the vault by the
    // same id.
    EXPECT_EQ(run(FileVault::read(a.Id)), std::optional(QByteArray("bytes")));
}

// ---- reads of a ticket and a patient

TEST_F(ResultsStoreTest, ResultsOfATicketNewestFirstThenLatestInserted) {
    // The two results of one day ago have equal times, so the time cannot order them; the one
    // inserted later is expected first.
    store({{"old", "t1", "p1", "lab", "a", "", "", ago(3)},
           {"same-time-1", "t1", "p1", "lab", "b", "", "", ago(1)},
           {"same-time-2", "t1", "p1", "lab", "c", "", "", ago(1)},
           {"other-ticket", "t2", "p1", "lab", "d", "", "", ago(0)}});
    EXPECT_EQ(idsOf(run(MedStore::resultsFor("t1"))), QStringList({"same-time-2", "same-time-1", "old"}));
    EXPECT_TRUE(run(MedStore::resultsFor("t9")).isEmpty());
}

TEST_F(ResultsStoreTest, LatestResultsKeepTheNewestOfEachTicket) {
    store({{"t1-old", "t1", "p1", "lab", "a", labText("Hb", "12"), "", ago(5)},
           {"t1-new", "t1", "p1", "lab", "b", "", "", ago(1)},
           {"t2-only", "t2", "p1", "lab", "c", "", "", ago(3)},
           {"t3-other-patient", "t3", "p2", "lab", "d", "", "", ago(0)}});
    const QMap<QString, MedResult> latest = run(MedStore::latestResults("p1"));
    // QMap keeps its keys sorted, so this order says nothing about age. In t1 the older result has
    // a lab sheet and the newer has none, and the newer still wins.
    EXPECT_EQ(latest.keys(), QStringList({"t1", "t2"}));
    EXPECT_EQ(latest.value("t1").Id, "t1-new");
    EXPECT_EQ(latest.value("t2").Id, "t2-only");
}

// The newest result of a ticket is picked first and its sheet looked at afterwards. So t1 gives
// nothing, since its newest is text, though an older one has a sheet; t2 gives 13 and not 11. A
// sheet that cannot be parsed (t4) or holds no values (t5) is passed over without an error.
TEST_F(ResultsStoreTest, LabHistoryLooksOnlyAtTheNewestResultOfEachTicket) {
    store({{"t1-old-lab", "t1", "p1", "lab", "", labText("Hb", "12"), "", ago(5)},
           {"t1-new-text", "t1", "p1", "lab", "text only", "", "", ago(1)},
           {"t2-old-lab", "t2", "p1", "lab", "", labText("Hb", "11"), "", ago(4)},
           {"t2-new-lab", "t2", "p1", "lab", "", labText("Hb", "13"), "", ago(2)},
           {"t3-undated", "t3", "p1", "lab", "", labText("Hb", "10"), "", ""},
           {"t4-broken", "t4", "p1", "lab", "", "{not json", "", ago(3)},
           {"t5-note-only", "t5", "p1", "lab", "", R"({"v":[],"note":"n"})", "", ago(3)},
           {"t6-other", "t6", "p2", "lab", "", labText("Hb", "9"), "", ago(0)}});
    const QList<LabEntry> history = run(MedStore::labHistory("p1"));
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].apptId, "t2");
    EXPECT_EQ(history[0].createdAt, fixedNow.addDays(-2));
    ASSERT_EQ(history[0].sheet.values.size(), 1);
    EXPECT_EQ(history[0].sheet.values[0].v, "13");
    EXPECT_EQ(history[1].apptId, "t3");
    // An empty time is read as the start of the year 2000, which places the undated result after
    // the dated one instead of losing it.
    EXPECT_EQ(history[1].createdAt, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

TEST_F(ResultsStoreTest, TicketsWithResultsAreTheDistinctTickets) {
    store({{"a", "t1", "p1", "lab", "x", "", "", ago(1)},
           {"b", "t1", "p1", "lab", "y", "", "", ago(2)},
           {"c", "t2", "p1", "xray", "z", "", "", ago(3)},
           {"d", "t3", "p2", "lab", "w", "", "", ago(3)}});
    // The result of t2 comes from another department and still counts; this read goes by patient,
    // not by department.
    EXPECT_EQ(run(MedStore::ticketsWithResults("p1")), QSet<QString>({"t1", "t2"}));
    EXPECT_TRUE(run(MedStore::ticketsWithResults("p9")).isEmpty());
}

TEST_F(ResultsStoreTest, TicketsOfAPatientAreDepartmentTicketsNewestFirst) {
    const auto add = [this](const char* id, const char* patient, const char* dept, int daysAgo) {
        insertRow(*db, "MedAppt",
                  {{"Id", id},
                   {"Scope", slug},
                   {"PatientId", patient},
                   {"DeptId", dept},
                   {"StartAt", ago(daysAgo)}});
    };
    // The appointment without a department is newer than both tickets, so it would come first if
    // an empty DeptId were let through.
    add("old-ticket", "p1", "lab", 9);
    add("new-ticket", "p1", "xray", 1);
    add("clinic-appt", "p1", "", 0);
    add("other-patient", "p2", "lab", 0);
    QStringList got;
    for (const MedAppt& t : run(MedStore::ticketsForPatient("p1"))) got << t.Id;
    EXPECT_EQ(got, QStringList({"new-ticket", "old-ticket"}));
}

// ---- department reads

TEST_F(ResultsStoreTest, DeptUsedMergesNamesByCaseAndSpaceWithTheNewestSpelling) {
    store(
        {{"r1", "t1", "p1", "lab", "", "", R"([{"n":"Tape"},{"n":"Gauze Pads","a":"2","u":"pcs"}])", ago(1)},
         {"r2", "t2", "p1", "lab", "", "", R"([{"n":"  gauze PADS ","a":"5"}])", ago(2)},
         {"r3", "t3", "p1", "xray", "", "", R"([{"n":"Film"},{"n":"Film"}])", ago(1)}});
    // Gauze is used in two results and Tape in one, so Gauze leads although Tape is listed first.
    // Its spelling, amount and unit come from the newer r1, hence 2 pcs and not the 5 of r2. Film
    // belongs to another department.
    const QList<UsedItem> used = run(MedStore::deptUsed("lab"));
    ASSERT_EQ(used.size(), 2);
    EXPECT_EQ(used[0].name, "Gauze Pads");
    EXPECT_EQ(used[0].amount, "2");
    EXPECT_EQ(used[0].unit, "pcs");
    EXPECT_EQ(used[1].name, "Tape");
}

TEST_F(ResultsStoreTest, DeptUsedGivesTheEightMostUsed) {
    // Item k appears in the 10 - k newest results: counts 10, 9, ..., 1.
    QList<StoredResult> results;
    // Result r holds Item 9 down to Item r, so Item i is counted i + 1 times. The eighth place
    // goes to Item 2 with 3 uses; Item 1 with 2 and Item 0 with 1 are cut off.
    for (int r = 0; r < 10; ++r) {
        OJson items = OJson::array();
        for (int k = 0; k < 10 - r; ++k) {
            OJson item = OJson::object();
            item["n"] = "Item " + std::to_string(9 - k);
            items.push_back(item);
        }
        results.append({QString("r%1").arg(r), "t1", "p1", "lab", "", "", jsontext::dump(items), ago(r + 1)});
    }
    store(results);
    EXPECT_EQ(namesOf(run(MedStore::deptUsed("lab"))),
              QStringList({"Item 9", "Item 8", "Item 7", "Item 6", "Item 5", "Item 4", "Item 3", "Item 2"}));
}

TEST_F(ResultsStoreTest, DeptPhrasesKeepShortLinesTypedInTwoOrMoreResults) {
    // Runs of white space separate words; they are not folded in the phrase itself.
    const QString eightWords = u8("one  two   three four five six seven eight");
    // One word over the limit: it stands in two results and is still left out, while the line of
    // eight words is kept.
    const QString nineWords = u8("one\ttwo\tthree four five six seven eight nine");
    // Eighty characters is the longest line kept; the line of 81 below also stands in two results
    // and is dropped.
    const QString eighty = QString(80, u'a');
    const QString eightyOne = QString(81, u'b');
    const QString join = u8("\n");
    store({
        {"r1", "t1", "p1", "lab",
         QStringList({u8("Report sent \xd8\x9b"), u8("  Normal study.  "), u8("no fluid"), u8("no fluid"),
                      nineWords, eightyOne, eightWords, eighty, u8(" ...")})
             .join(join),
         "", "", ago(1)},
        {"r2", "t2", "p1", "lab",
         QStringList({u8("report sent"), u8("NORMAL STUDY"), nineWords, eightyOne, eightWords}).join(join),
         "", "", ago(2)},
        {"r3", "t3", "p1", "lab", QStringList({u8("Report sent"), eighty, u8("...")}).join(join), "", "",
         ago(3)},
        // A lab sheet's rendered text is no typed phrase.
        {"r4", "t4", "p1", "lab", u8("no fluid\nNormal study"), labText("Hb", "12"), "", ago(4)},
        // Another department.
        {"r5", "t5", "p1", "xray", u8("no fluid"), "", "", ago(4)},
    });
    const QStringList phrases = run(MedStore::deptPhrases("lab"));
    ASSERT_FALSE(phrases.isEmpty());
    // Found in three results, the others in two, so its place is certain. Case and closing
    // punctuation are ignored when matching, and the newest spelling is shown, here with its
    // Arabic semicolon. "no fluid" is missing because two lines in one result count once, and its
    // other uses are in a lab sheet's text and another department.
    EXPECT_EQ(phrases.first(), u8("Report sent \xd8\x9b"));
    // These three tie at two results each, so they are compared as a set without relying on their
    // order.
    const QStringList rest = phrases.mid(1);
    EXPECT_EQ(QSet<QString>(rest.begin(), rest.end()),
              QSet<QString>({u8("Normal study."), eightWords, eighty}));
    // A set would hide a phrase listed twice; the size catches that.
    EXPECT_EQ(rest.size(), 3);
}

TEST_F(ResultsStoreTest, DeptPhrasesGivesAtMostSix) {
    QList<StoredResult> results;
    for (int r = 0; r < 2; ++r) {
        QStringList lines;
        for (int p = 0; p < 7; ++p) lines << QString("phrase %1").arg(p);
        results.append({QString("r%1").arg(r), "t1", "p1", "lab", lines.join('\n'), "", "", ago(r + 1)});
    }
    // Gives phrase 6 a third use. It is the last line of the other results, so it would be the one
    // dropped if the list were cut to six before ranking.
    results.append({"r9", "t1", "p1", "lab", "phrase 6", "", "", ago(5)});
    store(results);
    const QStringList phrases = run(MedStore::deptPhrases("lab"));
    ASSERT_EQ(phrases.size(), 6);
    EXPECT_EQ(phrases.first(), "phrase 6");
}

TEST_F(ResultsStoreTest, DepartmentReadsLookBackNinetyDaysAndAtMostThreeHundredResults) {
    QList<StoredResult> results;
    // 300 recent results, each with the same phrase and item.
    for (int r = 0; r < 300; ++r)
        results.append({QString("recent-%1").arg(r), "t1", "p1", "lab", "recent line", "",
                        R"([{"n":"Recent"}])", ago(0, r + 1)});
    // Two more within 90 days but beyond the 300 newest.
    for (int r = 0; r < 2; ++r)
        results.append({QString("beyond-%1").arg(r), "t1", "p1", "lab", "beyond line", "",
                        R"([{"n":"Beyond"}])", ago(1, r)});
    // The recent rows lie within the last 300 seconds and fill the limit exactly. The two from a
    // day earlier are rows 301 and 302; their phrase stands in two results and would qualify if
    // they were read.
    store(results);
    EXPECT_EQ(namesOf(run(MedStore::deptUsed("lab"))), QStringList({"Recent"}));
    EXPECT_EQ(run(MedStore::deptPhrases("lab")), QStringList({"recent line"}));

    run(db->exec("DELETE FROM MedResult"));
    // The first rows are deleted so that the count limit plays no part here. Exactly ninety days
    // still counts and one second more does not. Each phrase stands in two results, so age alone
    // keeps the stale one out.
    store({{"edge-1", "t1", "p1", "lab", "edge line", "", R"([{"n":"Edge"}])", ago(90)},
           {"edge-2", "t2", "p1", "lab", "edge line", "", R"([{"n":"Edge"}])", ago(90)},
           {"stale-1", "t3", "p1", "lab", "stale line", "", R"([{"n":"Stale"}])", ago(90, 1)},
           {"stale-2", "t4", "p1", "lab", "stale line", "", R"([{"n":"Stale"}])", ago(120)}});
    EXPECT_EQ(namesOf(run(MedStore::deptUsed("lab"))), QStringList({"Edge"}));
    EXPECT_EQ(run(MedStore::deptPhrases("lab")), QStringList({"edge line"}));
}

TEST_F(ResultsStoreTest, EmptyDepartmentGivesEmptyLists) {
    // Both rows have an empty department, and the line and the item occur twice, so a plain match
    // on DeptId would return them. An empty department has to give nothing instead.
    store({{"r1", "t1", "p1", "", "same line", "", R"([{"n":"Gauze"}])", ago(1)},
           {"r2", "t2", "p1", "", "same line", "", R"([{"n":"Gauze"}])", ago(2)}});
    EXPECT_TRUE(run(MedStore::deptUsed("")).isEmpty());
    EXPECT_TRUE(run(MedStore::deptPhrases("")).isEmpty());
}

}  // namespace
