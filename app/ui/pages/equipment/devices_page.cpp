/*
 * Builds the screen once, in the constructor: a header over either the device editor in a
 * scrolling card or, for a session that the admin check refuses, a closed panel that leaves
 * editor_ null.
 */
#include "ui/pages/equipment/devices_page.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/cards/coat_card.h"
#include "ui/pages/admin/admin_gate.h"
#include "ui/pages/equipment/devices_editor.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"

namespace {
QString devicesTitle() {
    return L::t(QStringLiteral("dev.title"));
}
}  // namespace

DevicesPage::DevicesPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("devicesPage"));
    setHeader(new ClinicHeader(devicesTitle()));
    if (const auto refused = admin_gate::refusal(AdminNeed::admin)) {
        setBody(admin_gate::closedPanel(devicesTitle(), *refused));
        return;
    }
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    editor_ = new DevicesEditor;
    col->addWidget(new CoatCard(editor_));
    col->addStretch();
    setBody(area);
}

void DevicesPage::changeEvent(QEvent* e) {
    // Only the header is replaced here; the body is not rebuilt, so text typed in the editor is
    // kept.
    if (e->type() == QEvent::LanguageChange) setHeader(new ClinicHeader(devicesTitle()));
    PageFrame::changeEvent(e);
}
