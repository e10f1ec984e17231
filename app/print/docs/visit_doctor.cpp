/*
 * Works out the facts that printed visit documents share: who the doctor is, the main diagnosis,
 * the dosage line and the gender word. The results are plain text rather than HTML, so encoding is
 * left to whoever builds the page.
 */
#include "print/docs/visit_doctor.h"

#include "core/l10n/l10n.h"
#include "core/l10n/rx_phrases.h"
#include "core/rules/user_names.h"
#include "data/local/app_session.h"
#include "data/records/med_visit.h"

namespace documents {

namespace {
QString nameOr(const QString& name, const QString& fallback) {
    return name.isEmpty() ? fallback : name;
}
}  // namespace

VisitDoctor visitDoctor(const MedVisit& visit) {
    const MedEssentials& med = AppSession::med();
    const QString user = visit.DoctorUser.toLower();
    if (user.isEmpty())
        return {
            med.doctor.licenseNo, nameOr(med.doctor.fullName, visit.DoctorName), med.doctor.specialty, {}};
    // A signed-in user who is not marked as a doctor falls through to the list, even when the
    // visit names that user.
    if (UserNames::same(user, AppSession::userName()) && med.doctor.isDoctor)
        return {med.doctor.licenseNo, nameOr(med.doctor.fullName, visit.DoctorName), med.doctor.specialty,
                user};
    // Both sides are compared by key, computed once for the visit's user.
    const QString key = UserNames::key(user);
    for (const auto& d : med.doctors)
        if (UserNames::key(d.userName) == key)
            return {d.licenseNo, nameOr(d.fullName, visit.DoctorName), d.specialty, user};
    return {{}, visit.DoctorName, {}, user};
}

const MedDx* mainDx(const MedVisit& visit) {
    // Iterates by reference because the address of the element itself is returned; it dies with
    // the visit.
    for (const auto& d : visit.Dx)
        if (d.IsPrimary) return &d;
    return visit.Dx.isEmpty() ? nullptr : &visit.Dx.first();
}

QString rxSig(const MedRxLine& line) {
    QStringList parts;
    for (const QString& p : {line.Dose, line.Frequency, line.Duration})
        if (!p.trimmed().isEmpty()) parts.append(rx_phrases::in(L::lang(), p));
    return parts.join(QStringLiteral(" \u2014 "));
}

QString genderText(int gender) {
    if (gender == 1) return L::t(QStringLiteral("med.male"));
    if (gender == 2) return L::t(QStringLiteral("med.female"));
    return {};
}

}  // namespace documents
