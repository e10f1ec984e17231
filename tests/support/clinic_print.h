#pragma once
// The print paths of the clinic server stand-in: the print designs of the clinic and the bill
// document of a visit, each answered from what the test set.
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/clinic_server.h"

namespace testing_support {

class ClinicPrint {
  public:
    // Answers "Med/PrintDesigns" and "Med/BillDoc" on the server from now on (replacing earlier handlers).
    explicit ClinicPrint(ClinicServer& server);

    // The whole reply of "Med/PrintDesigns" (default: {"ok": true, "kinds": {}}).
    void setDesigns(const nlohmann::ordered_json& reply);
    // The reply of "Med/BillDoc" for a visit id; an unknown visit is refused with "no bill".
    void setBillDoc(const QString& visitId, const nlohmann::ordered_json& reply);

    // A designs reply with one kind holding the given designs and labels.
    static nlohmann::ordered_json designsReply(
        const QString& kind, const nlohmann::ordered_json& designs,
        const nlohmann::ordered_json& scalars = nlohmann::ordered_json::object());

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testing_support
