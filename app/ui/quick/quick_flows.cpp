/*
 * Both flows run the same course: dismiss the window's toast, obtain an appointment, and, if the
 * starting widget still lives, confirm it with an Undo bound to that appointment's id. Without a
 * patient the pick page is pushed with a callback that runs the next step from there; with one the
 * same step is called directly, so both routes share their code. Results pass through the pages as
 * a QVariant, where an invalid value means that nothing was made.
 */
#include "ui/quick/quick_flows.h"

#include <QPointer>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/after_save.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_screens.h"
#include "ui/quick/quick_targets.h"
#include "ui/quick/undo_appt.h"

namespace {

void flowsHideNotice(QWidget* context) {
    if (context) ToastBar::dismiss(context->window());
}

// The id is captured by value because Undo may be pressed long after the flow's coroutine has
// ended. The returned callback is a plain function that cannot wait, so the undo coroutine is
// spawned.
std::function<void()> flowsUndoOf(const QString& id) {
    return [id] { Uncaught::spawn(quick_flows::undoAppt(id)); };
}

// Has the shape of quick_screens::OnPicked, so the pick page can call it with itself as context,
// while quickBook calls it directly for a known patient.
QCoro::Task<QVariant> flowsBookFor(QWidget* context, QuickPick pick) {
    QCoro::Task<QVariant> booking = dialogs::push(context, quick_screens::book(std::move(pick)));
    const QVariant result = co_await booking;
    // Backing out of the booking page leaves the pick page open.
    co_return quick_screens::bookedOf(result) ? result : QVariant();
}

}  // namespace

namespace quick_flows {

QString _bookedDetail(const MedAppt& appt) {
    const QString doctor =
        appt.DoctorName.isEmpty() ? AppSession::med().deptName(appt.DeptId) : appt.DoctorName;
    return format::joinDot(
        {appt.PatientName, dash::weekdayDayMonth(appt.StartAt.date()), format::hm(appt.StartAt), doctor});
}

QCoro::Task<std::optional<MedAppt>> quickBook(QWidget* context, std::optional<MedPatient> patient) {
    // The widget may be destroyed during any wait below; the QPointer then turns null, where the
    // raw `context` would dangle.
    QPointer<QWidget> from(context);
    flowsHideNotice(context);
    QVariant result;
    if (patient) {
        QCoro::Task<QVariant> booking = flowsBookFor(context, QuickPick{std::move(patient), {}, {}});
        result = co_await booking;
    } else {
        QCoro::Task<QVariant> picking =
            dialogs::push(context, quick_screens::pick(L::t(QStringLiteral("med.apBook")), flowsBookFor));
        result = co_await picking;
    }
    const std::optional<MedAppt> made = quick_screens::bookedOf(result);
    if (!made) co_return std::nullopt;
    // The appointment is already made here. A closed screen costs only the confirmation; the
    // caller still gets the result.
    if (from)
        quick_ui::showDone(from, L::t(QStringLiteral("qk.booked")), _bookedDetail(*made),
                           flowsUndoOf(made->Id));
    co_return made;
}

QCoro::Task<std::optional<WalkInDone>> quickWalkIn(QWidget* context, std::optional<MedPatient> patient) {
    QPointer<QWidget> from(context);
    flowsHideNotice(context);
    std::optional<WalkInDone> made;
    if (patient) {
        QCoro::Task<std::optional<WalkInDone>> admitting =
            _walkInTo(context, QuickPick{std::move(patient), {}, {}});
        made = co_await admitting;
    } else {
        // The pick page passes on only a QVariant, so the outcome is wrapped here and unwrapped
        // after the page closes. An empty outcome becomes an invalid QVariant, which keeps the
        // page open.
        const quick_screens::OnPicked onPicked = [](QWidget* page, QuickPick pick) -> QCoro::Task<QVariant> {
            QCoro::Task<std::optional<WalkInDone>> admitting = _walkInTo(page, std::move(pick));
            const std::optional<WalkInDone> done = co_await admitting;
            co_return done ? QVariant::fromValue(*done) : QVariant();
        };
        QCoro::Task<QVariant> picking =
            dialogs::push(context, quick_screens::pick(L::t(QStringLiteral("med.apWalkIn")), onPicked));
        const QVariant result = co_await picking;
        // A page closed without a result gives a QVariant that does not convert, and `made` stays
        // empty.
        if (result.canConvert<WalkInDone>()) made = result.value<WalkInDone>();
    }
    if (!made) co_return std::nullopt;
    if (from)
        quick_ui::showDone(from, L::f(QStringLiteral("qk.inQueueDone"), {made->appt.PatientName}),
                           made->detail, flowsUndoOf(made->appt.Id));
    co_return made;
}

QCoro::Task<std::optional<WalkInDone>> _walkInTo(QWidget* context, QuickPick pick) {
    QPointer<QWidget> from(context);
    const QList<QuickTarget> targets = quick_ui::quickTargets();
    if (targets.isEmpty()) {
        QCoro::Task<> telling = dialogs::alert(context, L::t(QStringLiteral("med.apWalkIn")),
                                               L::t(QStringLiteral("qk.noDoctors")));
        co_await telling;
        co_return std::nullopt;
    }
    // With a single target this is final: no usual doctor is looked up and no sheet is shown.
    QuickTarget target = targets.first();
    if (targets.size() > 1) {
        QString usual;
        // A pick with only a typed name has no patient id to look up, so `usual` stays empty.
        if (pick.patient) {
            QCoro::Task<QString> asking = quick_ui::usualDoctor(pick.patient->Id);
            usual = co_await asking;
        }
        if (!from) co_return std::nullopt;
        QCoro::Task<std::optional<QuickTarget>> choosing = quick_ui::pickTarget(from, targets, usual);
        const std::optional<QuickTarget> chosen = co_await choosing;
        // Last exit before anything is stored. From here on the context is not used, so closing
        // the screen no longer stops the admission.
        if (!chosen || !from) co_return std::nullopt;
        target = *chosen;
    }
    MedAppt a;
    if (pick.patient) a.PatientId = pick.patient->Id;
    a.PatientName = pick.patient ? pick.patient->Name : pick.name;
    a.Phone = pick.patient ? pick.patient->Phone : pick.phone;
    // For a department both doctor fields stay empty, and DeptId alone says where the patient
    // waits.
    a.DoctorUser = target.isDept ? QString() : target.userName;
    a.DoctorName = target.isDept ? QString() : target.displayName;
    a.DeptId = target.deptId;
    // One instant for both: the patient waits from the moment he is taken in.
    const QDateTime now = Clock::now();
    a.StartAt = now;
    a.ArrivedAt = now;
    a.Status = 1;
    a.Kind = target.isDept ? QStringLiteral("procedure") : QStringLiteral("exam");
    QCoro::Task<> saving = MedStore::saveAppt(a);
    co_await saving;
    // Reached only when the save succeeded, since an exception from it leaves the coroutine first.
    QCoro::Task<> following = after_save::followUp(QStringLiteral("QuickWalkIn.Sync"));
    co_await following;
    // The "~" goes before the emptiness test, so a text of "~7" shows as "#7" and a lone "~" shows
    // no number at all.
    QString queue = a.queueText();
    queue.remove(u'~');
    co_return WalkInDone{a, format::joinDot({target.label(), queue.isEmpty() ? QString() : u'#' + queue})};
}

}  // namespace quick_flows
