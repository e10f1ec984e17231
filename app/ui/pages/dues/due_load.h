#pragma once
// How the dues page reads its debtors: the last started read wins, a failure is raised only while
// the page is shown and the same account's database is open (after an account switch it is
// dropped), and the end of an explicit sync reads again; pending-count notices alone do not.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "data/records/med_debtor.h"

class NUV_APP_EXPORT DueLoad {
  public:
    // `apply` gets each read that still counts, on the UI thread, while `page` is shown.
    DueLoad(QWidget* page, std::function<void(QList<MedDebtor>)> apply);

    // Reads the debtors of the clinic; raises the read's failure as described above.
    QCoro::Task<> load();
    // A change notice with the sync-running flag of that moment: true when it started a read.
    bool onSync(bool syncingNow);
    int generation() const { return generation_; }

  private:
    QPointer<QWidget> page_;
    std::function<void(QList<MedDebtor>)> apply_;
    int generation_ = 0;
    bool sawSyncing_ = false;
};
