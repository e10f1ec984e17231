#pragma once
// The screens the main page can open, by key. The page lists a menu entry, a tile's tap, a square or
// a button only when the screen behind it is provided here, so a screen that is not built yet is
// simply not offered; the application provides each screen once at start-up.
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "session/onboard_state.h"

namespace main_screens {

// Keys of the screens; the arguments a factory receives are named beside each.
inline const QString appts = QStringLiteral("appts");          // "start": "book" | "walkIn" | absent
inline const QString deskQueue = QStringLiteral("deskQueue");  // the appointment book, embedded
inline const QString results = QStringLiteral("results");
inline const QString followUps = QStringLiteral("followUps");
inline const QString cash = QStringLiteral("cash");
inline const QString due = QStringLiteral("due");
inline const QString services = QStringLiteral("services");
inline const QString labs = QStringLiteral("labs");
inline const QString stats = QStringLiteral("stats");
inline const QString claims = QStringLiteral("claims");
inline const QString newPatient = QStringLiteral("newPatient");
inline const QString patientDash = QStringLiteral("patientDash");  // "id"
inline const QString patientEdit = QStringLiteral("patientEdit");  // "id", "focus": a fold card's key
inline const QString ticket = QStringLiteral("ticket");            // "id"
inline const QString theme = QStringLiteral("theme");
inline const QString mode = QStringLiteral("mode");
inline const QString accounts = QStringLiteral("accounts");  // "showAll": bool
inline const QString signIn = QStringLiteral("signIn");
inline const QString welcome = QStringLiteral("welcome");
inline const QString registration = QStringLiteral("registration");  // "kind", "record" (OnboardState)
inline const QString doctorApply = QStringLiteral("doctorApply");
inline const QString settings = QStringLiteral("settings");
inline const QString materials = QStringLiteral("materials");
inline const QString users = QStringLiteral("users");
inline const QString devices = QStringLiteral("devices");
inline const QString depts = QStringLiteral("depts");
inline const QString insCompanies = QStringLiteral("insCompanies");
inline const QString pending = QStringLiteral("pending");
inline const QString syncLog = QStringLiteral("syncLog");
inline const QString netLog = QStringLiteral("netLog");
inline const QString clinicToday = QStringLiteral("clinicToday");  // "day" (ClinicDay)

using Factory = std::function<QWidget*(const QVariantMap& args)>;

// Replaces the factory of the key; an empty factory withdraws the screen.
NUV_APP_EXPORT void provide(const QString& key, Factory factory);
NUV_APP_EXPORT bool has(const QString& key);
// A new screen, or null when the key is not provided.
NUV_APP_EXPORT QWidget* make(const QString& key, const QVariantMap& args = {});
// Actions that are not screens but belong to other parts of the application, by key: "lockNow"
// (locks at once), "changePin" (clears the PIN and asks a new one), "dataRepair" (the repair
// dialog), "myPicture" (the picture editor of the signed-in user; true when it saved), "share"
// (the text to the clipboard, told in an alert; args "text", "title"), "demoRole", "demoExit", "quickFlow"
// (args "flow": "walkIn" | "book" | "refer" | "pay", "patientId"), "startVisit" (args "apptId", "patientId",
// "visitId", "callIn"), "apptActions" (args "id"; true when the entry changed), "tellResult" (args
// "id"; true when the message was sent).
using Action = std::function<QCoro::Task<bool>(QWidget* context, QVariantMap args)>;
NUV_APP_EXPORT void provideAction(const QString& key, Action action);
NUV_APP_EXPORT bool hasAction(const QString& key);
// Completes with the action's answer; false when the key is not provided.
NUV_APP_EXPORT QCoro::Task<bool> run(const QString& key, QWidget* context, QVariantMap args = {});

// Provides the screens and actions that exist in the application (main_screens_builtin.cpp).
NUV_APP_EXPORT void provideBuiltIns();
// Once per process, unless `clear` ran first: the page calls it when it is made.
NUV_APP_EXPORT void ensureBuiltIns();

// Withdraws every screen and action, and keeps the built-ins from coming back by themselves (tests).
NUV_APP_EXPORT void clear();

}  // namespace main_screens
