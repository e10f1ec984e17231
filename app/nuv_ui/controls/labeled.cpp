/*
 * Stacks a caption over a given control in a vertical layout.
 */
#include "nuv_ui/controls/labeled.h"

#include <QVBoxLayout>

#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"

Labeled::Labeled(const QString& caption, QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    // The style is a function, so a rebuild reads the ink from the theme again.
    auto* label = new KitText(
        caption, [] { return T::reg(12.5, argb(NuvTheme::current().ink2)); }, this);
    label->setObjectName(QStringLiteral("labeledCaption"));
    box->addWidget(label);
    box->addWidget(child);
    // Maximum stops the pair growing taller than its hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}
