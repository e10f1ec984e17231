#include "data/records/record_copy.h"

#include <QStringList>
#include <initializer_list>

#include "data/records/med_patient.h"
#include "data/records/med_visit.h"

namespace {

// Written by the store, the server's acceptance and the merge, never typed by a user: a copy that
// differs only in these is the same record.
const std::initializer_list<const char*> kCopyBookkeeping = {"ServerStamp", "Version", "UpdatedAt", "Dirty"};

// A visit's own bill columns, besides those it shares with every billed record.
const std::initializer_list<const char*> kCopyBillState = {"BillIid", "BillTotal", "Paid", "PendingPaid",
                                                           "BillQueued"};

QVariantMap copyContent(const OrderedRow& row) {
    QVariantMap out = row.toMap();
    for (const char* column : kCopyBookkeeping) out.remove(QString::fromLatin1(column));
    return out;
}

}  // namespace

RecordCopy RecordCopy::of(const MedPatient& p) {
    RecordCopy copy{p.ServerStamp, 0, p.UpdatedAt, copyContent(p.toRow())};
    // The identity documents live in a table of their own but are part of the file a user sees.
    QStringList idents;
    for (const MedPatientIdent& d : p.Idents)
        idents << d.Country + QLatin1Char('/') + QString::number(d.IdType) + QLatin1Char('/') + d.Number;
    copy.content.insert(QStringLiteral("Idents"), idents);
    return copy;
}

RecordCopy RecordCopy::of(const MedVisit& v) {
    RecordCopy copy{v.ServerStamp, v.Version, v.UpdatedAt, copyContent(v.toRow())};
    // The bill's state moves with every payment and bill request of this device and is read back by
    // the screen that shows it; a visit is another copy only when what was recorded of it changed.
    for (const QString& column : v.insRow().columns()) copy.content.remove(column);
    for (const char* column : kCopyBillState) copy.content.remove(QString::fromLatin1(column));
    return copy;
}

RecordCopy::Against RecordCopy::against(const RecordCopy& stored) const {
    // The content decides even under equal stamps: a save on this device keeps the server's stamp,
    // and two saves within one second keep the update time too.
    if (stored.content != content) return Against::Newer;
    const bool stamped = stored.stamp == stamp && stored.version == version && stored.updated == updated;
    return stamped ? Against::Same : Against::Restamped;
}
