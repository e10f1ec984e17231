// QuickVisitPage: newer copies of the visit stored elsewhere (another desk's change pulled, another
// screen's save) while the screen is open.
#include "core/log/uncaught.h"
#include "data/store/med_store.h"
#include "ui/pages/quick_visit/quick_dx_card.h"
#include "ui/pages/quick_visit/quick_rx_card.h"
#include "ui/pages/quick_visit/quick_visit_page.h"
#include "ui/parts/newer_copy_bar.h"
#include "ui/parts/record_watch.h"
#include "ui/parts/stored_copies.h"

void QuickVisitPage::followCopies() {
    watch_ = new RecordWatch(stored_copies::visit([this] { return visit_.Id; }), this);
    connect(watch_, &RecordWatch::newer, this, &QuickVisitPage::onNewerCopy);
    QPointer<QuickVisitPage> self(this);
    newer_ = new NewerCopyBar([self] {
        if (self) Uncaught::spawn(self->takeStoredCopy());
    });
    setNotice(newer_);
}

void QuickVisitPage::fillFromVisit() {
    vitals_ = QuickVitals::of(visit_);
    rxLines_ = visit_.Rx ? visit_.Rx->Lines : QList<MedRxLine>();
    charges_ = visit_.Charges;
    fu_ = QuickFollowUp::of(visit_);
    // The cards hold what they edit: a new copy needs new cards.
    if (dxCard_) dxCard_->deleteLater();
    if (rxCard_) rxCard_->deleteLater();
    makeCards();
    // The body shown holds the old cards and fields: the next redraw builds it again around these.
    bodyWide_.reset();
}

void QuickVisitPage::copyShown(bool saved) {
    newer_->clear();
    // What the store made of the screen's own save (its version, its stamps) is read back.
    if (saved)
        Uncaught::spawn(watch_->retake());
    else
        watch_->take(RecordCopy::of(visit_));
}

void QuickVisitPage::onNewerCopy() {
    // A save under way writes over what came.
    if (busy_ || loading_ || loadError_) return;
    if (dirty_)
        newer_->announce();
    else
        Uncaught::spawn(takeStoredCopy());
}

QCoro::Task<> QuickVisitPage::takeStoredCopy() {
    QPointer<QuickVisitPage> self(this);
    auto reading = MedStore::getVisit(visit_.Id);
    const std::optional<MedVisit> found = co_await reading;
    if (!self || !found || busy_) co_return;
    visit_ = *found;
    fillFromVisit();
    if (extrasDone_) {
        dxCard_->setFrequent(myDx_);
        rxCard_->setFrequent(myDrugs_);
        rxCard_->setLastRx(lastRx_);
    }
    dirty_ = false;
    redraw();
    copyShown();
}
