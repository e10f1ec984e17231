/*
 * Picks at most one banner from the session state and gives its buttons their labels and fill.
 * now() tests the cases in order and the first match wins: demo, pending registration, clinic
 * state 0 or 1, then the doctor's application. The action names it puts into a Banner are the
 * strings that buttonKey and buttonFilled compare, so they must stay the same in all three.
 * Nothing is stored here; each call reads AppSession again.
 */
#include "ui/pages/main/main_banner.h"

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"

namespace main_banner {

// Status 2 reads as approved, 3 as rejected and any other value as pending; a note adds a second
// line whatever the status.
QString doctorLine(const MedDoctor& doctor) {
    if (!doctor.isDoctor) return L::t(QStringLiteral("med.bnNoApply"));
    QString line;
    if (doctor.status == 2)
        line = QStringLiteral("✓ ") + L::t(QStringLiteral("med.applyApproved"));
    else if (doctor.status == 3)
        line = QStringLiteral("× ") + L::t(QStringLiteral("med.applyRejected"));
    else
        line = QStringLiteral("… ") + L::t(QStringLiteral("med.applyPending"));
    if (!doctor.note.isEmpty()) line += u'\n' + L::t(QStringLiteral("med.applyNote")) + u' ' + doctor.note;
    return line;
}

std::optional<Banner> now() {
    const MedEssentials& med = AppSession::med();
    const MedDoctor& doctor = med.doctor;
    if (AppSession::demo())
        return Banner{L::t(QStringLiteral("demo.banner")),
                      {QStringLiteral("register"), QStringLiteral("exitDemo")},
                      true,
                      false};
    if (AppSession::pendingReg()) {
        if (doctor.status == 3) {
            QString text = L::t(QStringLiteral("reg.bnRejected"));
            if (!doctor.note.isEmpty())
                text += u'\n' + L::t(QStringLiteral("reg.rejectedWhy")) + u' ' + doctor.note;
            // buttonKey and buttonFilled test the same status 3, so this button is labelled as a
            // resend and filled.
            return Banner{text, {QStringLiteral("editReg")}, false, true};
        }
        // In a pending session the doctor record comes from the registration: only a clinic's
        // registration is not a doctor's.
        const QString key =
            doctor.isDoctor ? QStringLiteral("reg.bnPending") : QStringLiteral("reg.bnPendingClinic");
        return Banner{L::t(key), {QStringLiteral("checkReg"), QStringLiteral("editReg")}, false, false};
    }
    if (med.clinic.state == 0 || med.clinic.state == 1)
        return Banner{L::t(QStringLiteral("med.bnOnboarding")) + u'\n' + doctorLine(doctor),
                      {QStringLiteral("apply")},
                      false,
                      doctor.status == 3};
    // Without a doctor's application, or with an approved one, the only thing still reported is a
    // staff member who has no departments, and that banner has no button.
    if (!doctor.isDoctor || doctor.status == 2) {
        if (med.isStaff() && med.myDepts.isEmpty())
            return Banner{L::t(QStringLiteral("tk.staffNoDepts")), {}, false, false};
        return std::nullopt;
    }
    // Only a doctor whose status is not 2 gets this far.
    return Banner{doctorLine(doctor), {QStringLiteral("apply")}, false, doctor.status == 3};
}

QString buttonKey(const QString& action) {
    const MedDoctor& doctor = AppSession::med().doctor;
    if (action == QLatin1String("register")) return QStringLiteral("demo.register");
    if (action == QLatin1String("exitDemo")) return QStringLiteral("demo.exit");
    if (action == QLatin1String("editReg"))
        return doctor.status == 3 ? QStringLiteral("reg.fixResend") : QStringLiteral("reg.details");
    if (action == QLatin1String("checkReg")) return QStringLiteral("reg.checkNow");
    // The fallback serves "apply", and would label any unknown action the same way.
    return doctor.isDoctor ? QStringLiteral("med.bnEditApply") : QStringLiteral("med.bnApply");
}

bool buttonFilled(const QString& action) {
    if (action == QLatin1String("register") || action == QLatin1String("checkReg")) return true;
    if (action == QLatin1String("editReg")) return AppSession::med().doctor.status == 3;
    return false;
}

}  // namespace main_banner
