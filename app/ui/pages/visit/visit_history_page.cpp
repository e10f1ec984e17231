/*
 * Frames the patient history as a page of its own, with a translated title in its header band.
 */
#include "ui/pages/visit/visit_history_page.h"

#include <QEvent>

#include "core/l10n/l10n.h"
#include "ui/parts/clinic_header.h"

VisitHistoryPage::VisitHistoryPage(QString patientId, QString currentVisitId, PatientHistory::OnOpen onOpen,
                                   QWidget* parent)
    : PageFrame(parent) {
    setObjectName(QStringLiteral("visitHistoryPage"));
    head();
    setBody(new PatientHistory(std::move(patientId), std::move(currentVisitId), std::move(onOpen)));
}

void VisitHistoryPage::head() {
    setHeader(new ClinicHeader(L::t(QStringLiteral("hist.title"))));
}

void VisitHistoryPage::changeEvent(QEvent* e) {
    // Only the header is made anew for the new language; the body set in the constructor stays in
    // place.
    if (e->type() == QEvent::LanguageChange) head();
    PageFrame::changeEvent(e);
}
