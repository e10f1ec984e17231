#pragma once
// The results inbox: department results of the last 30 days, written by someone else, that the user
// has not opened yet. The seen ids are kept per owner in a key-value entry, oldest first, at most
// 3000. UI thread; database failures reach the caller.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_result.h"

struct NUV_APP_EXPORT InboxItem {
    MedResult result;
    std::optional<MedAppt> appt;  // none when its row is not on the device

    // The display names of the sheet's values whose stored flag is "HH" or "LL", in sheet order.
    QStringList critical() const;
};

class NUV_APP_EXPORT ResultsInbox {
  public:
    static constexpr int keptIds = 3000;

    // Off for personal-data access, department staff, a pending registration and the demo.
    static bool applies();
    // Newest first. The first call for an owner marks every current result seen and gives nothing.
    static QCoro::Task<QList<InboxItem>> unseen();
    // Writes only when the set grew.
    static QCoro::Task<> markSeen(QStringList ids);

    // The seen ids in the order they were added; none when the entry is missing or not a list.
    static QCoro::Task<std::optional<QStringList>> _seen();
    // The last `keptIds` of the ids.
    static QCoro::Task<> _save(QStringList ids);
    static QString _key();
};
