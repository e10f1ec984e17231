#pragma once
// The automatic sync: a 2-second tick for the life of the process that starts a quiet sync cycle
// when the clinic's interval has passed since the later of the last automatic run and the last
// pull. The interval comes from the server and is remembered per clinic on the device.
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

#include "app_export.h"

class NUV_APP_EXPORT AutoSync {
  public:
    static constexpr std::chrono::seconds period{2};
    static constexpr int defaultSeconds = 30;
    // The shortest interval while offline or after a network failure of a quiet cycle.
    static constexpr int offlineSeconds = 60;

    // Called once by the application root: takes the preferences store, enables ticking and
    // creates the timer when there is none yet.
    static QCoro::Task<> start();
    // The application is shown again: ticking resumes and the next permitted tick runs a cycle
    // whatever the interval; a tick runs at once.
    static void returned();
    // False while the application is hidden: ticks do nothing.
    static bool enabled();
    static void setEnabled(bool on);
    // The interval of a clinic: remembered, else the stored preference, else 30.
    static int secondsFor(const QString& tenant);
    // The server's interval for a clinic; none or negative is ignored, 0 turns the cycles off.
    static void remember(const QString& tenant, std::optional<long long> seconds);
    // One tick; returns at once when the previous one is still running.
    static QCoro::Task<> tick();
    // "med.autoSync." + tenant.
    static QString key(const QString& tenant);
    // Forgets the in-memory intervals, flags and clock (tests); the preferences store stays held.
    static void clearMemory();
};
