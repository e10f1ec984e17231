#pragma once
// The diagnoses and prescription lines a doctor used most in the last 90 days, counted from the
// clinic's local visits, for one-tap choices on the visit pages. The last answer of each kind is
// kept and reused until a visit or ticket changes, or the database, owner, clinic, doctor or day is
// another. UI thread only.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

#include "app_export.h"
#include "data/db/clinic_db.h"
#include "data/records/med_visit.h"

class NUV_APP_EXPORT Frequent {
  public:
    // The kept lists themselves, shared and never changed.
    using DxList = std::shared_ptr<const QList<MedDx>>;
    using RxList = std::shared_ptr<const QList<MedRxLine>>;

    // At most 8 each; an empty doctor counts every visit of the clinic.
    static QCoro::Task<DxList> diagnoses(QString scope, QString doctor);
    static QCoro::Task<RxList> drugs(QString scope, QString doctor);
    // The kept answer when it is for the open database, owner, scope, doctor and today, whatever
    // changed since; null otherwise. Never reads the database.
    static DxList diagnosesNow(const QString& scope, const QString& doctor);
    static RxList drugsNow(const QString& scope, const QString& doctor);

    // The column ("DxJson" or "RxJson") of the doctor's recent visits, newest first, at most 400.
    static QCoro::Task<QList<DbRow>> _rows(QString scope, QString doctor, QString column);
    // Money key | doctor | today.
    static QCoro::Task<QString> _key(QString scope, QString doctor);
};
