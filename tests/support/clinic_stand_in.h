#pragma once
// The whole clinic server stand-in for tests: the HTTP server with its users, and the keepers of the
// records, bills, claims, reference data and lab test catalogues that answer every path the application
// calls.
#include <QString>
#include <memory>

#include "support/clinic_bills.h"
#include "support/clinic_claims.h"
#include "support/clinic_lab_tests.h"
#include "support/clinic_materials.h"
#include "support/clinic_pics.h"
#include "support/clinic_records.h"
#include "support/clinic_reference.h"
#include "support/clinic_registry.h"
#include "support/clinic_server.h"

namespace testing_support {

class ClinicStandIn {
  public:
    // Started on the loopback port (a free one when 0), with no users yet.
    explicit ClinicStandIn(int port = 0);
    ~ClinicStandIn();
    ClinicStandIn(const ClinicStandIn&) = delete;
    ClinicStandIn& operator=(const ClinicStandIn&) = delete;

    // A user of a clinic (see ClinicServer::addUser); the clinic's records are that user's. A user
    // name belongs to one clinic here: the last one it was added to.
    void addUser(const QString& clinic, const QString& userName, const QString& password,
                 const QString& displayName = {}, bool isAdmin = false);

    ClinicServer& server() { return *server_; }
    ClinicRecords& records() { return *records_; }
    ClinicBills& bills() { return *bills_; }
    ClinicClaims& claims() { return *claims_; }
    ClinicReference& reference() { return *reference_; }
    ClinicLabTests& labTests() { return *labTests_; }
    ClinicRegistry& registry() { return *registry_; }
    ClinicMaterials& materials() { return *materials_; }
    ClinicPics& pics() { return *pics_; }

  private:
    struct Members;
    std::unique_ptr<ClinicServer> server_;
    std::shared_ptr<Members> members_;
    std::unique_ptr<ClinicReference> reference_;
    std::unique_ptr<ClinicRecords> records_;
    std::unique_ptr<ClinicBills> bills_;
    std::unique_ptr<ClinicClaims> claims_;
    std::unique_ptr<ClinicLabTests> labTests_;
    std::unique_ptr<ClinicRegistry> registry_;
    std::unique_ptr<ClinicMaterials> materials_;
    std::unique_ptr<ClinicPics> pics_;
};

}  // namespace testing_support
