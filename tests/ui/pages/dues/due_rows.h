#pragma once
// The rows the dues tests owe with: a patient with one open visit of one charge.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "core/text/format.h"
#include "data/store_fixture.h"

namespace due_rows {

// The patient `id`, named `name` with the file number, and the visit "v-" + id of 1 March 2026
// charging `price`.
inline void owes(ClinicDb& db, const QString& scope, const QString& id, const QString& name, long long fileNo,
                 double price) {
    const QString at = format::iso(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    StoreTest::insertRow(db, "MedPatient",
                         {{"Id", id}, {"Scope", scope}, {"Name", name}, {"FileNo", fileNo}});
    const QString charges =
        QString(R"([{"SrvId":1,"Text":"Visit","Qty":1.0,"Price":%1,"Discount":0.0}])").arg(price);
    StoreTest::insertRow(db, "MedVisit",
                         {{"Id", "v-" + id},
                          {"Scope", scope},
                          {"PatientId", id},
                          {"VisitDate", at},
                          {"CreatedAt", at},
                          {"UpdatedAt", at},
                          {"TemplateJson", "{}"},
                          {"DxJson", "[]"},
                          {"ChargesJson", charges},
                          {"Status", 1}});
}

}  // namespace due_rows
