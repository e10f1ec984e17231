// VisitPage: the patient's earlier record, beside the cards on a wide screen and behind a header
// button otherwise, and opening an earlier visit from it.
#include <QHBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "nuv_ui/controls/round_btn.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/visit/visit_history_page.h"
#include "ui/pages/visit/visit_history_panel.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/patient_history/patient_history.h"

namespace {

constexpr int kVisitHistoryGlyph = 59529;  // "history"
constexpr int kVisitWideFrom = 1100;

}  // namespace

bool VisitPage::historyShown() const {
    return !loading_ && !loadError_ && !patient_.Id.isEmpty() && medical();
}

bool VisitPage::historyWide() const {
    return historyShown() && window()->width() >= kVisitWideFrom;
}

PatientHistory::OnOpen VisitPage::openOldAction() {
    QPointer<VisitPage> self(this);
    return [self](const QString& id) {
        if (self) Uncaught::spawn(self->openOld(id));
    };
}

QWidget* VisitPage::historyButton() {
    QPointer<VisitPage> self(this);
    auto* button = new RoundBtn(
        kVisitHistoryGlyph,
        [self] {
            if (self) Uncaught::spawn(self->showHistory());
        },
        38, 20);
    button->setObjectName(QStringLiteral("visitHistory"));
    button->setTip(L::t(QStringLiteral("hist.title")));
    return button;
}

QWidget* VisitPage::besideHistory(QWidget* cards) {
    if (!historyWide()) return cards;
    // One panel for the screen's life: a redraw moves it into the new body instead of reading again.
    if (!historyPanel_)
        historyPanel_ = new VisitHistoryPanel(new PatientHistory(patient_.Id, visit_.Id, openOldAction()));
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(cards, 1);
    box->addWidget(historyPanel_);
    return row;
}

QCoro::Task<> VisitPage::showHistory() {
    auto showing = dialogs::push(this, new VisitHistoryPage(patient_.Id, visit_.Id, openOldAction()));
    co_await showing;
}

QCoro::Task<> VisitPage::openOld(QString visitId) {
    // Stacked on whatever is shown; closing it comes back there.
    auto showing = dialogs::push(this, new VisitPage(patient_, std::move(visitId)));
    co_await showing;
}
