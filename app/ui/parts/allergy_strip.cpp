/*
 * Keeps the allergy texts that are not blank and draws them as wrapped white text beside a warning
 * glyph. heightForWidth and paintEvent both lay the text out through layoutFor at the same text
 * width, so the height asked for matches what is drawn. The document is made anew at each call, so
 * no stored layout has to follow a change of language or direction. With no text left, the strip
 * hides and both methods return early.
 */
#include "ui/parts/allergy_strip.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <cmath>

#include "core/l10n/l10n.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"

namespace {
constexpr double kAllergyPadX = 14, kAllergyPadY = 10, kAllergyStripIcon = 20, kAllergyStripGap = 8;

QString joined(const QStringList& items) {
    return items.join(QStringLiteral("، "));
}
QString label() {
    return L::t(QStringLiteral("med.allergies")) + QStringLiteral(": ");
}
}  // namespace

AllergyStrip::AllergyStrip(QStringList allergies, QWidget* parent) : KitWidget(parent) {
    setObjectName(QStringLiteral("allergyStrip"));
    for (const QString& a : allergies)
        if (!a.trimmed().isEmpty()) shown_.append(a);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sp.setHeightForWidth(!shown_.isEmpty());
    setSizePolicy(sp);
    // shown_ is filled only here, so an empty strip stays empty; the fixed height of 0 holds even
    // if a parent shows it again.
    if (shown_.isEmpty()) {
        setFixedHeight(0);
        hide();
    }
    setAccessibleName(text());
}

QString AllergyStrip::text() const {
    return shown_.isEmpty() ? QString() : label() + joined(shown_);
}

std::unique_ptr<QTextDocument> AllergyStrip::layoutFor(double textWidth) const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    QTextOption opt = doc->defaultTextOption();
    opt.setTextDirection(layoutDirection());
    // A word is broken only when it is wider than a whole line, so a long name cannot run out of
    // the strip.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(opt);
    QTextCursor cur(doc.get());
    QTextCharFormat bold, regular;
    bold.setFont(T::bold(14, Qt::white).font());
    bold.setForeground(QColor(Qt::white));
    regular.setFont(T::reg(14, Qt::white).font());
    regular.setForeground(QColor(Qt::white));
    // Inserted as plain runs: the texts come from records and are never read as markup.
    cur.insertText(label(), bold);
    cur.insertText(joined(shown_), regular);
    // QTextDocument takes a width of -1 as no limit, so a strip narrower than its paddings and
    // icon is held to 1.
    doc->setTextWidth(std::max(1.0, textWidth));
    return doc;
}

int AllergyStrip::heightForWidth(int w) const {
    if (shown_.isEmpty()) return 0;
    const double h = layoutFor(w - 2 * kAllergyPadX - kAllergyStripIcon - kAllergyStripGap)->size().height();
    // A single line lower than the icon still gets the icon's 20, so the strip is at least 20 + 2
    // * 10 = 40 high.
    return int(std::ceil(std::max(h, kAllergyStripIcon) + 2 * kAllergyPadY));
}

QSize AllergyStrip::sizeHint() const {
    return {360, heightForWidth(360)};
}

void AllergyStrip::restyle() {
    setAccessibleName(text());
    KitWidget::restyle();
}

void AllergyStrip::paintEvent(QPaintEvent*) {
    if (shown_.isEmpty()) return;
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kFill));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double W = width();
    const double textW = W - 2 * kAllergyPadX - kAllergyStripIcon - kAllergyStripGap;
    auto doc = layoutFor(textW);
    const double textH = doc->size().height();
    const double rowH = std::max(textH, kAllergyStripIcon);
    // The icon stands at the start side: 360 wide, right to left, its left edge is 360 - 14 - 20 =
    // 326 and the text begins at 14; left to right, the icon is at 14 and the text at 42.
    const QRectF icon(rtl ? W - kAllergyPadX - kAllergyStripIcon : kAllergyPadX,
                      kAllergyPadY + (rowH - kAllergyStripIcon) / 2, kAllergyStripIcon, kAllergyStripIcon);
    glyph::paint(p, icon, kWarningGlyph, kAllergyStripIcon, Qt::white);
    p.save();
    p.translate(rtl ? kAllergyPadX : kAllergyPadX + kAllergyStripIcon + kAllergyStripGap,
                kAllergyPadY + (rowH - textH) / 2);
    doc->drawContents(&p);
    p.restore();
}
