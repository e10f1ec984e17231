#pragma once
// The clinic server stand-in's insurance claim batches: one batch per "Med/ClaimCreate" from the
// company's unclaimed bills of the period, its status moves, the company's payments (idempotent by
// their payment id) and rejections, and the overview and statements the claims screens read.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/clinic_bills.h"
#include "support/clinic_server.h"

namespace testing_support {

class ClinicClaims {
  public:
    using OJson = nlohmann::ordered_json;

    // Answers "Med/Claims", "Med/ClaimsCompany", "Med/Claim", "Med/ClaimCreate", "Med/ClaimAct",
    // "Med/ClaimPay", "Med/ClaimPayRemove" and "Med/ClaimReject"; the bills must outlive it.
    ClinicClaims(ClinicServer& server, ClinicBills& bills, const ClinicReference& reference,
                 std::function<QString(const QString& userName)> clinicOf);
    ~ClinicClaims();
    ClinicClaims(const ClinicClaims&) = delete;
    ClinicClaims& operator=(const ClinicClaims&) = delete;

    // The batches of a clinic as "Med/Claim" gives each one's "claim" object, oldest first.
    QList<OJson> batches(const QString& clinic) const;
    // The company payments of a batch as "Med/Claim" gives its "pays".
    QList<OJson> payments(const QString& clinic, const QString& batchId) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
