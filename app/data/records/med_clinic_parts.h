#pragma once
// The parts of the clinic essentials: clinic, doctor profile, catalogues, letterhead and pictures.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT MedClinic {
    QString name;
    QString country = QStringLiteral("SY");
    QString note;
    QString joinCode;
    int privacy = 0;
    int state = 0;  // 0 and 1 while being set up and reviewed, 2 active

    static MedClinic fromJs(const Js& j);
    OJson toJson() const;
};

struct NUV_APP_EXPORT MedDoctor {
    bool isDoctor = false;
    bool hasLicenseImage = false;
    int status = 0;  // 2 approved, 3 rejected, else under review
    QString specialty, fullName, licenseNo, syndicate, note;

    static MedDoctor fromJs(const Js& j);
    OJson toJson() const;
};

struct NUV_APP_EXPORT MedDoctorItem {
    QString userName, fullName, specialty, licenseNo;
    int status = 0;
    QString deptId;
    QStringList deptIds;

    MedDoctorItem() = default;
    // Without department ids, the one department when there is one.
    MedDoctorItem(QString userName, QString fullName, QString specialty, QString licenseNo = {},
                  int status = 0, QString deptId = {}, std::optional<QStringList> deptIds = std::nullopt);

    static MedDoctorItem fromJs(const Js& j);
    OJson toJson() const;
    bool inDept(const QString& id) const;
};

struct NUV_APP_EXPORT MedDeptItem {
    QString id, name, place;
    int kind = 0;  // 1 a service department (lab, x-ray), 0 clinical

    static MedDeptItem fromJs(const Js& j);
    OJson toJson() const;
};

struct NUV_APP_EXPORT MedDeviceItem {
    QString id, name, kind, model, room, deptId;

    static MedDeviceItem fromJs(const Js& j);
    OJson toJson() const;
};

struct NUV_APP_EXPORT MedServiceItem {
    long long id = 0;
    QString name, nameEn;
    double price = 0;
    int taxClass = 0;
    QString deptId;  // lower case

    MedServiceItem() = default;
    MedServiceItem(long long id, QString name, QString nameEn, double price, int taxClass = 0,
                   const QString& deptId = {})
        : id(id),
          name(std::move(name)),
          nameEn(std::move(nameEn)),
          price(price),
          taxClass(taxClass),
          deptId(deptId.toLower()) {}

    static MedServiceItem fromJs(const Js& j);
    OJson toJson() const;
    QString label() const;
};

struct NUV_APP_EXPORT MedPart {
    QString name, amount, unit;

    static MedPart fromJs(const Js& j);
    OJson toJson() const;
    QString text() const;
};

struct NUV_APP_EXPORT MedMaterial {
    QString id, name, form, strength, dose, frequency, duration, instructions;
    QString base;
    bool compound = false;
    QList<MedPart> parts;

    static MedMaterial fromJs(const Js& j);
    OJson toJson() const;
    QString partsText() const;
};

struct NUV_APP_EXPORT MedHead {
    QString title, lines, titleEn, linesEn;

    static MedHead fromJs(const Js& j);
    OJson toJson() const;
    bool isEmpty() const;
};

struct NUV_APP_EXPORT MedLetterhead {
    MedHead clinic;
    QString logo;
    int topMm = 0;
    QList<QPair<QString, MedHead>> doctors;  // lower-cased user name, heading

    static MedLetterhead fromJs(const Js& j);
    OJson toJson() const;
    const MedHead& forDoctor(const QString& userName) const;
    bool isEmpty() const;
};

struct NUV_APP_EXPORT MedPic {
    QString kind;  // "user", "dept", "dev", "srv"
    QString ref;   // lower case
    QString icon;
    long long color = 0;
    QString tag;  // version of the photo; empty means none

    static MedPic fromJs(const Js& j);
    OJson toJson() const;
    static QString keyOf(const QString& kind, const QString& ref);
    bool hasPhoto() const { return !tag.isEmpty(); }
};

namespace medjs {
// The text form of each element of the list under the key; none when absent or null, raises
// JsTypeError when it is not a list.
NUV_APP_EXPORT std::optional<QStringList> texts(const Js& j, const QString& key);
NUV_APP_EXPORT OJson textsJson(const QStringList& list);
}  // namespace medjs
