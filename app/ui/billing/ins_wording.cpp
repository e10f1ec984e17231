/*
 * Turns policy and company records into the texts the billing screens share, and decides which
 * policies can pay. Companies are looked up in the session on each call, so an answer follows what
 * the session holds at that moment.
 */
#include "ui/billing/ins_wording.h"

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/theme/c.h"

namespace ins_wording {

QColor blue() {
    return C::mean(0xFF1F5F99);
}

QString companyLabel(const InsCompany& company) {
    if (!L::isRtl() && !company.nameEn.isEmpty()) return company.nameEn;
    return company.name;
}

QString insShareText(const InsCover& cover, const std::optional<InsCompany>& company) {
    // A share set on the policy wins even when it is 0, because the test is for a value being
    // present.
    if (cover.sharePct) return format::fmtNum(*cover.sharePct) + u'%';
    if (company) return company->shareLabel();
    return {};
}

QString insCoverLine(const InsCover& cover) {
    QStringList parts;
    if (!cover.memberNo.isEmpty())
        parts << L::f(QStringLiteral("ins.card"), {format::ltrRun(cover.memberNo)});
    if (!cover.plan.isEmpty()) parts << L::f(QStringLiteral("ins.plan"), {cover.plan});
    if (cover.validTo)
        parts << L::f(QStringLiteral("ins.validTo"), {format::ltrRun(format::ymd(cover.validTo->date()))});
    return format::joinDot(parts);
}

std::optional<InsCompany> activeCompany(const QString& compId) {
    auto company = AppSession::med().company(compId);
    if (!company || !company->active) return std::nullopt;
    return company;
}

// Keeps a policy only if it is valid at 00:00 of `on` and its company passes activeCompany; that
// second test does not depend on `on`.
QList<InsCover> usable(const QList<InsCover>& covers, const QDate& on) {
    QList<InsCover> out;
    for (const InsCover& c : covers)
        if (c.validOn(QDateTime(on, QTime(0, 0))) && activeCompany(c.compId)) out << c;
    return out;
}

QList<InsCover> usable(const std::optional<MedPatient>& patient, const QDate& on) {
    if (!patient) return {};
    return usable(patient->Covers, on);
}

}  // namespace ins_wording
