#include "ui/pages/dues/due_load.h"

#include <exception>

#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/store/med_store.h"

DueLoad::DueLoad(QWidget* page, std::function<void(QList<MedDebtor>)> apply)
    : page_(page), apply_(std::move(apply)) {}

QCoro::Task<> DueLoad::load() {
    QPointer<QWidget> page = page_;
    const int mine = ++generation_;
    const QString owner = LocalStore::owner();
    std::exception_ptr failure;
    QList<MedDebtor> found;
    try {
        QCoro::Task<QList<MedDebtor>> reading = MedStore::debtors(AppSession::clinicScope());
        found = co_await reading;
    } catch (...) {
        failure = std::current_exception();
    }
    // The page owns this load: once it is gone nothing here may be touched.
    if (!page) co_return;
    if (failure) {
        // Another account's database now: its failure is none of this page's business.
        if (LocalStore::owner() == owner) std::rethrow_exception(failure);
        co_return;
    }
    if (generation_ != mine) co_return;
    apply_(std::move(found));
}

bool DueLoad::onSync(bool syncingNow) {
    const bool ended = sawSyncing_ && !syncingNow;
    sawSyncing_ = syncingNow;
    if (!ended || !page_) return false;
    Uncaught::spawn(load());
    return true;
}
