#pragma once
// What the server tells a signed-in user about the clinic and the user's own place in it.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/insurance.h"
#include "data/records/med_clinic_parts.h"
#include "data/records/work_hours.h"

class NUV_APP_EXPORT MedEssentials {
  public:
    bool ok = false;
    MedClinic clinic;
    MedDoctor doctor;
    bool registryAllowed = false;
    bool canTreat = false;
    bool smsEnabled = false;
    bool billOnlineOnly = false;
    QString access = QStringLiteral("full");  // "personal": personal data only, nothing medical
    bool admin = false;
    QString role;  // "staff" for department staff; empty when the server assigns no roles
    QStringList myDepts;
    long long rights = -1;  // bits: 1 book, 2 cards, 4 billing, 8 statistics, 16 manage, 32 claims
    bool insOn = false;
    QList<InsCompany> insCompanies;
    std::optional<BillRule> billRule;
    bool isMain = false;
    bool queuePerDept = false;
    QList<MedDoctorItem> doctors;
    QList<MedServiceItem> services;
    MedLetterhead letterhead;
    QList<MedMaterial> materials;
    QList<MedDeviceItem> devices;
    QList<MedDeptItem> depts;
    QList<MedPic> pics;
    bool picsSent = false;  // the reply carried the key "pics"
    QString labStamp;
    long long serverBuild = 0;
    std::optional<WorkHours> hours;
    QList<Js> consentForms;
    QString signature;

    // Keys match without regard to case, so the cached form reads back. Raises JsTypeError when an
    // object or list key holds a value of another shape (a damaged letterhead reads as empty).
    static MedEssentials fromJs(const Js& j);
    // The cached form.
    OJson toJson() const;

    std::optional<MedDeptItem> dept(const QString& id) const;
    QString deptName(const QString& id) const;
    std::optional<MedDoctorItem> doctorOf(const QString& userName) const;
    std::optional<InsCompany> company(const QString& id) const;
    QList<MedServiceItem> servicesOf(const QString& deptId) const;

    bool isStaff() const { return role == QLatin1String("staff"); }
    bool medical() const { return access != QLatin1String("personal"); }
    bool hasRoles() const { return !role.isEmpty(); }
    bool labKnown() const { return !labStamp.isEmpty(); }
    bool canBook() const { return granted(1); }
    bool canCards() const { return (medical() && doctor.isDoctor) || granted(2); }
    bool canBill() const { return granted(4); }
    bool canStats() const { return granted(8); }
    // Insurance is in force while the clinic has it on and the server is new enough (build 15), or in
    // the demo, which has no server.
    bool insuranceApplies(bool demo) const { return insOn && (serverBuild >= 15 || demo); }
    bool canClaims(bool demo) const;
    // Materials used are recorded once the server keeps them (build 17), and in the demo.
    bool usedApplies(bool demo) const { return serverBuild >= 17 || demo; }

  private:
    bool granted(long long bit) const { return rights < 0 || (rights & bit) != 0; }
};
