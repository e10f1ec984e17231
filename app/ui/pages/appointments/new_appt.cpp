/*
 * Collects a new appointment through a chain of dialogs and saves it at the end. ask runs pickWho,
 * then askDept, then askDoctor unless a service department was chosen, and for a booking askTime
 * and the kind; each step fills part of one MedAppt. Every wait can outlive the widget, so a
 * QPointer is checked after each dialog before going on. Nothing is stored until the last question
 * is over, so backing out earlier leaves no trace.
 */
#include "ui/pages/appointments/new_appt.h"

#include <QPointer>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/appointments/appt_time.h"
#include "ui/parts/after_save.h"

namespace new_appt {

namespace {

// A sheet index picks from this list and the labels are built from it in the same order, so the
// entries can be reordered freely. Each value is also the end of a "med.apK." text key, so a new
// kind needs a text as well.
const QStringList kNewApptKinds{QStringLiteral("exam"), QStringLiteral("followup"),
                                QStringLiteral("procedure"), QStringLiteral("other")};

QString newApptDoctorLabel(const MedDoctorItem& d) {
    return d.fullName.isEmpty() ? d.userName : d.fullName;
}

// The department chosen (or none) and the doctors the appointment may then go to.
struct DeptChoice {
    // Unset both when the question was not needed and when the entry for doctors without a
    // department was picked.
    std::optional<MedDeptItem> dept;
    QList<MedDoctorItem> candidates;
};

// An empty result means that the user backed out or the widget went away. A DeptChoice without a
// department is a valid answer, and the chain goes on from it.
QCoro::Task<std::optional<DeptChoice>> askDept(QPointer<QWidget> self) {
    const MedEssentials& med = AppSession::med();
    QList<MedDeptItem> clinical;
    QList<MedDeptItem> service;
    for (const MedDeptItem& d : med.depts) {
        // Departments of kind 1 are listed even without doctors. The others are listed only if
        // some doctor belongs to them, and the break adds each once however many doctors it has.
        if (d.kind == 1) {
            service << d;
            continue;
        }
        for (const MedDoctorItem& doc : med.doctors)
            if (doc.inDept(d.id)) {
                clinical << d;
                break;
            }
    }
    // Doctors with no department that the clinic knows: those with an empty list and those whose
    // ids all fail the lookup. They would otherwise be out of reach once a department is asked
    // for.
    QList<MedDoctorItem> loose;
    for (const MedDoctorItem& doc : med.doctors) {
        bool known = false;
        for (const QString& id : doc.deptIds) known = known || med.dept(id).has_value();
        if (!known) loose << doc;
    }
    const QList<MedDeptItem> listed = clinical + service;
    const int groups = int(clinical.size()) + (loose.isEmpty() ? 0 : 1);
    // A service department always brings the question up. Without one it takes at least two
    // doctors and two groups, with the loose doctors counting as one group. Three doctors in a
    // single department make one group, so nothing is asked; adding a loose doctor makes two, and
    // the sheet appears.
    const bool asked = !listed.isEmpty() && (!service.isEmpty() || (med.doctors.size() > 1 && groups > 1));
    // When the question is skipped, all doctors stay candidates and no department is recorded,
    // even if the clinic has exactly one.
    if (!asked) co_return DeptChoice{std::nullopt, med.doctors};

    QStringList labels;
    dialogs::SheetOptions options;
    for (const MedDeptItem& d : listed) {
        labels << d.name;
        options.leading << new InitialsAvatar(d.name, d.id, 30);
    }
    if (!loose.isEmpty()) labels << L::t(QStringLiteral("dept.none"));
    QCoro::Task<std::optional<int>> asking =
        dialogs::actionSheet(self, L::t(QStringLiteral("dept.field")), labels, options);
    const std::optional<int> picked = co_await asking;
    if (!self || !picked || *picked < 0) co_return std::nullopt;
    // The label for loose doctors was added after the listed departments, so its index equals
    // listed.size(): with three departments, index 3.
    if (*picked >= listed.size()) co_return DeptChoice{std::nullopt, loose};
    const MedDeptItem dept = listed[*picked];
    QList<MedDoctorItem> inDept;
    // A service department keeps an empty candidate list, because ask puts no doctor question for
    // it.
    if (dept.kind != 1)
        for (const MedDoctorItem& doc : med.doctors)
            if (doc.inDept(dept.id)) inDept << doc;
    co_return DeptChoice{dept, inDept};
}

// False when the doctor question was dismissed.
QCoro::Task<bool> askDoctor(QPointer<QWidget> self, const QList<MedDoctorItem>& candidates, MedAppt& appt) {
    const MedEssentials& med = AppSession::med();
    // A single candidate is taken without a dialog.
    if (candidates.size() == 1) {
        appt.DoctorUser = candidates[0].userName;
        appt.DoctorName = candidates[0].fullName;
        co_return true;
    }
    if (candidates.isEmpty()) {
        // A doctor in a clinic that lists none books for himself.
        if (med.doctor.isDoctor) {
            appt.DoctorUser = AppSession::userName();
            appt.DoctorName = med.doctor.fullName;
        }
        // Still true, as nothing was dismissed: the appointment goes on without a doctor when the
        // signed-in user is not one.
        co_return true;
    }
    QStringList labels;
    dialogs::SheetOptions options;
    for (const MedDoctorItem& d : candidates) {
        labels << newApptDoctorLabel(d);
        options.leading << new InitialsAvatar(newApptDoctorLabel(d), d.userName, 30);
    }
    QCoro::Task<std::optional<int>> asking =
        dialogs::actionSheet(self, L::t(QStringLiteral("med.apDoctor")), labels, options);
    const std::optional<int> picked = co_await asking;
    if (!self || !picked || *picked < 0) co_return false;
    // The stored name is fullName as it stands, which may be empty even where the sheet showed the
    // user name instead.
    appt.DoctorUser = candidates[*picked].userName;
    appt.DoctorName = candidates[*picked].fullName;
    co_return true;
}

// The typed time on the day; asked again after a time that does not read. Nothing when dismissed.
QCoro::Task<std::optional<QDateTime>> askTime(QPointer<QWidget> self, QDate day) {
    dialogs::PromptOptions options;
    options.initial = QStringLiteral("10:00");
    options.maxLength = 5;
    options.keyboard = KeyboardKind::datetime;
    // Ends with a readable time, with a dismissed or blank prompt, or when the widget is gone;
    // blank input counts as backing out, not as a mistake.
    while (true) {
        QCoro::Task<std::optional<QString>> asking = dialogs::prompt(
            self, L::t(QStringLiteral("med.apBook")), L::t(QStringLiteral("med.apTime")), options);
        const std::optional<QString> typed = co_await asking;
        if (!self || !typed || typed->trimmed().isEmpty()) co_return std::nullopt;
        if (const std::optional<std::pair<int, int>> hm = appt_time::parseTime(*typed))
            co_return QDateTime(day, QTime(hm->first, hm->second));
        QCoro::Task<> telling =
            dialogs::alert(self, L::t(QStringLiteral("med.apBook")), L::t(QStringLiteral("book.timeBad")));
        co_await telling;
        if (!self) co_return std::nullopt;
        // Puts the refused text back into the prompt, so that it can be corrected instead of
        // retyped.
        options.initial = *typed;
    }
}

}  // namespace

QCoro::Task<std::optional<QuickPick>> pickWho(QWidget* context, QString title) {
    QPointer<QWidget> self(context);
    QCoro::Task<std::optional<QString>> asking =
        dialogs::prompt(context, title, L::t(QStringLiteral("med.apWho")));
    const std::optional<QString> typed = co_await asking;
    if (!self || !typed || typed->trimmed().isEmpty()) co_return std::nullopt;
    const QString text = typed->trimmed();
    QCoro::Task<QList<MedPatient>> searching = MedStore::search(AppSession::clinicScope(), text, 12);
    const QList<MedPatient> found = co_await searching;
    if (!self) co_return std::nullopt;
    QStringList labels;
    for (const MedPatient& p : found) {
        const QString idents = p.identsText();
        labels << (idents.isEmpty() ? p.Name : p.Name + QStringLiteral(" · ") + idents);
    }
    // This entry is there even when the search finds nothing, and comes last, so its index equals
    // found.size(). With three patients found, 0 to 2 pick a patient and 3 keeps the typed name.
    labels << L::f(QStringLiteral("med.apByName"), {text});
    QCoro::Task<std::optional<int>> choosing =
        dialogs::actionSheet(self, L::t(QStringLiteral("med.apWho")), labels);
    const std::optional<int> picked = co_await choosing;
    if (!self || !picked || *picked < 0) co_return std::nullopt;
    if (*picked < found.size()) {
        const MedPatient& p = found[*picked];
        co_return QuickPick{p, p.Name, p.Phone};
    }
    dialogs::PromptOptions phoneOptions;
    phoneOptions.keyboard = KeyboardKind::phone;
    QCoro::Task<std::optional<QString>> askingPhone = dialogs::prompt(
        self, L::t(QStringLiteral("med.apBook")), L::t(QStringLiteral("med.apPhone")), phoneOptions);
    const std::optional<QString> phone = co_await askingPhone;
    if (!self) co_return std::nullopt;
    // The phone is optional: dismissing its prompt gives an empty one and does not cancel the
    // pick.
    co_return QuickPick{std::nullopt, text, phone.value_or(QString()).trimmed()};
}

QCoro::Task<std::optional<MedAppt>> ask(QWidget* context, bool walkIn, QDate day) {
    QPointer<QWidget> self(context);
    QCoro::Task<std::optional<QuickPick>> picking =
        pickWho(context, L::t(walkIn ? QStringLiteral("med.apWalkIn") : QStringLiteral("med.apBook")));
    const std::optional<QuickPick> who = co_await picking;
    if (!who || !self) co_return std::nullopt;
    MedAppt appt;
    // PatientId is set only for a registered patient; a typed name leaves it at its default.
    if (who->patient) appt.PatientId = who->patient->Id;
    appt.PatientName = who->patient ? who->patient->Name : who->name;
    appt.Phone = who->patient ? who->patient->Phone : who->phone;

    QCoro::Task<std::optional<DeptChoice>> choosingDept = askDept(self);
    const std::optional<DeptChoice> dept = co_await choosingDept;
    if (!dept || !self) co_return std::nullopt;
    const bool service = dept->dept && dept->dept->kind == 1;
    if (dept->dept) appt.DeptId = dept->dept->id;
    if (!service) {
        QCoro::Task<bool> choosingDoctor = askDoctor(self, dept->candidates, appt);
        if (!co_await choosingDoctor || !self) co_return std::nullopt;
    }
    const QString defaultKind = service ? QStringLiteral("procedure") : QStringLiteral("exam");
    if (walkIn) {
        appt.StartAt = Clock::now();
        // Arrival and start are the same instant. Together with status 1 this puts the walk-in
        // into queueOrder's result and starts its waiting minutes at 0; the day argument plays no
        // part here.
        appt.ArrivedAt = appt.StartAt;
        appt.Status = 1;
        appt.Kind = defaultKind;
    } else {
        QCoro::Task<std::optional<QDateTime>> timing = askTime(self, day);
        const std::optional<QDateTime> start = co_await timing;
        if (!start || !self) co_return std::nullopt;
        appt.StartAt = *start;
        QStringList labels;
        for (const QString& k : kNewApptKinds) labels << L::t(QStringLiteral("med.apK.") + k);
        QCoro::Task<std::optional<int>> kinding =
            dialogs::actionSheet(self, L::t(QStringLiteral("med.apKind")), labels);
        const std::optional<int> kind = co_await kinding;
        // A dismissed kind still books, with the default kind.
        appt.Kind = kind && *kind >= 0 ? kNewApptKinds[*kind] : defaultKind;
    }
    // The save must finish before the follow-up. If it throws, the follow-up is skipped and the
    // exception goes to the caller.
    QCoro::Task<> saving = MedStore::saveAppt(appt);
    co_await saving;
    QCoro::Task<> following = after_save::followUp(QStringLiteral("Appts.Sync"));
    co_await following;
    co_return appt;
}

}  // namespace new_appt
