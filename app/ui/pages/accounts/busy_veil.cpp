/*
 * Dims a page and shows a centred card with a spinner and a text. The veil is a child of the page
 * and starts hidden, so its owner sets the text, fits it with cover() and shows it. It does not
 * follow the page's size by itself, which is why cover() is needed again after a resize.
 */
#include "ui/pages/accounts/busy_veil.h"

#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/busy_ring.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"

namespace {
constexpr int kVeilCardWidth = 300;
}

BusyVeil::BusyVeil(QWidget* page) : KitWidget(page) {
    setObjectName(QStringLiteral("busy-veil"));
    // Taps on the veil stop here instead of reaching the cards below.
    setAttribute(Qt::WA_NoMousePropagation);
    auto* centre = new QVBoxLayout(this);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setSpacing(12);
    auto* spinner = new BusyRing(28, inner);
    spinner->setObjectName(QStringLiteral("busy-spinner"));
    col->addWidget(spinner, 0, Qt::AlignHCenter);
    text_ = new KitText(
        QString(), [] { return T::reg(14); }, inner);
    text_->setObjectName(QStringLiteral("busy-veil-text"));
    text_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(text_);
    CoatCardOptions card;
    card.padding = QMargins(24, 20, 24, 20);
    auto* coat = new CoatCard(inner, card);
    coat->setFixedWidth(kVeilCardWidth);
    centre->addStretch(1);
    centre->addWidget(coat, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    hide();
}

// The wrapping width is the card's 300 less the side padding of 24 + 24, so 252. A change to the
// card's width or padding must keep the 48 here in step.
void BusyVeil::setText(const QString& text) {
    text_->setText(text);
    // The card takes the height of the wrapped text; the layout does not ask the text for it.
    text_->setMinimumHeight(text_->heightForWidth(kVeilCardWidth - 48));
}

QString BusyVeil::text() const {
    return text_->text();
}

// Raising puts the veil above siblings that were added to the page after it.
void BusyVeil::cover() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    raise();
}

void BusyVeil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor veil = C::coat();
    // 153 of 255 is 0.6, so the page stays faintly visible.
    veil.setAlpha(153);
    p.fillRect(rect(), veil);
}
