#pragma once
// The department tickets whose results the front desk told the patient today, kept per account in
// the owner's database under "ui.told" as {"day": YYYY-MM-DD, "ids": [...]}.
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT ToldResults {
  public:
    // The ticket ids told today; empty when nothing is stored or the stored day is another one. A
    // failure of the database propagates.
    static QCoro::Task<QSet<QString>> ofToday();
    // Stores the id for today after today's ids, in the order told; an earlier day's entry is
    // replaced. A failure of the database propagates.
    static QCoro::Task<> add(QString id);

  private:
    // Today's ids in the order told, an id told twice kept twice.
    static QCoro::Task<QStringList> todayList();
};
