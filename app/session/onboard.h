#pragma once
// A registration under review: the record in the protected secrets, the local pending session built
// from it, and the status check that signs the account in once the service approves.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/env/notifier.h"
#include "data/records/med_essentials.h"
#include "session/onboard_state.h"

class NUV_APP_EXPORT Onboard {
  public:
    Onboard() = delete;

    // None when missing, empty or unreadable.
    static QCoro::Task<std::optional<OnboardState>> get();
    static QCoro::Task<> save(OnboardState record);
    static QCoro::Task<> clear();
    // The status check; never fails. None when another check is under way or there is no record.
    static QCoro::Task<std::optional<QString>> check();
    static QCoro::Task<> startPendingSession(OnboardState record);
    static QString formatCode(const QString& text);
    // Installs `check` as the sync service's check of a pending registration.
    static void installHooks();
    static MedEssentials _essentials(const OnboardState& record);

    // Raised when the record's state or note changes during a pending session, and after approval.
    static Notifier* changed();
    static long long changeCount();
    static bool approvedNow();
    static void setApprovedNow(bool on);
    static bool checking();
};
