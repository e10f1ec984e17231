#pragma once
// The clinic server stand-in's statistics and equipment: "Med/Stats" answers a reply the test sets,
// optionally after a delay per period start, and the device saves and retirements change the devices
// of the essentials, so the next "Med/Essentials" lists what was changed.
#include <QString>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/clinic_reference.h"
#include "support/clinic_server.h"

namespace testing_support {

class ClinicStats {
  public:
    using OJson = nlohmann::ordered_json;

    ClinicStats(ClinicServer& server, ClinicReference& reference);
    ~ClinicStats();
    ClinicStats(const ClinicStats&) = delete;
    ClinicStats& operator=(const ClinicStats&) = delete;

    // What "Med/Stats" answers from now on (sent as it is); by default an "ok" reply with "html",
    // "csv" and a small "data" object. A reply may carry "{from}", which is replaced by the "from" sent.
    void setReply(OJson reply);
    // Answers a request whose "from" is `from` (YYYY-MM-DD) only after `delay`.
    void setDelayFor(const QString& from, std::chrono::milliseconds delay);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testing_support
