// PatientDashPage: the quick actions of quick mode, large tiles in rows of equal cells.
#include <QPointer>
#include <QVariantMap>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/theme/c.h"
#include "sync/sync_service.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/patient/patient_dues.h"
#include "ui/pages/patient_dash/patient_dash_page.h"
#include "ui/pages/print/print_page.h"
#include "ui/parts/big_square.h"
#include "ui/parts/equal_grid.h"

namespace {

constexpr int kQuickVisitGlyph = 57671, kQuickBookGlyph = 59512, kQuickPayGlyph = 61283;
constexpr int kQuickRxGlyph = 59565, kQuickFileGlyph = 59507;

}  // namespace

// Hands the flow's name and the patient to the "quickFlow" action and waits for it to end, then
// reads the summary again so that the cards show what the flow changed. The page can be destroyed
// during either wait, so self is tested after each one before a member is used.
QCoro::Task<> PatientDashPage::quickFlow(QString flow) {
    QPointer<PatientDashPage> self(this);
    auto running =
        main_screens::run(QStringLiteral("quickFlow"), this,
                          {{QStringLiteral("flow"), flow}, {QStringLiteral("patientId"), patientId_}});
    co_await running;
    if (!self) co_return;
    // Only a payment refreshes the pending count, and it does so before the summary is read.
    if (flow == QLatin1String("pay")) {
        auto counting = SyncService::refreshPending();
        co_await counting;
        if (!self) co_return;
    }
    auto reading = reload();
    co_await reading;
}

QWidget* PatientDashPage::quickActions(const PatientSummary& s, bool narrow) {
    const MedEssentials& med = AppSession::med();
    QPointer<PatientDashPage> self(this);
    // The booking and payment flows are offered once the application provides them.
    const bool flows = main_screens::hasAction(QStringLiteral("quickFlow"));
    QList<QWidget*> tiles;
    // Appends to tiles in call order, so the order of the blocks below is the order in the grid.
    // The list is captured by reference, which holds because the lambda is used only inside this
    // call.
    const auto tile = [&tiles, narrow](const QString& key, BigSquareArgs args) {
        args.height = narrow ? 112 : 128;
        auto* square = new BigSquare(std::move(args));
        square->setObjectName(key);
        tiles << square;
    };
    if (seesClinical() && med.canTreat)
        tile(QStringLiteral("qa-visit"),
             {kQuickVisitGlyph, 0, L::t(QStringLiteral("med.vNew")), {}, {}, 0, {}, [self] {
                  if (self) Uncaught::spawn(self->newVisit());
              }});
    if (flows && med.canBook() && med.clinic.state > 0)
        tile(QStringLiteral("qa-book"),
             {kQuickBookGlyph, 2, L::t(QStringLiteral("med.apBook")), {}, {}, 0, {}, [self] {
                  if (self) Uncaught::spawn(self->quickFlow(QStringLiteral("book")));
              }});
    // Stricter than booking: a clinic state of 1 passes the test above but not this one. The
    // amount owed is read once, for both the condition and the tile's text.
    if (const double owed = due(); flows && med.clinic.state == 2 && med.canBill() && owed > 0)
        tile(QStringLiteral("qa-pay"), {kQuickPayGlyph,
                                        8,
                                        L::t(QStringLiteral("med.billPay")),
                                        patient_dues::text(owed),
                                        C::okText(),
                                        0,
                                        {},
                                        [self] {
                                            if (self) Uncaught::spawn(self->quickFlow(QStringLiteral("pay")));
                                        }});
    if (seesClinical()) {
        // Takes the first match in the order of s.visits. A visit can lack Rx or have one without
        // lines; neither counts, and with no match there is no tile.
        const auto withRx = std::find_if(s.visits.begin(), s.visits.end(),
                                         [](const MedVisit& v) { return v.Rx && !v.Rx->Lines.isEmpty(); });
        if (withRx != s.visits.end())
            tile(QStringLiteral("qa-rx"),
                 {kQuickRxGlyph,
                  1,
                  L::t(QStringLiteral("qk.lastRx")),
                  dash::dayMonth(withRx->VisitDate.date()),
                  {},
                  0,
                  {},
                  [self, p = s.patient, v = *withRx] {
                      // The tile holds its own copies of the patient and the visit, so a tap does
                      // not depend on s still existing. The coroutine gets them as parameters,
                      // which live in its frame; captures would be lost with the temporary lambda
                      // at the first suspension.
                      if (self)
                          Uncaught::spawn(
                              [](QPointer<PatientDashPage> from, MedPatient p, MedVisit v) -> QCoro::Task<> {
                                  auto printing = dialogs::push(from, PrintPage::rx(p, v));
                                  co_await printing;
                              }(self, p, v));
                  }});
    }
    // The one tile without a condition, so the grid is never empty; the right to change cards
    // alters only its label.
    tile(QStringLiteral("qa-edit"),
         {kQuickFileGlyph,
          9,
          L::t(med.canCards() ? QStringLiteral("dash.edit") : QStringLiteral("dash.fullFile")),
          {},
          {},
          0,
          {},
          [self] {
              if (self) self->edit();
          }});
    // At most five tiles exist, so a wide page needs a single row: two tiles still get three
    // cells, four get four. A narrow page puts five tiles in rows of three and two.
    const int perRow = narrow ? 3 : std::clamp(static_cast<int>(tiles.size()), 3, 5);
    auto* grid = new EqualGrid(perRow, tiles, 10);
    grid->setObjectName(QStringLiteral("quickActions"));
    return grid;
}
