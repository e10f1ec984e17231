/*
 * Creates a waiting ticket in each department chosen for a patient. In quick mode a pushed page
 * makes a single referral; otherwise the send sheet collects departments, note and receiver, and a
 * loop builds and saves the tickets, asking for a doctor where a clinical department leaves the
 * choice open. An exception in the loop is held until the follow-up has run and is then rethrown.
 * The context widget is guarded, since it may be destroyed during a wait.
 */
#include "ui/pages/send_dept/send_dept.h"

#include <QPointer>
#include <exception>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/quick/refer_page.h"
#include "ui/pages/send_dept/send_sheet.h"
#include "ui/parts/after_save.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_mode.h"
#include "ui/quick/quick_refer.h"

namespace send_dept {

namespace {

// The sender: a doctor with medical access sends in his own name.
QString senderOf(const MedEssentials& med) {
    // An empty name means there is no sender, and sendToDepts then lets the sheet ask for a
    // receiver.
    return med.doctor.isDoctor && med.medical() ? AppSession::userName() : QString();
}

QString doctorLabel(const MedDoctorItem& d) {
    return d.fullName.isEmpty() ? d.userName : d.fullName;
}

// `skipped` leaves out this department and the loop goes on; `gone` means the context widget no
// longer exists and ends the loop.
enum class DoctorPick { chosen, skipped, gone };

// The doctor of a clinical department's ticket: the sender when he works there, the only one, nobody
// when there is none, else the user's choice.
QCoro::Task<DoctorPick> pickDoctor(QPointer<QWidget> self, const MedDeptItem& dept, const QString& sender,
                                   MedAppt& ticket) {
    const MedEssentials& med = AppSession::med();
    // Holds copies, so the index picked in the sheet still fits after the wait, whatever happened
    // to the session's list.
    QList<MedDoctorItem> candidates;
    for (const MedDoctorItem& d : med.doctors)
        if (d.inDept(dept.id)) candidates << d;
    std::optional<MedDoctorItem> doctor;
    // A sender who does not work in this department matches nobody, and the choice falls through
    // to the candidates as if there were no sender.
    if (!sender.isEmpty())
        for (const MedDoctorItem& d : candidates)
            if (appt_rights::sameUser(d.userName, sender)) doctor = d;
    if (!doctor && candidates.size() == 1) doctor = candidates.first();
    if (!doctor && candidates.size() >= 2) {
        if (!self) co_return DoctorPick::gone;
        QStringList labels;
        dialogs::SheetOptions options;
        for (const MedDoctorItem& d : candidates) {
            labels << doctorLabel(d);
            options.leading << new InitialsAvatar(doctorLabel(d), d.userName, 30);
        }
        QCoro::Task<std::optional<int>> choosing =
            dialogs::actionSheet(self, L::f(QStringLiteral("tk.pickDoctor"), {dept.name}), labels, options);
        const std::optional<int> picked = co_await choosing;
        if (!self) co_return DoctorPick::gone;
        if (!picked || *picked < 0) co_return DoctorPick::skipped;
        doctor = candidates[*picked];
    }
    // With no candidates the doctor fields stay as they were and the result is still `chosen`, so
    // the ticket is saved without a doctor.
    if (doctor) {
        ticket.DoctorUser = doctor->userName;
        ticket.DoctorName = doctor->fullName;
    }
    co_return DoctorPick::chosen;
}

}  // namespace

QCoro::Task<std::optional<QList<MedAppt>>> sendToDepts(QWidget* context, MedPatient patient) {
    QPointer<QWidget> self(context);
    // A copy, not a reference: the loop below walks its departments across several waits and must
    // not depend on the session's object staying unchanged.
    const MedEssentials med = AppSession::med();
    if (med.depts.isEmpty()) {
        QCoro::Task<> telling = dialogs::alert(
            context, L::t(QStringLiteral("tk.send")),
            L::t(med.admin ? QStringLiteral("tk.noDeptsAdmin") : QStringLiteral("tk.noDepts")));
        co_await telling;
        co_return std::nullopt;
    }
    if (QuickMode::on()) {
        if (context && context->window()) ToastBar::dismiss(context->window());
        QCoro::Task<QVariant> referring = dialogs::push(context, new ReferPage(patient));
        const QVariant made = co_await referring;
        // A page closed with anything other than a MedAppt counts as no referral.
        if (!made.canConvert<MedAppt>() || !self) co_return std::nullopt;
        const MedAppt referral = made.value<MedAppt>();
        quick_refer::referDone(self, referral);
        co_return QList<MedAppt>{referral};
    }
    const QString sender = senderOf(med);
    QCoro::Task<std::optional<SendChoice>> asking = send_sheet::ask(context, patient.Name, sender.isEmpty());
    const std::optional<SendChoice> choice = co_await asking;
    if (!choice || !self) co_return std::nullopt;

    QString receiver = sender;
    // The sheet's receiver is 1-based with 0 for nobody, so 2 means med.doctors[1]. The range
    // check keeps the index valid, and a sender takes precedence over the picked receiver.
    if (receiver.isEmpty() && choice->receiver >= 1 && choice->receiver <= med.doctors.size())
        receiver = med.doctors[choice->receiver - 1].userName;
    const QString note = choice->note.trimmed();
    const QDateTime now = Clock::now();

    QList<MedAppt> sent;
    std::exception_ptr failure;
    bool gone = false;
    try {
        // Walks the clinic's list and not the chosen set, because a QSet has no fixed order; the
        // tickets follow the order of the departments.
        for (const MedDeptItem& dept : med.depts) {
            if (!choice->depts.contains(dept.id)) continue;
            MedAppt ticket;
            ticket.PatientId = patient.Id;
            ticket.PatientName = patient.Name;
            ticket.Phone = patient.Phone;
            ticket.DeptId = dept.id;
            ticket.Notes = note;
            ticket.StartAt = now;
            ticket.ArrivedAt = now;
            ticket.Status = 1;
            if (dept.kind == 1) {
                ticket.Kind = QStringLiteral("procedure");
                ticket.ForDoctor = receiver;
            } else {
                QCoro::Task<DoctorPick> picking = pickDoctor(self, dept, sender, ticket);
                const DoctorPick pick = co_await picking;
                if (pick == DoctorPick::gone) {
                    gone = true;
                    // Leaves the loop without returning, so that the follow-up below still runs
                    // for tickets already saved.
                    break;
                }
                if (pick == DoctorPick::skipped) continue;
            }
            QCoro::Task<> saving = MedStore::saveAppt(ticket);
            co_await saving;
            sent << ticket;
        }
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch handler.
        failure = std::current_exception();
    }
    // What was saved before a failure or a closed screen still goes out.
    if (!sent.isEmpty() || !gone) {
        // Skipped only when the context went away before anything was saved. It also runs when
        // each department was skipped or the first save failed.
        QCoro::Task<> following = after_save::followUp(QStringLiteral("SendDept.Sync"));
        co_await following;
    }
    if (failure) std::rethrow_exception(failure);
    // If some tickets were saved before the context went away, the caller still gets them, but no
    // toast is shown.
    if (gone && sent.isEmpty()) co_return std::nullopt;
    if (!sent.isEmpty() && self) dialogs::toast(self, L::n(QStringLiteral("tk.sent"), sent.size()));
    co_return sent;
}

}  // namespace send_dept
