/*
 * Shows a given clinic day in a scrolling body under a titled header. The day is moved into the
 * view, so the page keeps no copy, and the stretch below holds the view at the top.
 */
#include "ui/pages/quick/clinic_today_page.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "ui/pages/quick/clinic_today_view.h"
#include "ui/parts/clinic_header.h"

ClinicTodayPage::ClinicTodayPage(ClinicDay day, QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("clinicTodayPage"));
    setHeader(new ClinicHeader(L::t(QStringLiteral("ct.title"))));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->addWidget(new ClinicTodayView(std::move(day)));
    col->addStretch();
    scroll->setWidget(content);
    setBody(scroll);
}

void ClinicTodayPage::changeEvent(QEvent* e) {
    // The title is translated when the header is built, so a new language needs a new header.
    if (e->type() == QEvent::LanguageChange) setHeader(new ClinicHeader(L::t(QStringLiteral("ct.title"))));
    PageFrame::changeEvent(e);
}
