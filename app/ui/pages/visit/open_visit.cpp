#include "ui/pages/visit/open_visit.h"

#include <QPointer>
#include <QVariant>

#include "ui/nav/dialogs.h"
#include "ui/pages/visit/visit_page.h"

namespace open_visit {

VisitScreen screenFor(bool quickVisits, bool withId, std::optional<int> storedStatus) {
    if (!quickVisits) return VisitScreen::full;
    if (!withId || !storedStatus || *storedStatus == 0) return VisitScreen::quick;
    return VisitScreen::full;
}

QCoro::Task<> openVisit(QWidget* context, MedPatient patient, std::optional<QString> visitId) {
    QPointer<QWidget> self(context);
    if (!self) co_return;
    QCoro::Task<QVariant> showing =
        dialogs::push(self, new VisitPage(std::move(patient), std::move(visitId)));
    co_await showing;
}

}  // namespace open_visit
