/*
 * Loads the catalogue once, then takes the earlier lines one by one, waiting for each answer so
 * that two allergy questions are never open together.
 */
#include "ui/pages/visit/rx_repeat.h"

#include <QPointer>
#include <QWidget>

#include "data/store/med_ref.h"
#include "ui/pages/visit/rx_allergy_question.h"
#include "ui/pages/visit/visit_rx.h"

namespace rx_repeat {

QCoro::Task<QList<MedRxLine>> linesToAdd(QWidget* over, QList<MedRxLine> earlier, QStringList allergies,
                                         QList<MedRxLine> present, Present presentLines) {
    QPointer<QWidget> screen(over);
    auto loading = MedRef::drugs();
    const QList<DrugItem> catalogue = co_await loading;
    QList<MedRxLine> taken;
    for (const MedRxLine& line : earlier) {
        if (!screen) break;
        // Looking in taken as well catches a drug listed twice in the earlier prescription. A
        // refused line is not in taken, so its duplicate is asked about again.
        if (presentLines == Present::skipped && (visit_rx::hasDrug(present, line.Drug, line.Strength) ||
                                                 visit_rx::hasDrug(taken, line.Drug, line.Strength)))
            continue;
        auto asking =
            rx_allergy_question::allows(screen, visit_rx::ofLine(line, catalogue), allergies, line.Drug);
        const bool allowed = co_await asking;
        if (allowed) taken << line;
    }
    co_return taken;
}

}  // namespace rx_repeat
