#pragma once
// The few pieces every quick flow shares: the booking targets of the signed-in clinic (its doctors,
// or the user himself when it lists none and he is a doctor, then its service departments), the
// sheet to choose one with the patient's usual doctor first, the usual doctor himself, the floating
// confirmation with its optional Undo, and the joins of the quick cards' lines. UI thread.
// The sheet is in quick_targets_sheet.cpp, the confirmation in quick_targets_done.cpp.
#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_essentials.h"
#include "ui/quick/quick_target.h"

namespace quick_ui {

// Doctors in the essentials' order (a doctor's department is his only clinical one), then the
// service departments in theirs.
NUV_APP_EXPORT QList<QuickTarget> quickTargets(const MedEssentials& med, const QString& userName);
// The same for the signed-in session.
NUV_APP_EXPORT QList<QuickTarget> quickTargets();

// The targets with the usual one (a doctor whose lower-case user name is `usual`) moved to the
// front, the others in their order; an empty `usual` changes nothing.
NUV_APP_EXPORT QList<QuickTarget> _usualFirst(QList<QuickTarget> targets, const QString& usual);
// The sheet "targetSheet" of one card per target ("target-" and its position after the usual one
// was moved first), the usual one outlined; the tapped target, nothing when dismissed.
NUV_APP_EXPORT QCoro::Task<std::optional<QuickTarget>> pickTarget(QWidget* context,
                                                                  QList<QuickTarget> targets,
                                                                  QString usual = {});

// The lower-case user name of the patient's usual doctor, "" when he has none. Store failures
// reach the caller.
NUV_APP_EXPORT QCoro::Task<QString> usualDoctor(QString patientId);

// The one confirmation that ends a quick action ("quickDone"), replacing the notice shown: 4 s
// without `onUndo`; with it an Undo ("quickUndo") offered for 7 s and kept until acted on or
// replaced. Nothing when the context has no window.
NUV_APP_EXPORT void showDone(QWidget* context, const QString& title, const QString& detail,
                             std::function<void()> onUndo = {});

// The items with visible text, untrimmed, joined with "، ".
NUV_APP_EXPORT QString joinNonEmpty(const QStringList& items);
// The same, joined with " · ".
NUV_APP_EXPORT QString joinDotPlain(const QStringList& items);

}  // namespace quick_ui
