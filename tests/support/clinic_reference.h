#pragma once
// The clinic server stand-in's reference data and settings: the essentials of a working clinic, the
// insurance companies and price list it holds, and plain replies for the settings, users, registry,
// statistics and accounts paths that the tests do not follow further.
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/clinic_server.h"

namespace testing_support {

class ClinicReference {
  public:
    using OJson = nlohmann::ordered_json;

    explicit ClinicReference(ClinicServer& server);
    ~ClinicReference();
    ClinicReference(const ClinicReference&) = delete;
    ClinicReference& operator=(const ClinicReference&) = delete;

    // A clinic at work: an approved doctor with all rights, a clinical and a lab department, two
    // services, a material, an insurance company with a rule, working hours and a letterhead.
    static OJson sampleEssentials();
    // What "Med/Essentials" answers from now on (its "ok" included).
    void setEssentials(OJson essentials);
    OJson essentials() const;
    // What the user (any letter case) is told apart from the clinic's essentials: these members
    // take the place of the clinic's in that user's "Med/Essentials" ("doctor", "admin", "rights").
    void setProfile(const QString& userName, OJson members);
    // The essentials that user is answered.
    OJson essentialsFor(const QString& userName) const;
    // The insurance company of that id (any letter case) among the essentials'; null when none.
    OJson company(const QString& id) const;
    // The same, only when the clinic may see it: the sample's companies are every clinic's, a company
    // saved through "Med/InsCompanySave" only its own clinic's.
    OJson company(const QString& id, const QString& clinic) const;

    // From now on the user (any letter case) lacks the claims right: the claims paths and the
    // companies' list and save refuse every request of theirs with noClaimsRight().
    void withholdClaims(const QString& userName);
    bool mayClaim(const QString& userName) const;
    static QString noClaimsRight();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
