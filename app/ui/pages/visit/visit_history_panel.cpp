/*
 * Sets a heading above the history widget it is handed and paints the shade and a one-pixel line
 * behind them. The line's place depends on the layout direction in two spots that must agree:
 * keepLineClear leaves the pixel free and paintEvent fills it.
 */
#include "ui/pages/visit/visit_history_panel.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/patient_history/patient_history.h"

VisitHistoryPanel::VisitHistoryPanel(PatientHistory* history, QWidget* parent)
    : KitWidget(parent), history_(history) {
    setObjectName(QStringLiteral("visitHistoryPanel"));
    setFixedWidth(kWidth);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    heading_ = new KitText(L::t(QStringLiteral("hist.title")), [] { return T::semi(15, C::title()); });
    heading_->setObjectName(QStringLiteral("visitHistoryTitle"));
    auto* head = new QWidget;
    auto* headBox = new QVBoxLayout(head);
    headBox->setContentsMargins(14, 12, 14, 4);
    headBox->addWidget(heading_);
    box->addWidget(head);
    // The stretch gives the record all height the heading leaves. Adding it to this layout also
    // makes the panel its parent, so it is deleted with the panel.
    box->addWidget(history_, 1);
    keepLineClear();
    restyle();
}

void VisitHistoryPanel::restyle() {
    // The record's own scrolling list fills with the panel's shade, not the page background.
    QPalette shade = palette();
    shade.setColor(QPalette::Window, C::coatShade());
    setPalette(shade);
    KitWidget::restyle();
}

void VisitHistoryPanel::keepLineClear() {
    // The first pixel of the start side is the panel's line.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left to right the margins are 1 on the left and 0 on the right; right to left they swap.
    layout()->setContentsMargins(rtl ? 0 : 1, 0, rtl ? 1 : 0, 0);
}

void VisitHistoryPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), C::coatShade());
    // At a width of 380 the line is at x = 0, or at x = 379 right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
    p.fillRect(QRect(x, 0, 1, height()), C::line());
}

void VisitHistoryPanel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) heading_->setText(L::t(QStringLiteral("hist.title")));
    // Painting reads the direction each time, but the margins are stored and must be set again.
    if (e->type() == QEvent::LayoutDirectionChange) keepLineClear();
    KitWidget::changeEvent(e);
}
