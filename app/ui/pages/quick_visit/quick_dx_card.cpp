#include "ui/pages/quick_visit/quick_dx_card.h"

#include <QEvent>
#include <QVBoxLayout>

#include "data/records/med_templates.h"
#include "data/store/med_ref.h"

QuickDxCard::QuickDxCard(const MedVisit& visit, bool wide, QWidget* parent)
    : QWidget(parent), dx_(visit.Dx), specialty_(QStringLiteral("general")), wide_(wide) {
    for (const MedTemplate& t : MedTemplates::all())
        if (t.id == visit.Template) specialty_ = t.id;
    search_ = [](QString query, QString specialty, int max) {
        return MedRef::searchIcd(query, specialty, max);
    };
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void QuickDxCard::writeInto(MedVisit& visit) const {
    visit.Dx = dx_;
}

void QuickDxCard::setFrequent(QList<MedDx> frequent) {
    frequent_ = std::move(frequent);
    rebuild();
}

void QuickDxCard::setWide(bool wide) {
    if (wide == wide_) return;
    wide_ = wide;
    rebuild();
}

void QuickDxCard::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) rebuild();
}

QCoro::Task<> QuickDxCard::search(QString) {
    co_return;
}

void QuickDxCard::pick(const MedDx&) {}

void QuickDxCard::toggle(const MedDx&) {}

void QuickDxCard::rebuild() {}

QWidget* QuickDxCard::body() {
    return nullptr;
}
