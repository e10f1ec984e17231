#pragma once
// The bill and payer columns shared by visits and department tickets, and the amount-due rule.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "app_export.h"
#include "data/records/column_table.h"
#include "data/records/med_row.h"

class NUV_APP_EXPORT InsBill {
  public:
    double BillIns = 0;    // the company's part of the issued bill
    double BillGross = 0;  // gross amount of the issued bill
    double BillMoved = 0;  // rejected by the company and moved to the patient
    QString BillComp;      // company the bill was issued against; empty without insurance
    QString BillApproval;
    int BillClaim = 0;  // 0 not claimed, 1 in a batch, 2 sent, 3 settled
    QString PayCover;   // the policy chosen as payer before billing; empty when the patient pays
    bool PayManual = false;
    double PayEst = -1;  // the patient's estimated part; -1 when there is no estimate

    // Fills the nine columns; missing or NULL columns give the defaults, another type is a RowError.
    void readIns(const QVariantMap& row);
    // `readIns` of a row held by position, the places found by `insPlacesIn` of its result's columns.
    void readInsAt(const QVariantList& values, const std::vector<qsizetype>& places);
    static std::vector<qsizetype> insPlacesIn(const QStringList& columns);
    OrderedRow insRow() const;
    bool insured() const { return !BillComp.isEmpty(); }

    // Halves away from zero, on the exact binary value.
    static double roundCents(double value);

  protected:
    // The visit or ticket `record` with its own columns read from the row, then the bill columns, then
    // its lists unpacked; the failures of ColumnTable::read.
    template <class R>
    static R billRecordOf(R record, const column_table::ColumnTable<R>& own, const QVariantMap& row) {
        own.read(record, row);
        record.readIns(row);
        record.unpack();
        return record;
    }
    // The same of a row held by position: `own` and `bill` are the places of the record's own columns
    // and of the bill columns among the result's columns.
    template <class R>
    static R billRecordAt(R record, const column_table::ColumnTable<R>& own, const QVariantList& values,
                          const std::vector<qsizetype>& ownPlaces, const std::vector<qsizetype>& billPlaces) {
        own.readAt(record, values, ownPlaces);
        record.readInsAt(values, billPlaces);
        record.unpack();
        return record;
    }
    // Its row: the bill columns, then its own.
    template <class R>
    static OrderedRow billRowOf(const column_table::ColumnTable<R>& own, const R& record) {
        OrderedRow out = record.insRow();
        own.write(record, out);
        return out;
    }

    // The bill total once issued, else the estimate, else the charges; less what is paid or pending.
    double dueOf(long long billIid, double billTotal, double chargesTotal, double paid,
                 double pendingPaid) const;
};
