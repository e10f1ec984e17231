#include "ui/pages/quick_visit/quick_rx_card.h"

#include <QEvent>
#include <QVBoxLayout>

#include "data/store/med_ref.h"

QuickRxCard::QuickRxCard(MedPatient patient, const MedVisit& visit, bool wide, QWidget* parent)
    : QWidget(parent), patient_(std::move(patient)), wide_(wide) {
    if (visit.Rx) lines_ = visit.Rx->Lines;
    search_ = [](QString query, int max) { return MedRef::searchDrugs(query, max); };
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void QuickRxCard::writeInto(MedVisit& visit) const {
    if (lines_.isEmpty()) {
        visit.Rx.reset();
        return;
    }
    if (!visit.Rx) visit.Rx = MedRx();
    visit.Rx->Lines = lines_;
}

void QuickRxCard::setFrequent(QList<MedRxLine> frequent) {
    frequent_ = std::move(frequent);
    rebuild();
}

void QuickRxCard::setLastRx(std::optional<MedRx> last) {
    last_ = std::move(last);
    rebuild();
}

void QuickRxCard::setWide(bool wide) {
    if (wide == wide_) return;
    wide_ = wide;
    rebuild();
}

QWidget* QuickRxCard::lineRow(int) {
    return nullptr;
}

QCoro::Task<> QuickRxCard::repeat() {
    co_return;
}

void QuickRxCard::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) rebuild();
}

QCoro::Task<> QuickRxCard::search(QString) {
    co_return;
}
QCoro::Task<> QuickRxCard::pickDrug(DrugItem) {
    co_return;
}
QCoro::Task<> QuickRxCard::pickMine(MedMaterial) {
    co_return;
}
QCoro::Task<> QuickRxCard::toggleDrug(MedRxLine) {
    co_return;
}
QCoro::Task<> QuickRxCard::editLine(int) {
    co_return;
}
void QuickRxCard::clearSearch() {}
void QuickRxCard::rebuild() {}
QWidget* QuickRxCard::body() {
    return nullptr;
}
