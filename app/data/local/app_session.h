#pragma once
// Who is signed in on this device right now and in which mode. Read and written on the UI thread.
#include <QString>
#include <QtGlobal>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/med_essentials.h"

// A read-only view of the "user" object of the login snapshot.
class NUV_APP_EXPORT UserInfo {
  public:
    explicit UserInfo(Js user = Js()) : j_(std::move(user)) {}
    QString name() const { return j_.s(QStringLiteral("name")); }
    QString userName() const { return j_.s(QStringLiteral("userName")); }
    bool isAdmin() const { return j_.b(QStringLiteral("isAdmin")); }
    int workMode() const { return j_.i<int>(QStringLiteral("workMode")); }

  private:
    Js j_;
};

class NUV_APP_EXPORT AppSession {
  public:
    static const std::optional<Js>& snapshot();
    static void setSnapshot(std::optional<Js> snapshot);
    // Grows each time the session is cleared: work that outlives its session, the same user signed in
    // again included, can tell that it has.
    static quint64 sessionNo();
    // Clinic slug, ":" and the user key, lower case. Kept by `clear`, so it names the last owner.
    static QString scope();
    static void setScope(const QString& scope);
    static bool offline();
    static void setOffline(bool on);
    static bool verifying();
    static void setVerifying(bool on);
    static bool pendingReg();
    static void setPendingReg(bool on);
    static bool demo();
    static void setDemo(bool on);
    static const MedEssentials& med();
    static void setMed(MedEssentials med);

    static UserInfo user();
    static QString userName();
    static QString userDisplay();
    static bool isAdmin();
    static bool hasSession();
    static bool onlineOnly();
    // The text before the first ":" of the scope.
    static QString clinicScope();
    // Why server-only features cannot run in this session, or none when they can.
    static std::optional<QString> localOnlyReason();

    // Drops the snapshot, the four flags and the essentials; the scope stays.
    static void clear();
};
