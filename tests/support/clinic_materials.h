#pragma once
// The clinic server stand-in's keeper of the doctors' own materials: "Med/MaterialSave" and
// "Med/MaterialDelete", and the signed-in doctor's materials added to what "Med/Essentials" answers.
#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/clinic_reference.h"
#include "support/clinic_server.h"

namespace testing_support {

class ClinicMaterials {
  public:
    // Takes over "Med/Essentials" from the reference, whose essentials it answers with the
    // requesting user's saved materials over the reference's own list; the reference must outlive it.
    ClinicMaterials(ClinicServer& server, const ClinicReference& reference);
    ~ClinicMaterials();
    ClinicMaterials(const ClinicMaterials&) = delete;
    ClinicMaterials& operator=(const ClinicMaterials&) = delete;

    // The materials saved by that user (any letter case), in the order first saved.
    QList<nlohmann::ordered_json> of(const QString& userName) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
