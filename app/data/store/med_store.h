#pragma once
// The clinical records store: the one facade through which screens and the sync service read and
// change patients, visits, appointments and tickets, results and attachments. Every local write puts
// the row, its dirty mark and its outbox entry in one transaction; server pages merge without
// overwriting dirty rows; acknowledgements clear the dirty mark and rebase later entries.
// Everything is called on the UI thread; the database work runs on the connection's worker.
//
// The implementation is split by concern: med_store.cpp (shared bits), med_store_merge.cpp,
// med_store_ack.cpp, med_store_save.cpp, med_store_search.cpp, med_store_appts.cpp,
// med_store_pricing.cpp, med_store_bills.cpp, med_store_dues.cpp, med_store_results.cpp,
// med_store_consents.cpp; their shared
// workings are in med_store_internal.h.
//
// Records passed by reference to a save are changed in place: the caller keeps them alive until
// the returned task completes.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app_export.h"
#include "core/text/js.h"
#include "data/db/clinic_db.h"
#include "data/local/pending_op.h"
#include "data/records/ins_split.h"
#include "data/records/insurance.h"
#include "data/records/lab_sheet.h"
#include "data/records/med_appt.h"
#include "data/records/med_attachment.h"
#include "data/records/med_charge.h"
#include "data/records/med_debtor.h"
#include "data/records/med_patient.h"
#include "data/records/med_result.h"
#include "data/records/med_visit.h"
#include "data/records/used_item.h"
#include "data/store/book_entry.h"
#include "data/store/quick_book_start.h"
#include "data/store/set_aside.h"

class NUV_APP_EXPORT MedStore {
  public:
    // ---- Shared (med_store.cpp)

    // A new record id: a random version-4 UUID, lower case with hyphens, no braces.
    static QString newId();
    // Insurance applies while the essentials have it on and the server build is 15 or more (or in the demo).
    static bool insuranceOn();

    // ---- Applying server changes (med_store_merge.cpp)

    static OJson pascal(const OJson& object);
    // Not dirty; the caller sets Scope.
    static MedPatient patientFromServer(const OJson& object);
    static QCoro::Task<> applyServer(QString slug, QList<OJson> rows);
    static QCoro::Task<> applyServerVisits(QString slug, QList<OJson> rows);
    static QCoro::Task<> applyServerAttachments(QString slug, QList<OJson> rows);
    static QCoro::Task<> applyServerAppts(QString slug, QList<OJson> rows);
    static QCoro::Task<> applyServerResults(QString slug, QList<OJson> rows);
    // Deletes the clinic's clean copy (keeping unsent money and what it refers to) and zeroes the stamps.
    static QCoro::Task<> resetForFullPull(QString slug);

    // ---- Server rows set aside as unreadable (med_store_set_aside.cpp)

    // Keeps rows of the family that the change feed sent in a form no merge can read (no object,
    // or a family that is no list).
    static QCoro::Task<> setAside(QString slug, QString family, QList<SetAsideRow> rows);
    // How many rows of the clinic are set aside now; 0 when there is no open database.
    static QCoro::Task<long long> setAsideCount(QString slug);

    // ---- Acknowledgements of pushed operations (med_store_ack.cpp)

    // What the server's acceptance of one pushed entry changes here, made by the `*Accepted` calls
    // and recorded by `recordAccepted`, alone or together with the acceptances that follow it. With
    // `sentEntry`, that outbox entry (the one the server accepted) is deleted in the same transaction,
    // so the row and the outbox change together or not at all.
    struct Acceptance {
        // Runs on the database's worker inside the transaction; says whether it changed anything.
        std::function<bool(SqliteConn&)> work;
        // Runs on this thread after COMMIT when `work` changed something: notes the change in this
        // process's own-change maps, before anything waiting for the database runs.
        std::function<void()> record;
        std::optional<qint64> sentEntry;
    };
    static Acceptance patientAccepted(PendingOp op, long long fileNo, long long registryState,
                                      long long stamp, std::optional<qint64> sentEntry = std::nullopt);
    static Acceptance visitAccepted(PendingOp op, long long version, long long stamp,
                                    std::optional<QString> verifyCode,
                                    std::optional<qint64> sentEntry = std::nullopt);
    // A queue number of 0 keeps the stored one.
    static Acceptance apptAccepted(PendingOp op, long long queueNo, long long stamp,
                                   std::optional<qint64> sentEntry = std::nullopt);
    // These two take the acknowledged entry (not only the record id) so that a later entry of the
    // same record keeps the row dirty, as for the other kinds.
    static Acceptance attachmentAccepted(PendingOp op, long long stamp,
                                         std::optional<qint64> sentEntry = std::nullopt);
    static Acceptance resultAccepted(PendingOp op, long long stamp,
                                     std::optional<qint64> sentEntry = std::nullopt);
    static Acceptance paidAccepted(QString id, double amount, double paid,
                                   std::optional<qint64> sentEntry = std::nullopt);
    // An absent approval number (none) keeps the stored one.
    static Acceptance billedAccepted(QString id, long long iid, double total, double paid, double ins,
                                     double gross, double moved, QString compId,
                                     std::optional<QString> approvalNo, long long claim,
                                     std::optional<qint64> sentEntry = std::nullopt);

    // Records the acceptances in order, in one transaction run as one job of the worker of `db`. When
    // that fails nothing of it stays, and each is then recorded alone, so an acceptance that cannot be
    // recorded holds back none of the others. Gives each one's failure, none for those recorded.
    static QCoro::Task<QList<std::exception_ptr>> recordAccepted(std::shared_ptr<ClinicDb> db,
                                                                 QList<Acceptance> accepted);

    // Each records one acceptance on its own, in the open database; a failure is thrown.
    static QCoro::Task<> markSynced(PendingOp op, long long fileNo, long long registryState, long long stamp,
                                    std::optional<qint64> sentEntry = std::nullopt);
    static QCoro::Task<> markVisitSynced(PendingOp op, long long version, long long stamp,
                                         std::optional<QString> verifyCode,
                                         std::optional<qint64> sentEntry = std::nullopt);
    static QCoro::Task<> markApptSynced(PendingOp op, long long queueNo, long long stamp,
                                        std::optional<qint64> sentEntry = std::nullopt);
    static QCoro::Task<> markAttachmentSynced(PendingOp op, long long stamp,
                                              std::optional<qint64> sentEntry = std::nullopt);
    static QCoro::Task<> markResultSynced(PendingOp op, long long stamp,
                                          std::optional<qint64> sentEntry = std::nullopt);
    static QCoro::Task<> markPaid(QString id, double amount, double paid,
                                  std::optional<qint64> sentEntry = std::nullopt);
    static QCoro::Task<> markBilled(QString id, long long iid, double total, double paid, double ins,
                                    double gross, double moved, QString compId,
                                    std::optional<QString> approvalNo, long long claim,
                                    std::optional<qint64> sentEntry = std::nullopt);

    // Removes one outbox entry for good, with its change: in one transaction the entry goes and, when
    // no other entry of the same record waits, the record's row is no longer marked dirty, so the
    // server's copy may replace it again. Money entries leave the dirty mark alone: a dropped payment
    // lowers its visit's or ticket's PendingPaid by its amount (never below 0), so the due counts it
    // no more, and a dropped bill request, when no other one of the record waits, clears its
    // BillQueued, so the record no longer waits for a bill. An entry the server acknowledged
    // meanwhile is already gone and changes nothing.
    static QCoro::Task<> dropPending(PendingOp op);

    // ---- Patient and visit writes (med_store_save.cpp)

    static QCoro::Task<> save(MedPatient& patient);
    static QCoro::Task<> saveVisit(MedVisit& visit);
    static QCoro::Task<std::optional<MedPatient>> findByIdent(QString scope, QString country, int idType,
                                                              QString number, QString exceptId);

    // ---- Patient search and lookup (med_store_search.cpp)

    static QCoro::Task<QList<MedPatient>> search(QString scope, QString text, int max = 200);
    static QCoro::Task<std::optional<MedPatient>> get(QString id);
    // Loads the search index of the scope; errors are ignored.
    static QCoro::Task<> warmSearch(QString scope);
    // Answers from the loaded index, or none when it cannot answer without the database.
    static std::optional<QList<MedPatient>> searchNow(const QString& scope, const QString& text,
                                                      int max = 200);
    // The key of the loaded search index, empty before the first load: an instant answer and a full
    // search under the same key read the same index.
    static QString searchKey();
    // How many patients of the scope were created at `since` or later.
    static QCoro::Task<int> patientsCreatedSince(QString scope, QDateTime since);

    // ---- Appointments and tickets (med_store_appts.cpp)

    static QCoro::Task<> saveAppt(MedAppt& appt);
    static QCoro::Task<std::optional<MedAppt>> getAppt(QString id);
    static QCoro::Task<std::optional<MedVisit>> getVisit(QString id);
    static QCoro::Task<QList<MedAppt>> apptsBetween(QString scope, QDate from, QDate to,
                                                    std::optional<QString> deptId = {},
                                                    std::optional<QString> doctor = {});
    static QCoro::Task<QMap<QString, int>> apptCounts(QString scope, QDate from, QDate to);
    using DayList = std::shared_ptr<const QList<MedAppt>>;
    static QCoro::Task<DayList> apptsForDay(QString scope, QDate day);
    // The cached list of that day when at hand (possibly older than the latest change), else null.
    static DayList apptsForDayNow(const QString& scope, QDate day);

    // ---- Booking reads (med_store_booking.cpp)

    // The patient's visits of the clinic that are not cancelled; 0 for an empty patient id.
    static QCoro::Task<int> liveVisitCount(QString scope, QString patientId);

    // ---- Quick front-desk reads (med_store_quick.cpp)

    // The lower-case doctor of the patient's newest visit that is not cancelled or newest
    // appointment that is not cancelled, whichever is later (the visit on equal times); "" when
    // neither has a doctor.
    static QCoro::Task<QString> usualDoctor(QString patientId);
    // Up to `max` patients of the clinic seen most recently: from its 60 newest appointments that
    // started by `now` (any status) and its 60 newest visits that are not cancelled, newest first,
    // each patient once.
    static QCoro::Task<QList<MedPatient>> recentPatients(QString scope, QDateTime now, int max = 12);
    // Everything the quick booking page opens with, read in one job of the database: the usual
    // doctor and the live visits of the patient (as usualDoctor and liveVisitCount) and the count of
    // its appointments of the clinic that are done ("" and 0 for an empty patient id); the given
    // hours, else the clinic's estimate (WorkHours::forClinic, kept as it keeps it); and the clinic's
    // appointments that are not cancelled, in stored order (rows whose start text is too short to
    // hold a time left out), from the start of the slot that holds the minute of `now` (the opening
    // time before it, midnight when the hours have no slot length) to midnight `days` days after
    // `now`'s day.
    static QCoro::Task<QuickBookStart> quickBookStart(QString scope, QString patientId,
                                                      std::optional<WorkHours> given, QString country,
                                                      QDateTime now, int days);

    // ---- Bill pricing and repricing (med_store_pricing.cpp)

    static QCoro::Task<> repriceAll();
    // Reprices every open bill when the settings that decide estimates changed; never fails.
    static QCoro::Task<> repriceIfSettingsChanged();
    // The policy an open bill of that date goes to, as its next re-estimate decides: the one chosen
    // by hand while it can still pay, none for cash chosen by hand, otherwise the patient's default
    // policy on that date; none while insurance is off. What a screen shows as the payer of a bill
    // not yet requested, so that it names the payer the bill is then sent with.
    static std::optional<InsCover> payerOf(const InsBill& bill, const MedPatient* patient,
                                           const QDateTime& on);
    static SplitOut splitOf(const QList<MedCharge>& charges, const std::optional<InsCover>& cover);
    // -1 when the essentials have no bill rule.
    static double payEstOf(const QList<MedCharge>& charges, const std::optional<InsCover>& cover);

    // ---- Bills and payments (med_store_bills.cpp)

    static QCoro::Task<> queueBill(MedVisit& visit, QString approval = {});
    static QCoro::Task<> queueApptBill(MedAppt& ticket, QString approval = {});
    static QCoro::Task<> queuePay(MedVisit& visit, double amount);
    static QCoro::Task<> queueApptPay(MedAppt& ticket, double amount);
    static QCoro::Task<> setPayer(MedVisit& visit, QString coverId, std::optional<MedPatient> patient);
    static QCoro::Task<> setPayer(MedAppt& ticket, QString coverId, std::optional<MedPatient> patient);
    // The payer chosen by hand set on the bill in memory only, estimated on `charges`: for a bill with
    // no stored row yet (setPayer changes only a stored row), whose first save then writes it.
    static void holdPayer(InsBill& bill, const QString& coverId, const QList<MedCharge>& charges,
                          const MedPatient* patient);
    static QCoro::Task<> setBillApproval(MedVisit& visit, QString approval);
    static QCoro::Task<> setBillApproval(MedAppt& ticket, QString approval);
    static QCoro::Task<QHash<QString, double>> owedByPatient(QString slug);
    // The payments of the scope's outbox queued on that day, not yet on the server: (sum, count).
    static QCoro::Task<std::pair<double, int>> paysWaiting(QString scope, QDate day);

    // ---- Dues, debtors, follow-ups and usage reads (med_store_dues.cpp)

    // (total due, number of debtors).
    static QCoro::Task<std::pair<double, int>> clinicDue(QString scope);
    static QCoro::Task<QList<MedDebtor>> debtors(QString scope);
    static QCoro::Task<QList<FollowUp>> followUpsDue(QString scope);
    static QCoro::Task<QHash<long long, long long>> serviceUse(QString scope, QDate since);
    static QCoro::Task<std::optional<MedRx>> lastRx(QString patientId, QString exceptVisitId);
    static QCoro::Task<QList<MedRxLine>> recentDrugs(QString scope);
    static QCoro::Task<QList<MedVisit>> visitsForPatient(QString patientId, int max = 200);

    // ---- Results and attachments (med_store_results.cpp)

    // Throws std::invalid_argument("empty result") for a sheet with neither values nor note.
    static QCoro::Task<MedResult> addResult(MedAppt ticket, QString text, std::optional<LabSheet> sheet,
                                            QList<UsedItem> used);
    // The ticket id is kept only when no visit id is given; `formId` names the consent form a signed
    // consent was made from.
    static QCoro::Task<MedAttachment> addAttachment(QString patientId, std::optional<QString> visitId,
                                                    QString kind, QString caption, QString fileName,
                                                    QString mime, QByteArray bytes,
                                                    std::optional<QString> apptId = {},
                                                    std::optional<QString> formId = {});
    static QCoro::Task<> markAttachmentRemoved(QString id);
    static QCoro::Task<QList<MedAttachment>> attachments(QString patientId,
                                                         std::optional<QString> apptId = {},
                                                         std::optional<QString> visitId = {});
    static QCoro::Task<QList<MedResult>> resultsFor(QString ticketId);
    static QCoro::Task<QMap<QString, MedResult>> latestResults(QString patientId);
    static QCoro::Task<QList<LabEntry>> labHistory(QString patientId);
    static QCoro::Task<QSet<QString>> ticketsWithResults(QString patientId);
    static QCoro::Task<QList<MedAppt>> ticketsForPatient(QString patientId);
    static QCoro::Task<QList<UsedItem>> deptUsed(QString deptId);
    static QCoro::Task<QStringList> deptPhrases(QString deptId);

    // ---- Signed consents (med_store_consents.cpp)

    // Template title → number of live consent attachments of the clinic signed under it that name no
    // form (paper consents, and those of devices that kept no form id).
    static QCoro::Task<QHash<QString, int>> consentUses(QString slug);
    // Form id → number of live consent attachments of the clinic made from that form, whatever the
    // language their caption is in.
    static QCoro::Task<QHash<QString, int>> consentFormUses(QString slug);
};
