/*
 * Builds the small widgets that the claims screens and sheets share, so that amounts, entries and
 * buttons look alike. amountText() formats through money(), and sheetColumn() makes its title and
 * summary through text(). New widgets come back without a parent, so the caller has to put them
 * into a layout.
 */
#include "ui/pages/claims/claim_parts.h"

#include <QVBoxLayout>
#include "core/l10n/l10n.h"
#include "core/text/format.h"

#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/claims/claim_rules.h"

namespace claim_parts {

QColor blue() {
    return C::mean(0xFF1F5F99);
}

Pill* claimStatePill(const Js& batch) {
    const claim_rules::StateLook look = claim_rules::stateLook(batch);
    return dash::catPill(L::t(look.key), look.cat);
}

QString money(double amount) {
    return format::n0(amount);
}

KitText* amountText(double amount, KitText::Style style) {
    auto* t = new KitText(money(amount), std::move(style));
    // Keeps the digits and their sign in order when the page itself runs right to left.
    t->setLtr(true);
    t->setWrap(false);
    return t;
}

QVBoxLayout* sheetColumn(QWidget* sheet, const QString& title, const QString& summary) {
    // Installs the layout on the sheet, which must not have one yet.
    auto* col = new QVBoxLayout(sheet);
    col->setContentsMargins(16, 4, 16, 16);
    col->setSpacing(12);
    col->addWidget(text(title, [] { return T::bold(17); }));
    auto* line = text(summary, [] { return T::reg(13, C::muted()); });
    line->setObjectName(QStringLiteral("clmSheetSummary"));
    col->addWidget(line);
    return col;
}

Btn* sheetButton(const QString& label, BtnKind kind, const QString& key) {
    auto* b = new Btn(label, kind);
    b->setObjectName(key);
    b->setHeight(48);
    b->setFullWidth(true);
    return b;
}

Field* entry(const QString& key, const QString& text, int maxLength, bool amount) {
    FieldOptions o;
    o.maxLength = maxLength;
    // Changes only the keyboard and direction; the typed text is not checked here, so the caller
    // has to read and validate it.
    if (amount) {
        o.keyboard = KeyboardKind::decimal;
        o.ltr = true;
    }
    auto* f = new Field(text, o);
    f->setObjectName(key);
    return f;
}

KitText* text(const QString& words, KitText::Style style, int maxLines) {
    auto* t = new KitText(words, std::move(style));
    t->setMaxLines(maxLines);
    return t;
}

}  // namespace claim_parts
