#pragma once
// A CUPS scheduler of the test process's own: a cupsd on a loopback port with its configuration, spool,
// log and cache folders in a temporary folder, so that no test adds a queue to the machine's scheduler.
// Every CUPS client of the process (and the administration programs it runs) is pointed at it from the
// start of main; the scheduler itself starts at the first test that needs it.
#include <string>

namespace testing_support {

class PrivateCups {
  public:
    // Picks the port and points CUPS_SERVER at it; call before any CUPS call (test_main does).
    static void pointClients();
    // Starts the scheduler once and waits until it answers; false (with `why()`) when it cannot run.
    static bool ensure();
    static std::string why();
    // The address the clients are pointed at ("127.0.0.1:<port>"), empty before pointClients.
    static std::string server();
    // The folder holding the scheduler's files, empty while it does not run.
    static std::string folder();
    // Stops the scheduler and removes its folder (test_main does at exit). A test process that is
    // killed takes the scheduler with it: the scheduler's keeper ends with the process and removes the
    // folder on its way out.
    static void stop();
};

}  // namespace testing_support
