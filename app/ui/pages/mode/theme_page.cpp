/*
 * Wraps the kit's palette grid in a page and supplies its texts and callbacks. Picking a palette
 * goes through ThemeChoice and ends in a rebuild, while the header button only asks the current
 * grid to shuffle. Each build makes a new grid, and grid_ is moved on to it.
 */
#include "ui/pages/mode/theme_page.h"

#include <QEvent>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/nuv_theme_grid.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/clinic_header.h"
#include "ui/theme/theme_choice.h"

ThemePage::ThemePage(QWidget* parent) : BuiltWidget(parent) {
    setObjectName(QStringLiteral("theme-page"));
    rebuild();
}

QWidget* ThemePage::build() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The button sits inside this page and goes with it, so capturing this directly is enough
    // here.
    auto* shuffling = new RoundBtn(kShuffleGlyph, [this] { shuffle(); });
    shuffling->setObjectName(QStringLiteral("themeShuffle"));
    shuffling->setTip(L::t(QStringLiteral("theme.shuffle")));
    col->addWidget(new ClinicHeader(L::t(QStringLiteral("theme.title")), std::nullopt, {shuffling}));

    QPointer<ThemePage> self(this);
    NuvThemeGridArgs args;
    args.nameOf = [](const NuvPalette& p) { return ThemeChoice::name(p); };
    args.onApply = [self](const NuvPalette& p) -> QCoro::Task<> {
        QCoro::Task<> choosing = ThemeChoice::choose(p);
        co_await choosing;
        if (self && self->isVisible()) self->rebuild();
    };
    args.shuffleLabel = L::t(QStringLiteral("theme.shuffle"));
    args.defaultCaption = L::t(QStringLiteral("theme.original"));
    args.darkCaption = L::t(QStringLiteral("theme.darkTag"));
    args.onShuffled = [self](const NuvPalette& p) {
        if (self && self->isVisible())
            dialogs::toast(self, L::f(QStringLiteral("theme.now"), {ThemeChoice::name(p)}));
    };
    // Replaced on each build, so that shuffle() and grid() reach the newest grid; as a QPointer it
    // turns null if that grid is destroyed.
    grid_ = new NuvThemeGrid(std::move(args));
    grid_->setObjectName(QStringLiteral("themeGrid"));
    col->addWidget(grid_, 1);
    return page;
}

void ThemePage::shuffle() {
    if (!grid_ || !grid_->isVisible()) return;
    // The shuffle is a task, so it is spawned and this call returns without waiting for its end.
    Uncaught::spawn(grid_->shuffle());
}

void ThemePage::changeEvent(QEvent* event) {
    // Titles and captions were translated during the build and would otherwise stay in the old
    // language.
    if (event->type() == QEvent::LanguageChange) rebuild();
    BuiltWidget::changeEvent(event);
}
