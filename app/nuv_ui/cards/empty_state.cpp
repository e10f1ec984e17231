/*
 * Lays out an illustration, a title and, when given, a message and an action button in a centred
 * column that scrolls when the space is too low. The illustration is painted in a fixed box, with
 * positions measured from the start or end side. Its later shapes cover earlier ones, so the badge
 * comes last.
 */
#include "nuv_ui/cards/empty_state.h"

#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"

EmptyArt::EmptyArt(int icon, int cat, std::optional<int> badgeIcon, std::optional<int> badgeCat,
                   QWidget* parent)
    : KitWidget(parent), icon_(icon), cat_(cat), badgeIcon_(badgeIcon), badgeCat_(badgeCat) {
    setFixedSize(150, 132);
}

void EmptyArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are given from the start side; mirror them for right to left.
    auto at = [&](double start, double top, double size) {
        // In the width of 150, a dot with start 4 and size 12 has its left edge at 4, or at 150 -
        // 4 - 12 = 134 from right to left.
        return QRectF(rtl ? width() - start - size : start, top, size, size);
    };
    // Turns a distance from the end into one from the start: end 8 and size 9 give 133, which
    // mirrors to a left edge of 8.
    auto atEnd = [&](double end, double top, double size) { return at(width() - end - size, top, size); };
    const QRgb base = PicColors::base(cat_);
    p.setPen(Qt::NoPen);
    // 15 + 120 + 15 is the full width, so the disc stays in place in both directions.
    const QRectF disc = at(15, 4, 120);
    p.setBrush(Cat::soft(cat_));
    p.drawEllipse(disc);
    glyph::paint(p, disc, icon_, 60, PicColors::of(cat_));
    const QRgb coat = C::coat().rgba();
    p.setBrush(argb(colors::blend(colors::withOpacity(base, 0.22), coat)));
    p.drawEllipse(at(4, 26, 12));
    p.setBrush(argb(colors::blend(colors::withOpacity(base, 0.32), coat)));
    p.drawEllipse(atEnd(8, 8, 9));
    if (badgeIcon_) {
        const QRectF badge = atEnd(16, height() - 2 - 44, 44);
        p.setPen(QPen(C::coat(), 3));
        p.setBrush(argb(PicColors::base(badgeCategory())));
        // The outline is 3 wide and centred on its path, so moving the path in by 1.5 keeps the
        // whole ring inside the 44 square.
        p.drawEllipse(badge.adjusted(1.5, 1.5, -1.5, -1.5));
        glyph::paint(p, badge, *badgeIcon_, 24, Qt::white);
    }
}

EmptyState::EmptyState(int icon, int cat, const QString& title, EmptyStateOptions o, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The page grows with the viewport, which gives the stretches above and below the column equal
    // room to centre it.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 28, 24, 28);
    outer->addStretch();
    auto* col = new QWidget(page);
    col->setMaximumWidth(360);
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(new EmptyArt(icon, cat, o.badgeIcon, o.badgeCat, col), 0, Qt::AlignHCenter);
    box->addSpacing(12);
    auto* head = new KitText(
        title, [] { return T::bold(16.5); }, col);
    head->setObjectName(QStringLiteral("emptyTitle"));
    head->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    box->addWidget(head);
    if (!o.message.isEmpty()) {
        box->addSpacing(6);
        auto* msg = new KitText(
            o.message, [] { return T::reg(13.5, C::muted()); }, col);
        msg->setObjectName(QStringLiteral("emptyMessage"));
        msg->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        box->addWidget(msg);
    }
    // The button needs both a label and a callback; with one of them missing, its gap is left out
    // too.
    if (!o.actionLabel.isEmpty() && o.onAction) {
        box->addSpacing(14);
        auto* btn = new Btn(o.actionLabel, o.actionPrimary ? BtnKind::primary : BtnKind::ghost, col);
        btn->setObjectName(QStringLiteral("emptyAction"));
        btn->setIcon(o.actionIcon);
        btn->setHeight(44);
        btn->setOnPressed(o.onAction);
        box->addWidget(btn, 0, Qt::AlignHCenter);
    }
    outer->addWidget(col, 0, Qt::AlignHCenter);
    outer->addStretch();
    setWidget(page);
    // QScrollArea::setWidget() turns on the page's background filling, so it has to be turned off
    // after that call.
    page->setAutoFillBackground(false);
}
