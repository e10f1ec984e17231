/*
 * Shows a list of materials as one text behind a glyph, and rebuilds that text from the kept items
 * when the language changes. For an empty list no child is made, so `text_` stays null and the
 * later methods test it.
 */
#include "ui/used/used_line.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStringList>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "ui/used/used_picker.h"

UsedLine::UsedLine(QList<UsedItem> items, QWidget* parent) : KitWidget(parent), items_(std::move(items)) {
    setObjectName(QStringLiteral("usedLine"));
    if (items_.isEmpty()) {
        // An explicit hide also holds when the parent is shown later, so the empty line takes no
        // room in a layout.
        hide();
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Top alignment keeps the glyph beside the first line when the text takes several.
    row->addWidget(new GlyphBox(UsedPicker::kMaterialsGlyph, 16, [] { return Cat::of(1); }), 0, Qt::AlignTop);
    text_ = new KitText(textOf(items_), [] { return T::reg(13, argb(NuvTheme::current().ink2)); });
    row->addWidget(text_, 1);
}

QString UsedLine::textOf(const QList<UsedItem>& items) {
    if (items.isEmpty()) return {};
    QStringList parts;
    for (const UsedItem& i : items) parts << i.text();
    return L::t(QStringLiteral("used.title")) + QStringLiteral(": ") + parts.join(QStringLiteral("\u060C "));
}

QString UsedLine::text() const {
    return text_ ? text_->text() : QString();
}

void UsedLine::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange && text_) text_->setText(textOf(items_));
    KitWidget::changeEvent(e);
}
