#pragma once
// The clinical records of the clinic server stand-in: patients, visits, appointments and tickets,
// attachments and results of each clinic, every change stamped with one rising server stamp; the
// outbox save paths, idempotent by record id, which refuse a patient or visit edit made from an older
// copy than the stored one, and the paged change feed with its data epoch, whose cursors never lie
// beyond the stamps it holds.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/clinic_server.h"

namespace testing_support {

// The record families, in the order the change feed lists them.
enum class Family { Patients, Visits, Attachments, Appts, Results };

class ClinicRecords {
  public:
    using OJson = nlohmann::ordered_json;

    // Answers "Med/PatientSave", "Med/VisitSave", "Med/ApptSave", "Med/ResultSave", "Med/AttachSave",
    // "Med/AttachGet", "Med/AttachRemove" and "Med/Changes" on the server. A patient save whose
    // "BaseStamp" is not the stored row's stamp, or a visit save whose "BaseVersion" is not the stored
    // version, is refused with a message that names the patient, in the language of the request's
    // "tw-lang" cookie, and changes nothing.
    // `clinicOf` tells whose records a request reads and writes.
    ClinicRecords(ClinicServer& server, std::function<QString(const QString& userName)> clinicOf);
    ~ClinicRecords();
    ClinicRecords(const ClinicRecords&) = delete;
    ClinicRecords& operator=(const ClinicRecords&) = delete;

    // At most this many rows of each family per page of the feed (default 200).
    void setPageSize(int rows);
    // The data epoch (default "E1"). A device that sends another, non-empty epoch is told to reset and
    // gets the rows from the beginning.
    void setEpoch(const QString& epoch);
    // The clinic's automatic sync interval the feed reports (default 30).
    void setSyncSeconds(int seconds);

    // Clinics are named by their code in any letter case.
    // A change made on the server by someone else: the row (with its "Id") stored with the next stamp,
    // replacing a stored row of that id. Returns the stamp.
    long long put(const QString& clinic, Family family, OJson row);
    // Changes a stored row in place and gives it the next stamp; false when there is no such row.
    bool update(const QString& clinic, Family family, const QString& id,
                const std::function<void(OJson&)>& change);
    // The stored rows of a family in stamp order, as the feed gives them.
    QList<OJson> rows(const QString& clinic, Family family) const;
    std::optional<OJson> row(const QString& clinic, Family family, const QString& id) const;
    // The last stamp given out; 0 before any change.
    long long stamp() const;
    // Everything kept, as one JSON value that restore() takes back (a program keeping its records
    // across a restart); restore() replaces what is kept and throws std::runtime_error on a value
    // it cannot read.
    OJson saved() const;
    void restore(const OJson& kept);
    // The bytes of a saved attachment; empty when none.
    QByteArray attachmentData(const QString& clinic, const QString& id) const;
    // Replaces the bytes "Med/AttachGet" serves for the attachment (a damaged or foreign file).
    void setAttachmentData(const QString& clinic, const QString& id, const QByteArray& bytes);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
