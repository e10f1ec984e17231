// MedStore: department results, attachments, and the reads of the ticket page and the patient file.
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/file_vault.h"
#include "data/local/local_store.h"
#include "data/records/json_text.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "data/store/store_query.h"
#include "data/store/tally.h"

namespace {

// The doctor's name as the essentials give it; anyone else signs with the display name.
QString authorName() {
    const MedDoctor& doctor = AppSession::med().doctor;
    // A name made only of spaces counts as missing, yet a usable one is returned as stored,
    // untrimmed.
    if (doctor.isDoctor && !doctor.fullName.trimmed().isEmpty()) return doctor.fullName;
    return AppSession::userDisplay();
}

// An empty id links nothing: it is kept as none so that it neither hides a ticket nor reaches the server.
std::optional<QString> idOrNone(const std::optional<QString>& id) {
    // Trimming serves only the test: an id with text in it comes back exactly as given, outer
    // spaces included.
    if (!id || id->trimmed().isEmpty()) return std::nullopt;
    return id;
}

// Builds the metadata that addAttachment queues; the bytes, their size and their hash are not part
// of it. VisitId is written even when there is none, as null, while the ApptId and FormId keys are
// left out altogether when they have no value.
OJson attachmentPayload(const MedAttachment& a) {
    OJson o = OJson::object();
    o["Id"] = jsontext::str(a.Id);
    o["PatientId"] = jsontext::str(a.PatientId);
    o["VisitId"] = jsontext::strOrNull(a.VisitId);
    if (a.ApptId) o["ApptId"] = jsontext::str(*a.ApptId);
    if (a.FormId) o["FormId"] = jsontext::str(*a.FormId);
    o["Kind"] = jsontext::str(a.Kind);
    o["Caption"] = jsontext::str(a.Caption);
    o["FileName"] = jsontext::str(a.FileName);
    o["Mime"] = jsontext::str(a.Mime);
    o["TakenAt"] = jsontext::str(format::iso(a.TakenAt));
    return o;
}

// The department's results of the last 90 days, newest first, at most 300; none for no department.
QCoro::Task<QList<MedResult>> deptResults(QString deptId) {
    // Returning here spares the query and gives deptUsed and deptPhrases an empty list, so neither
    // needs its own check for a missing department.
    if (deptId.isEmpty()) co_return QList<MedResult>{};
    const QString since = format::iso(format::addDays(Clock::now(), -90));
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral(
            "SELECT * FROM MedResult WHERE DeptId = ? AND CreatedAt >= ? ORDER BY CreatedAt DESC LIMIT 300"),
        {deptId, since});
    co_return storequery::records<MedResult>(co_await reading);
}

// Counts runs of characters between white space, so repeated spaces add nothing: "no  acute
// change" gives 3. A dash standing alone counts as a word.
qsizetype wordCount(const QString& line) {
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : line) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

// The line without its closing punctuation, lower-cased: how a phrase is recognised again.
QString phraseKey(const QString& line) {
    static const QRegularExpression closing(QStringLiteral("[.\u060C,\u061B;]+$"));
    QString key = line;
    // The whole closing run goes, and trimming comes after it, so "Normal ." and "normal" share
    // the key "normal". A line of nothing but these marks gives an empty key, which deptPhrases
    // skips.
    key.remove(closing);
    return key.trimmed().toLower();
}

}  // namespace

// Saves a department's result for a ticket and returns the record as written. Given a sheet, the
// stored text is rendered from it and the text argument is ignored; without one, the text is
// stored as it came.
QCoro::Task<MedResult> MedStore::addResult(MedAppt ticket, QString text, std::optional<LabSheet> sheet,
                                           QList<UsedItem> used) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    std::optional<LabSheet> cleaned;
    // The emptiness test follows the cleaning, so a sheet that cleaning leaves empty is refused as
    // well. It throws before any row is written or any operation queued.
    if (sheet) {
        cleaned = Lab::clean(*sheet);
        if (cleaned->isEmpty()) throw std::invalid_argument("empty result");
    }

    MedResult result;
    result.Id = newId();
    result.Scope = AppSession::clinicScope();
    result.ApptId = ticket.Id;
    // A ticket without a patient stores an empty id here, so the reads by patient below will not
    // find its result under a patient.
    result.PatientId = ticket.PatientId.value_or(QString());
    result.DeptId = ticket.DeptId;
    result.Text = cleaned ? Lab::render(*cleaned) : text;
    // Left empty when the cleaned sheet has no values. Other methods depend on this: labHistory
    // makes no entry from an empty Lab, and deptPhrases takes its lines only from such results.
    result.Lab = cleaned && !cleaned->values.isEmpty() ? cleaned->encode() : QString();
    result.Used = UsedItem::encode(used);
    result.CreatedBy = AppSession::userName();
    result.CreatedByName = authorName();
    result.CreatedAt = Clock::now();
    result.Dirty = true;

    // The payload is taken from the finished record, so the queued operation and the row carry the
    // same id and content. Set further fields of the result above this point, or the queue will
    // lack them.
    const PendingOp op = PendingOp::make(AppSession::scope(), QStringLiteral("result"), result.Id,
                                         jsontext::dump(result.payload()),
                                         format::ymd(result.CreatedAt) + u' ' + ticket.PatientName);
    // The row, the ticket's flag and the queued operation share one transaction, so that a result
    // is not stored without being queued. The lambda borrows result, ticket and op from this
    // coroutine, which must therefore await the transaction before it returns.
    QCoro::Task<> saving = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> writing = tx.upsert(QStringLiteral("MedResult"), result.toRow().toMap());
        co_await writing;
        QCoro::Task<> marking =
            tx.exec(QStringLiteral("UPDATE MedAppt SET HasResult = 1 WHERE Id = ?"), {ticket.Id});
        co_await marking;
        QCoro::Task<> queueing = LocalStore::enqueue(tx, op);
        co_await queueing;
    });
    co_await saving;
    co_return result;
}

// Stores a file and its record in two stages: the bytes go to the vault under the new id, then the
// row and its queued operation are written in one transaction. An exception from the vault ends
// the call before the database is touched.
QCoro::Task<MedAttachment> MedStore::addAttachment(QString patientId, std::optional<QString> visitId,
                                                   QString kind, QString caption, QString fileName,
                                                   QString mime, QByteArray bytes,
                                                   std::optional<QString> apptId,
                                                   std::optional<QString> formId) {
    MedAttachment a;
    a.Id = newId();
    a.Scope = AppSession::clinicScope();
    a.PatientId = patientId;
    // A blank visit id becomes none before the ticket is considered. So visit " " with ticket "T1"
    // keeps T1, while visit "V1" with ticket "T1" keeps V1 alone.
    a.VisitId = idOrNone(visitId);
    // A visit link wins: the ticket is then reached through the visit.
    if (!a.VisitId) a.ApptId = idOrNone(apptId);
    a.Kind = kind;
    a.Caption = caption;
    a.FileName = fileName;
    a.Mime = mime;
    a.SizeBytes = bytes.size();
    a.Sha256 = FileVault::sha256Hex(bytes);
    a.TakenAt = Clock::now();
    a.CreatedBy = AppSession::userName();
    a.FormId = idOrNone(formId);
    a.Dirty = true;

    // The bytes first: a row must never point at a file the vault does not hold.
    QCoro::Task<> storing = FileVault::save(a.Id, bytes);
    co_await storing;

    // The operation is labelled with the caption, or with the file name when the caption is empty.
    const PendingOp op =
        PendingOp::make(AppSession::scope(), QStringLiteral("att"), a.Id,
                        jsontext::dump(attachmentPayload(a)), a.Caption.isEmpty() ? a.FileName : a.Caption);
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> saving = db->transaction([&](ClinicTx& tx) -> QCoro::Task<> {
        QCoro::Task<> writing = tx.upsert(QStringLiteral("MedAttachment"), a.toRow().toMap());
        co_await writing;
        QCoro::Task<> queueing = LocalStore::enqueue(tx, op);
        co_await queueing;
    });
    co_await saving;
    co_return a;
}

// Hides the attachment instead of deleting it: the row stays and attachments() filters it out by
// this flag. The vault's file is not touched here, and no operation is queued.
QCoro::Task<> MedStore::markAttachmentRemoved(QString id) {
    QCoro::Task<std::shared_ptr<ClinicDb>> opening = LocalStore::db();
    const std::shared_ptr<ClinicDb> db = co_await opening;
    QCoro::Task<> marking =
        db->exec(QStringLiteral("UPDATE MedAttachment SET Removed = 1 WHERE Id = ?"), {id});
    co_await marking;
}

QCoro::Task<QList<MedAttachment>> MedStore::attachments(QString patientId, std::optional<QString> apptId,
                                                        std::optional<QString> visitId) {
    QString sql = QStringLiteral("SELECT * FROM MedAttachment WHERE PatientId = ? AND Removed = 0");
    QVariantList args{patientId};
    // The ticket takes precedence: when both ids are given, the visit is ignored. Since
    // addAttachment keeps no ticket id beside a visit id, an attachment it linked to a visit is
    // found by asking for the visit. Each argument is appended together with its placeholder,
    // which keeps the two in the same order.
    if (apptId) {
        sql += QStringLiteral(" AND ApptId = ?");
        args.append(*apptId);
    } else if (visitId) {
        sql += QStringLiteral(" AND VisitId = ?");
        args.append(*visitId);
    }
    // The rowid settles equal times, the higher one first, so the order does not vary between
    // reads.
    sql += QStringLiteral(" ORDER BY TakenAt DESC, rowid DESC");
    QCoro::Task<QList<DbRow>> reading = storequery::rows(sql, args);
    co_return storequery::records<MedAttachment>(co_await reading);
}

QCoro::Task<QList<MedResult>> MedStore::resultsFor(QString ticketId) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral("SELECT * FROM MedResult WHERE ApptId = ? ORDER BY CreatedAt DESC, rowid DESC"),
        {ticketId});
    co_return storequery::records<MedResult>(co_await reading);
}

// Maps each ticket id to the patient's newest result for it.
QCoro::Task<QMap<QString, MedResult>> MedStore::latestResults(QString patientId) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral("SELECT * FROM MedResult WHERE PatientId = ? ORDER BY CreatedAt DESC, rowid DESC"),
        {patientId});
    const QList<DbRow> found = co_await reading;
    QMap<QString, MedResult> out;
    for (const DbRow& r : found) {
        MedResult result = MedResult::fromRow(r);
        // This depends on the query's newest-first order, because the first row met for a ticket
        // is kept. With T1 at 10:00, T2 at 9:00 and T1 at 8:00, the 8:00 row is dropped.
        if (!out.contains(result.ApptId)) out.insert(result.ApptId, std::move(result));
    }
    co_return out;
}

// Gives the patient's lab sheets newest first, at most one for each ticket, and reads just the
// four columns it needs.
QCoro::Task<QList<LabEntry>> MedStore::labHistory(QString patientId) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral("SELECT Id, ApptId, CreatedAt, Lab FROM MedResult WHERE PatientId = ? ORDER "
                       "BY CreatedAt DESC, rowid DESC"),
        {patientId});
    const QList<DbRow> found = co_await reading;
    QList<LabEntry> out;
    QSet<QString> seen;
    for (const DbRow& r : found) {
        const QString apptId = rowread::textOr(r, QStringLiteral("ApptId"));
        // Only the newest result of a ticket speaks for it, even when it has no lab values.
        if (seen.contains(apptId)) continue;
        // The ticket is marked before its sheet is looked at. If T1 has a plain text result at
        // 10:00 and lab values at 9:00, it gives no entry; marking it later would bring the
        // outdated values back.
        seen.insert(apptId);
        std::optional<LabSheet> sheet = LabSheet::parse(rowread::textOr(r, QStringLiteral("Lab")));
        if (!sheet || sheet->values.isEmpty()) continue;
        // A missing or unreadable time does not drop the entry: it takes the fallback date and
        // keeps its place from the query's order.
        const QDateTime at = rowread::timeOrNull(r, QStringLiteral("CreatedAt")).value_or(recordEpoch());
        out.append(LabEntry{apptId, at, std::move(*sheet)});
    }
    co_return out;
}

// Looks at the stored results themselves, not at the HasResult flag that addResult sets on the
// ticket.
QCoro::Task<QSet<QString>> MedStore::ticketsWithResults(QString patientId) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral("SELECT DISTINCT ApptId FROM MedResult WHERE PatientId = ?"), {patientId});
    const QList<DbRow> found = co_await reading;
    QSet<QString> out;
    for (const DbRow& r : found) out.insert(rowread::textOr(r, QStringLiteral("ApptId")));
    co_return out;
}

// The condition on DeptId also leaves out tickets where it is null, since SQL does not count a
// comparison with null as true. Status is not filtered, so tickets in any state are returned.
QCoro::Task<QList<MedAppt>> MedStore::ticketsForPatient(QString patientId) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral("SELECT * FROM MedAppt WHERE PatientId = ? AND DeptId <> '' ORDER BY StartAt DESC"),
        {patientId});
    co_return storequery::records<MedAppt>(co_await reading);
}

QCoro::Task<QList<UsedItem>> MedStore::deptUsed(QString deptId) {
    QCoro::Task<QList<MedResult>> reading = deptResults(deptId);
    const QList<MedResult> results = co_await reading;
    Tally<UsedItem> tally;
    for (const MedResult& r : results) {
        // Names that differ only in case or outer spaces are tallied under one key. An item listed
        // twice in one result is added twice, unlike a phrase in deptPhrases.
        for (const UsedItem& item : UsedItem::parse(r.Used)) tally.add(item.name.trimmed().toLower(), item);
    }
    co_return tally.top(8);
}

// Collects short lines that recur in the department's recent text results, tallied by phraseKey so
// that case and closing punctuation do not split a phrase.
QCoro::Task<QStringList> MedStore::deptPhrases(QString deptId) {
    QCoro::Task<QList<MedResult>> reading = deptResults(deptId);
    const QList<MedResult> results = co_await reading;
    Tally<QString> tally;
    for (const MedResult& r : results) {
        // With lab values present, the text was rendered from the sheet by addResult, so its lines
        // are not typed phrases.
        if (!r.Lab.isEmpty()) continue;
        // Starts afresh for each result, so a line repeated within one text adds one to the tally,
        // while the same line in two results adds two.
        QSet<QString> counted;
        for (const QString& raw : r.Text.split(u'\n')) {
            const QString line = raw.trimmed();
            // Both limits must hold: nine short words are too many even within 80 characters, and
            // a single word of 81 characters is too long.
            if (line.isEmpty() || line.size() > 80 || wordCount(line) > 8) continue;
            const QString key = phraseKey(line);
            if (key.isEmpty() || counted.contains(key)) continue;
            counted.insert(key);
            // The key does the grouping, but the line itself is handed over with its own case and
            // punctuation.
            tally.add(key, line);
        }
    }
    co_return tally.top(6, 2);
}
