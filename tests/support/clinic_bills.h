#pragma once
// The clinic server stand-in's bills and payments of visits and tickets: bills with invoice numbers
// and the insurer's part, payments idempotent by their payment id, the bill document and the cash box.
// The bill columns of the visit and ticket rows follow, so the change feed carries them.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/clinic_records.h"
#include "support/clinic_reference.h"
#include "support/clinic_server.h"

namespace testing_support {

class ClinicBills {
  public:
    using OJson = nlohmann::ordered_json;

    struct Bill {
        QString visitId;  // the visit's or the ticket's id
        Family family = Family::Visits;
        QString patientId;
        QString day;  // yyyy-MM-dd of the visit or ticket
        long long iid = 0;
        double gross = 0;
        double ins = 0;    // the insurer's part
        double moved = 0;  // rejected by the insurer and moved to the patient
        QString compId;
        QString memberNo;
        QString approvalNo;
        long long claim = 0;   // the number of the claim batch holding it; 0 for none
        double total() const;  // the patient's part
    };

    // Answers "Med/VisitBill", "Med/VisitPay", "Med/BillDoc", "Med/CashDays", "Med/Cashbox" and
    // "Med/InsBillEdit"; the records and the companies must outlive it.
    ClinicBills(ClinicServer& server, ClinicRecords& records, const ClinicReference& reference,
                std::function<QString(const QString& userName)> clinicOf);
    ~ClinicBills();
    ClinicBills(const ClinicBills&) = delete;
    ClinicBills& operator=(const ClinicBills&) = delete;

    QList<Bill> bills(const QString& clinic) const;
    std::optional<Bill> bill(const QString& clinic, const QString& visitId) const;
    // Every payment: "payId", "visitId", "amount", "note", "at", "by".
    QList<OJson> payments(const QString& clinic) const;
    // Puts a bill in a claim batch (0: in none) and sets what the insurer rejected to the patient;
    // false when there is no such bill.
    bool setClaim(const QString& clinic, const QString& visitId, long long claim);
    bool setMoved(const QString& clinic, const QString& visitId, double moved);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
