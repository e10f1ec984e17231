/*
 * Turns one appointment into a menu and carries out the entry picked. The list of entries is
 * computed from the shown copy and the user's rights, and the picked row is mapped back to a code
 * that selects the handler. Handlers that write read the stored appointment again, check it, save,
 * run the follow-up and then call the caller's reload, in that order. The exported coroutines hold
 * the context widget in a QPointer and test it before using it after a wait, because the page can
 * close meanwhile.
 */
#include "ui/pages/appointments/appt_actions.h"

#include <QPointer>
#include <memory>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "ui/nav/dialogs.h"
#include "ui/outside/whats_app.h"
#include "ui/pages/appointments/call_in.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/send_dept/send_dept.h"
#include "ui/pages/send_dept/send_dept_rules.h"
#include "ui/parts/after_save.h"

namespace appointments_page {

namespace {

// Pushes a provided screen and waits for it to close; false when the screen is not provided.
QCoro::Task<bool> apptPushScreen(QWidget* context, const QString& key, const QVariantMap& args = {}) {
    QWidget* page = main_screens::make(key, args);
    if (!page) co_return false;
    QCoro::Task<QVariant> pushing = dialogs::push(context, page);
    co_await pushing;
    co_return true;
}

// The alert comes before the reload, so the user learns the reason before the list behind it
// changes.
QCoro::Task<> apptChanged(QWidget* context, const MedAppt& shown, const Reload& reload) {
    QCoro::Task<> telling = dialogs::alert(context, shown.PatientName, L::t(QStringLiteral("med.apChanged")));
    co_await telling;
    QCoro::Task<> reloading = reload();
    co_await reloading;
}

}  // namespace

// A booked appointment without a file but with a phone number, seen by a user who may move it and
// make cards, gives the codes 0, 1, 3, 4, 6, 9. From status 3 on no move is listed, whatever the
// rights.
QList<ApptAction> apptActionList(const MedAppt& shown) {
    const MedEssentials& med = AppSession::med();
    const bool referral = send_dept::isReferral(shown);
    const bool movable = send_dept::canMoveAppt(shown);
    const int s = shown.Status;
    QList<ApptAction> list;
    const auto add = [&list](int code, const char* key) {
        list.append({code, L::t(QString::fromLatin1(key))});
    };
    // Screens are offered only when they are provided, so a listed entry can be opened.
    if (opensTicket(shown) && main_screens::has(main_screens::ticket)) add(7, "tk.open");
    if (movable) {
        if (s == 0) add(0, "med.apArrive");
        if (s == 0 || s == 1) add(1, referral ? "tk.call" : "med.apCall");
        if (s == 1 || s == 2) add(2, "med.apDone");
        if (s == 0) add(3, "med.apNoShow");
        if (s == 0 || s == 1) add(4, referral ? "tk.cancel" : "med.apCancel");
    }
    if (!shown.PatientId && med.canCards()) add(6, "med.apRegister");
    if (shown.PatientId && main_screens::has(main_screens::patientDash)) add(5, "med.apOpenFile");
    if (shown.PatientId && med.hasRoles() && med.canBook() && !med.depts.isEmpty()) add(8, "tk.send");
    // A file counts as a possible source of a number, though its phone is not read here;
    // _remindAppt may still find it blank and says so then.
    if (s == 0 && (!shown.Phone.trimmed().isEmpty() || shown.PatientId)) add(9, "wa.remind");
    return list;
}

// Works on its own copy and saves nothing. Code 1 on status 1 gives status 2, while code 2 on
// status 0 gives nothing, because a visit must be waiting or under way before it can be done.
std::optional<MedAppt> movedBy(MedAppt stored, int code) {
    // Indexed by code: the statuses that each move may leave. It must agree with the entries that
    // apptActionList offers, and the target list below uses the same index.
    static const QList<QList<int>> from{{0}, {0, 1}, {1, 2}, {0}, {0, 1}};
    if (code < 0 || code > 4 || !from[code].contains(stored.Status)) return std::nullopt;
    const int was = stored.Status;
    stored.Status = QList<int>{1, 2, 3, 4, 5}[code];
    if (code == 0) stored.ArrivedAt = Clock::now();
    // Someone called in straight from status 0 was never marked as arrived, so the arrival is
    // stamped now; a time already there is kept. The old status has to be remembered because it is
    // overwritten above.
    if (code == 1 && was == 0 && !stored.ArrivedAt) stored.ArrivedAt = Clock::now();
    return stored;
}

QCoro::Task<> apptActions(QWidget* context, MedAppt appt, Reload reload) {
    QPointer<QWidget> self(context);
    const QList<ApptAction> list = apptActionList(appt);
    // No entries means no sheet and no reload.
    if (list.isEmpty()) co_return;
    QStringList labels;
    for (const ApptAction& a : list) labels << a.label;
    QCoro::Task<std::optional<int>> asking = dialogs::actionSheet(context, appt.PatientName, labels);
    const std::optional<int> picked = co_await asking;
    if (!self || !picked || *picked < 0 || *picked >= list.size()) co_return;
    // The sheet answers with a row, not a code. With the codes 7, 0, 1 listed, row 1 is code 0.
    const int code = list[*picked].code;
    switch (code) {
        // Both cases push a screen and reload after it closes, since the user may have edited
        // something there. The patient id can be dereferenced because code 5 is listed only when
        // there is one.
        case 5:
        case 7: {
            QCoro::Task<bool> opening =
                code == 5 ? apptPushScreen(self, main_screens::patientDash,
                                           {{QStringLiteral("id"), *appt.PatientId}})
                          : apptPushScreen(self, main_screens::ticket, {{QStringLiteral("id"), appt.Id}});
            co_await opening;
            QCoro::Task<> reloading = reload();
            co_await reloading;
            co_return;
        }
        case 6: {
            QCoro::Task<> registering = _registerAppt(self, appt, reload);
            co_await registering;
            co_return;
        }
        case 8: {
            QCoro::Task<std::optional<MedPatient>> reading = MedStore::get(*appt.PatientId);
            const std::optional<MedPatient> patient = co_await reading;
            // When the patient is no longer found the sending is skipped, but the reload below
            // still runs.
            if (patient && self) {
                QCoro::Task<std::optional<QList<MedAppt>>> sending = send_dept::sendToDepts(self, *patient);
                co_await sending;
            }
            QCoro::Task<> reloading = reload();
            co_await reloading;
            co_return;
        }
        // A reminder changes nothing in the store, so the caller is not asked to reload.
        case 9: {
            QCoro::Task<> reminding = _remindAppt(self, appt);
            co_await reminding;
            co_return;
        }
        // The remaining codes, 0 to 4, are the status moves.
        default: {
            QCoro::Task<> moving = _moveAppt(self, appt, code, reload);
            co_await moving;
        }
    }
}

QCoro::Task<bool> apptActionsById(QWidget* context, QString id) {
    QPointer<QWidget> self(context);
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(id);
    const std::optional<MedAppt> appt = co_await reading;
    if (!appt || !self) co_return false;
    // The callback is copied from coroutine to coroutine, so the flag is shared between the
    // copies. It turns true whenever an action asks for a reload, which includes a closed screen
    // and a refused move; a dismissed sheet or a reminder leaves it false.
    auto changed = std::make_shared<bool>(false);
    QCoro::Task<> acting = apptActions(self, *appt, [changed]() -> QCoro::Task<> {
        *changed = true;
        co_return;
    });
    co_await acting;
    co_return *changed;
}

// The shown status must still match the stored one, even if the move could leave both. If the row
// showed status 0 and another desk has set 1, a call-in is refused, so the user decides again on
// current data.
QCoro::Task<> _moveAppt(QWidget* context, MedAppt shown, int code, Reload reload) {
    QPointer<QWidget> self(context);
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(shown.Id);
    const std::optional<MedAppt> stored = co_await reading;
    if (!self) co_return;
    // The right is the stored row's: another device may have handed it to another doctor.
    std::optional<MedAppt> next = stored && stored->Status == shown.Status && send_dept::canMoveAppt(*stored)
                                      ? movedBy(*stored, code)
                                      : std::nullopt;
    // Covers a deleted appointment, a changed status, a lost right and a move that does not fit,
    // all with the same message.
    if (!next) {
        QCoro::Task<> refusing = apptChanged(self, shown, reload);
        co_await refusing;
        co_return;
    }
    QCoro::Task<> saving = MedStore::saveAppt(*next);
    co_await saving;
    QCoro::Task<> following = after_save::followUp(QStringLiteral("Appts.Sync"));
    co_await following;
    QCoro::Task<> reloading = reload();
    co_await reloading;
    // Only a call-in goes on from here. The list has been reloaded already, so it shows the new
    // status behind whatever opens.
    if (code != 1 || !self) co_return;
    QCoro::Task<bool> opening = openCalledIn(self, *next);
    // The second reload is needed only when something was really opened.
    if (!co_await opening || !self) co_return;
    QCoro::Task<> again = reload();
    co_await again;
}

QCoro::Task<> _remindAppt(QWidget* context, MedAppt appt) {
    QPointer<QWidget> self(context);
    QString phone = appt.Phone.trimmed();
    // The number on the appointment wins; the patient's file is read only when that one is blank.
    if (phone.isEmpty() && appt.PatientId) {
        QCoro::Task<std::optional<MedPatient>> reading = MedStore::get(*appt.PatientId);
        const std::optional<MedPatient> patient = co_await reading;
        if (patient) phone = patient->Phone.trimmed();
    }
    if (!self) co_return;
    const MedEssentials& med = AppSession::med();
    const QString doctor = appt.DoctorName.trimmed();
    // Stays empty without a doctor, so the message simply drops that phrase.
    const QString withDoctor = doctor.isEmpty() ? QString() : L::f(QStringLiteral("wa.withDoctor"), {doctor});
    const QString message = L::f(
        QStringLiteral("wa.remindMsg"),
        {appt.PatientName, med.clinic.name, format::ymd(appt.StartAt), format::hm(appt.StartAt), withDoctor});
    if (!phone.isEmpty()) {
        QCoro::Task<bool> sending = WhatsApp::send(phone, med.clinic.country, message);
        // A sent reminder ends silently. Getting past this point with a number means that sending
        // failed, which is how the alert below picks its text.
        if (co_await sending) co_return;
    }
    if (!self) co_return;
    QCoro::Task<> telling =
        dialogs::alert(self, L::t(QStringLiteral("wa.remind")),
                       L::t(phone.isEmpty() ? QStringLiteral("wa.noPhone") : QStringLiteral("wa.cantOpen")));
    co_await telling;
}

QCoro::Task<> _registerAppt(QWidget* context, MedAppt appt, Reload reload) {
    QPointer<QWidget> self(context);
    // The phone is the sharper search term, so the name is used only without one. At most ten
    // patients are offered.
    const QString text = appt.Phone.isEmpty() ? appt.PatientName : appt.Phone;
    QCoro::Task<QList<MedPatient>> searching = MedStore::search(AppSession::clinicScope(), text, 10);
    const QList<MedPatient> found = co_await searching;
    if (!self) co_return;
    if (!found.isEmpty()) {
        QStringList labels;
        for (const MedPatient& p : found) {
            const QString idents = p.identsText();
            labels << (idents.isEmpty() ? p.Name : p.Name + QStringLiteral(" · ") + idents);
        }
        dialogs::SheetOptions options;
        options.destructive = L::t(QStringLiteral("med.apNewCard"));
        QCoro::Task<std::optional<int>> asking =
            dialogs::actionSheet(self, L::t(QStringLiteral("med.apLinkPatient")), labels, options);
        const std::optional<int> picked = co_await asking;
        if (!self || !picked) co_return;
        // The labels follow the order of the found list, so the row is its index. A negative
        // answer is not a patient and goes on to making a new card, as does an empty search.
        if (*picked >= 0) {
            // Linked on the stored copy, and only while nobody moved it meanwhile.
            QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(appt.Id);
            std::optional<MedAppt> stored = co_await reading;
            if (!self) co_return;
            if (!stored || stored->Status != appt.Status) {
                QCoro::Task<> refusing = apptChanged(self, appt, reload);
                co_await refusing;
                co_return;
            }
            stored->PatientId = found[*picked].Id;
            // The name is taken from the file together with the id, so the row and the file agree
            // even if the walk-in was typed differently.
            stored->PatientName = found[*picked].Name;
            QCoro::Task<> saving = MedStore::saveAppt(*stored);
            co_await saving;
            QCoro::Task<> following = after_save::followUp(QStringLiteral("Appts.Sync"));
            co_await following;
            QCoro::Task<> reloading = reload();
            co_await reloading;
            co_return;
        }
    }
    QCoro::Task<> telling = dialogs::alert(self, L::t(QStringLiteral("med.apRegister")),
                                           L::t(QStringLiteral("med.apRegisterHint")));
    co_await telling;
    if (!self) co_return;
    QCoro::Task<bool> opening = apptPushScreen(self, main_screens::newPatient);
    // The result is not needed: the reload follows whether or not the screen was provided.
    co_await opening;
    QCoro::Task<> reloading = reload();
    co_await reloading;
}

}  // namespace appointments_page
