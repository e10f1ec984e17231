/*
 * Turns the request to open a visit into one or two pushed screens. The stored status is read only
 * in quick mode with an id given, since screenFor needs it in no other case. A quick visit may end
 * in a handover, whose id replaces visitId before the full editor is pushed. The context is
 * checked again after each wait that further work follows.
 */
#include "ui/pages/visit/open_visit.h"

#include <QPointer>
#include <QVariant>

#include "data/store/med_store.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/quick_visit/quick_visit_page.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/toast_bar.h"
#include "ui/quick/quick_mode.h"

namespace open_visit {

VisitScreen screenFor(bool quickVisits, bool withId, std::optional<int> storedStatus) {
    if (!quickVisits) return VisitScreen::full;
    // Status 0 or no stored visit gives quick; a stored status of 1 or 2 falls through to full.
    if (!withId || !storedStatus || *storedStatus == 0) return VisitScreen::quick;
    return VisitScreen::full;
}

QCoro::Task<> openVisit(QWidget* context, MedPatient patient, std::optional<QString> visitId) {
    QPointer<QWidget> self(context);
    if (!self) co_return;
    // The notice shown belongs to the screen the visit is opened from, not to the visit.
    if (self->window()) ToastBar::dismiss(self->window());
    const bool quick = QuickMode::quickVisits();
    std::optional<int> status;
    if (quick && visitId) {
        auto reading = MedStore::getVisit(*visitId);
        const std::optional<MedVisit> stored = co_await reading;
        if (!self) co_return;
        if (stored) status = stored->Status;
    }
    if (screenFor(quick, visitId.has_value(), status) == VisitScreen::quick) {
        // A missing visit starts anew there.
        const std::optional<QString> shown = status ? visitId : std::nullopt;
        QCoro::Task<QVariant> showing = dialogs::push(self, new QuickVisitPage(patient, shown));
        const QVariant result = co_await showing;
        // The outer optional tells whether a handover was made at all, the inner one which visit
        // it names; an empty inner one still opens the full editor, without an id.
        const std::optional<std::optional<QString>> handover = QuickVisitPage::handoverOf(result);
        if (!self || !handover) co_return;
        visitId = *handover;
    }
    QCoro::Task<QVariant> showing =
        dialogs::push(self, new VisitPage(std::move(patient), std::move(visitId)));
    co_await showing;
}

}  // namespace open_visit
