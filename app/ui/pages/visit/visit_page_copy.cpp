// VisitPage: newer copies of the visit stored elsewhere (another desk's change pulled, another
// screen's save) while the editor is open.
#include "core/log/uncaught.h"
#include "data/store/med_store.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/newer_copy_bar.h"
#include "ui/parts/record_watch.h"
#include "ui/parts/stored_copies.h"

void VisitPage::followCopies() {
    watch_ = new RecordWatch(stored_copies::visit([this] { return visit_.Id; }), this);
    connect(watch_, &RecordWatch::newer, this, &VisitPage::onNewerCopy);
    QPointer<VisitPage> self(this);
    newer_ = new NewerCopyBar([self] {
        if (self) Uncaught::spawn(self->takeStoredCopy());
    });
    setNotice(newer_);
}

void VisitPage::copyShown(bool saved) {
    newer_->clear();
    // What the store made of the editor's own save (its version, its stamps) is read back; a new
    // visit is followed from its first save on.
    if (saved)
        Uncaught::spawn(watch_->retake());
    else if (stored_)
        watch_->take(RecordCopy::of(visit_));
}

void VisitPage::onNewerCopy() {
    // A save under way writes over what came.
    if (busy_ || loading_ || loadError_) return;
    if (edited_)
        newer_->announce();
    else
        Uncaught::spawn(takeStoredCopy());
}

QCoro::Task<> VisitPage::takeStoredCopy() {
    if (!stored_) co_return;
    QPointer<VisitPage> self(this);
    auto reading = MedStore::getVisit(visit_.Id);
    const std::optional<MedVisit> found = co_await reading;
    if (!self || !found || busy_) co_return;
    visit_ = *found;
    fillFromVisit();
    edited_ = false;
    redraw();
    copyShown();
}
