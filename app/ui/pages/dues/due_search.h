#pragma once
// The dues list's search: a debtor matches by a part of the name, the whole file number or any part
// of the phone's digits. The texts it compares are worked out once for the rows, not on every
// keystroke, and a keystroke answers where the found rows are rather than copies of them.
#include <QList>
#include <QString>

#include "app_export.h"
#include "data/records/med_debtor.h"

class NUV_APP_EXPORT DueSearch {
  public:
    explicit DueSearch(QList<MedDebtor> rows = {});

    const QList<MedDebtor>& rows() const { return rows_; }
    // The places in `rows()` of the rows the query finds, in their order; all of them for an empty query.
    QList<qsizetype> matching(const QString& query) const;
    // Copies of the rows at those places, in the same order.
    QList<MedDebtor> copies(const QList<qsizetype>& at) const;

  private:
    struct Key {
        QString name;    // lower case
        QString fileNo;  // as typed
        QString phone;   // its digits only
    };
    QList<MedDebtor> rows_;
    QList<Key> keys_;
};
