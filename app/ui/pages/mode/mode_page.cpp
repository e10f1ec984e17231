/*
 * Shows two mode cards under a header and carries out a tap on either. A tap spawns wear(), which
 * saves the mode, dismisses the note and rebuilds the page, so that build() reads QuickMode again
 * and the selection follows the saved state. The page keeps no copy of the mode itself.
 */
#include "ui/pages/mode/mode_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/mode/mode_card.h"
#include "ui/pages/mode/mode_note.h"
#include "ui/parts/clinic_header.h"
#include "ui/quick/quick_mode.h"

namespace {
constexpr int modeDeviceGlyph = 58143;  // phone and computer
}

ModePage::ModePage(QWidget* parent) : BuiltWidget(parent) {
    setObjectName(QStringLiteral("mode-page"));
    rebuild();
}

QWidget* ModePage::build() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new ClinicHeader(L::t(QStringLiteral("qk.way"))));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 18, 16, 18);
    auto* column = new QWidget(body);
    // On a wider window the column stops at 560 and the layout centres it in the leftover space.
    column->setMaximumWidth(560);
    centre->addWidget(column);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    if (QuickMode::wasQuick()) col->addWidget(new ModeNote());
    QPointer<ModePage> self(this);
    // wear() is static and takes the guarded pointer by value, so the running task has its own
    // copy even after a rebuild removes the card that started it.
    auto* quick = new ModeCard(true, QuickMode::on(), [self] { Uncaught::spawn(wear(self, true)); });
    quick->setObjectName(QStringLiteral("modeTarvex"));
    col->addWidget(quick);
    auto* full = new ModeCard(false, !QuickMode::on(), [self] { Uncaught::spawn(wear(self, false)); });
    full->setObjectName(QStringLiteral("modeFull"));
    col->addWidget(full);
    auto* forYou = new IconLine(modeDeviceGlyph, L::t(QStringLiteral("qk.wayFor")), C::muted, 13);
    forYou->setObjectName(QStringLiteral("modeFor"));
    col->addWidget(forYou, 0, Qt::AlignHCenter);
    col->addStretch(1);

    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return page;
}

void ModePage::changeEvent(QEvent* event) {
    // The texts are fetched while building, so a new language needs a new build.
    if (event->type() == QEvent::LanguageChange) rebuild();
    BuiltWidget::changeEvent(event);
}

QCoro::Task<> ModePage::wear(QPointer<ModePage> page, bool quick) {
    // Tapping the mode already in use saves nothing, but still goes on to dismiss the note.
    if (quick != QuickMode::on()) {
        QCoro::Task<> switching = QuickMode::set(quick);
        co_await switching;
    }
    QCoro::Task<> dismissing = QuickMode::noteSeen();
    co_await dismissing;
    // The page may have been destroyed or hidden during the awaits; the saved choice then stands
    // without a rebuild or toast.
    if (!page || !page->isVisible()) co_return;
    page->rebuild();
    dialogs::toast(page, L::t(quick ? QStringLiteral("qk.mode") : QStringLiteral("qk.full")));
}
