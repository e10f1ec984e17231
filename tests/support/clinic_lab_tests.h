#pragma once
// The clinic server stand-in's lab test catalogue: each clinic keeps its own, starting from a small
// working catalogue; "Med/LabTestSave" adds or replaces one test by its id, "Med/LabTestDelete"
// removes one, each change gives the catalogue a new stamp, and every reply carries the whole
// catalogue as "Med/LabTests" does ("stamp", "tests" in the cached form).
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/clinic_server.h"

namespace testing_support {

class ClinicLabTests {
  public:
    using OJson = nlohmann::ordered_json;

    explicit ClinicLabTests(ClinicServer& server);
    ~ClinicLabTests();
    ClinicLabTests(const ClinicLabTests&) = delete;
    ClinicLabTests& operator=(const ClinicLabTests&) = delete;

    // The catalogue every clinic starts with, stamped "lab-1" as the sample essentials say.
    static OJson sampleTests();
    // The clinic's tests (cached form, server order) and stamp as they now are.
    OJson tests(const QString& clinic) const;
    QString stamp(const QString& clinic) const;
    // Replaces the clinic's catalogue, with a new stamp.
    void setTests(const QString& clinic, OJson tests);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testing_support
