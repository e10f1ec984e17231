/*
 * Builds small widgets and hands them back without a parent, so the caller must place them in a
 * layout or own them. The containers take over the widgets given to them. Texts and fills receive
 * their style as a function, not as a value, so the colour can be read again from the current
 * theme.
 */
#include "ui/pages/patient_dash/dash_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "nuv_ui/cards/fill_box.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/text_styles.h"

namespace dash_parts {

QColor ink2() {
    return QColor::fromRgba(NuvTheme::current().ink2);
}

QWidget* label(const QString& text) {
    auto* t = new KitText(text, [] { return T::semi(12.5, ink2()); });
    t->setObjectName(QStringLiteral("dashLabel"));
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 8);
    col->addWidget(t);
    return w;
}

// The text keeps left-to-right order even in a right-to-left interface and stays on one line.
QWidget* code(const QString& text) {
    // The rounded neutral fill behind a code.
    auto* chip = new FillBox([] { return C::coatShade(); }, 6);
    chip->setObjectName(QStringLiteral("dashCode"));
    auto* box = new QHBoxLayout(chip);
    box->setContentsMargins(6, 2, 6, 2);
    auto* t = new KitText(text, [] { return T::semi(11.5, ink2()); });
    t->setObjectName(QStringLiteral("dashCodeText"));
    t->setLtr(true);
    t->setWrap(false);
    box->addWidget(t);
    // Holds the chip to its hint, so a wider layout does not stretch the fill beyond the code.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget* gap(const QList<QWidget*>& items, int space) {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    // Zeroed because the style's default margins would otherwise add space around the items.
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(space);
    // Adding an item makes `w` its parent, so it is deleted along with `w`.
    for (QWidget* item : items) col->addWidget(item);
    return w;
}

QWidget* row(const QList<QWidget*>& items, int space, int stretchAt) {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(space);
    // Only the item at `stretchAt` gets a stretch factor: with three items and 1, the middle one
    // grows.
    for (qsizetype i = 0; i < items.size(); ++i) box->addWidget(items[i], i == stretchAt ? 1 : 0);
    // With no stretching item, an empty stretch at the end takes the free width and keeps the
    // items together at the start.
    if (stretchAt < 0) box->addStretch(1);
    return w;
}

KitText* text(const QString& text, KitText::Style style, const QString& key) {
    auto* t = new KitText(text, std::move(style));
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

}  // namespace dash_parts
