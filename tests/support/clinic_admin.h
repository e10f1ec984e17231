#pragma once
// The clinic server stand-in's administration side: the clinic's user accounts with their rights,
// the departments and their queue setting, the doctor's approval application and the working
// hours, each kept so that a later "Med/Users" or "Med/Essentials" answers what was changed.
// Made by a test over a running stand-in; its handlers take the place of the plain replies.
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/clinic_reference.h"
#include "support/clinic_server.h"

namespace testing_support {

class ClinicAdmin {
  public:
    using OJson = nlohmann::ordered_json;

    ClinicAdmin(ClinicServer& server, ClinicReference& reference);
    ~ClinicAdmin();
    ClinicAdmin(const ClinicAdmin&) = delete;
    ClinicAdmin& operator=(const ClinicAdmin&) = delete;

    // The main doctor "sami" (uid 1), the secretary "rana" (2, custom rights 5), the lab technician
    // "hadi" (3, role staff in "lab"), the stopped secretary "nour" (4) and the deleted "old" (5).
    static OJson sampleUsers();
    void setUsers(OJson users);
    OJson users() const;
    // The user of that uid; null when none.
    OJson user(long long uid) const;
    // "Med/HoursSave" answers without "hours" (an older server).
    void setHoursEcho(bool on);
    // The message of the next successful user change's reply (empty: none).
    void setNoteOnOk(const QString& message);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testing_support
