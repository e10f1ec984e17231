/*
 * Paints one appointment as a rounded block with two text lines, and offers the line texts as
 * strings too. Colours come from stateLook, while Status decides whether the first line opens with
 * an icon or the start time and what the second line says. The first line is laid out by cutting
 * pieces off its two ends; the patient's name gets what remains, so it has to be drawn after them.
 */
#include "ui/pages/book/book_block.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/book/state_look.h"

namespace {

constexpr int kBlockWaitIcon = 59995;
constexpr int kBlockDoctorIcon = 61705;

QString blockKindText(const MedAppt& a) {
    return L::t(QStringLiteral("med.apK.") + a.Kind);
}

}  // namespace

BookBlock::BookBlock(MedAppt appt, int others, QDateTime now, QWidget* parent)
    : KitTap(parent), appt_(std::move(appt)), others_(others), now_(std::move(now)) {
    setObjectName(QStringLiteral("bk-") + appt_.Id);
    // secondLine reads appt_ and now_, which the initializer list has already filled at this
    // point.
    setAccessibleName(appt_.PatientName + QLatin1Char(' ') + secondLine());
}

QString BookBlock::firstLine() const {
    // Statuses 1 and 2 go without the time, matching paintEvent, which draws an icon in its place.
    const bool withTime = appt_.Status != 1 && appt_.Status != 2;
    return withTime ? format::hm(appt_.StartAt) + QLatin1Char(' ') + appt_.PatientName : appt_.PatientName;
}

QString BookBlock::badge() const {
    // Two others give "+2"; zero or less gives an empty string, and paintEvent then draws no pill.
    return others_ > 0 ? QStringLiteral("+") + QString::number(others_) : QString();
}

QString BookBlock::secondLine() const {
    const QString status = appt_rights::statusText(appt_, AppSession::med());
    switch (appt_.Status) {
        case 0:
            return blockKindText(appt_);
        case 1: {
            if (!appt_.ArrivedAt) return status;
            // Whole minutes, rounded down: 185 seconds gives 3. An arrival later than now_ would
            // come out negative and is shown as 0, and a very long wait stops at 999.
            const qint64 minutes = std::clamp<qint64>(appt_.ArrivedAt->secsTo(now_) / 60, 0, 999);
            return format::joinDot({status, L::f(QStringLiteral("book.waitMin"), {minutes})});
        }
        case 3:
            return format::joinDot({blockKindText(appt_), status});
        default:
            return status;
    }
}

void BookBlock::paintEvent(QPaintEvent*) {
    const StateLook look = book_views::stateLook(appt_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(3, 2, -3, -2);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    p.fillPath(shape, look.fill);
    if (look.border) {
        p.setPen(QPen(*look.border, 1));
        p.drawPath(shape);
    }
    paintHighlight(p);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = box.adjusted(8, 0, -8, 0);
    // The lines are 18 and 16 high, 34 together, so starting 17 above the centre centres the pair.
    // With the centre at 30 they cover 13 to 31 and 31 to 47.
    const double top = box.center().y() - 17;
    QRectF line1(inner.left(), top, inner.width(), 18);
    // Start-side pieces: the status icon, or the start time (always read left to right).
    auto takeStart = [&](double w) {
        // Cuts w off the start side and leaves a gap of 4. With line1 from 10 to 110, a width of
        // 16 gives 10 to 26 and leaves 30 to 110; right to left it gives 94 to 110 and leaves 10
        // to 90.
        QRectF piece = rtl ? QRectF(line1.right() - w, line1.top(), w, line1.height())
                           : QRectF(line1.left(), line1.top(), w, line1.height());
        if (rtl)
            line1.setRight(line1.right() - w - 4);
        else
            line1.setLeft(line1.left() + w + 4);
        return piece;
    };
    auto takeEnd = [&](double w) {
        // Does the same at the opposite end, so the piece taken first lies outermost.
        QRectF piece = rtl ? QRectF(line1.left(), line1.top(), w, line1.height())
                           : QRectF(line1.right() - w, line1.top(), w, line1.height());
        if (rtl)
            line1.setLeft(line1.left() + w + 4);
        else
            line1.setRight(line1.right() - w - 4);
        return piece;
    };
    const TextStyle nameStyle = T::semi(12.5, look.ink);
    if (appt_.Status == 1 || appt_.Status == 2) {
        glyph::paint(p, takeStart(16), appt_.Status == 1 ? kBlockWaitIcon : kBlockDoctorIcon, 15, look.ink);
    } else {
        // The font is set before measuring because fontMetrics follows the painter's current font;
        // the badge below needs the same order.
        p.setFont(nameStyle.font());
        const QString hm = format::hm(appt_.StartAt);
        // One pixel beyond the measured width leaves room for rounding.
        const QRectF piece = takeStart(p.fontMetrics().horizontalAdvance(hm) + 1);
        p.setPen(look.ink);
        QTextOption ltr(Qt::AlignVCenter | Qt::AlignLeft);
        ltr.setTextDirection(Qt::LeftToRight);
        p.drawText(piece, hm, ltr);
    }
    if (!badge().isEmpty()) {
        p.setFont(T::bold(11, look.ink).font());
        // The extra 10 gives about 5 on either side of the centred text.
        const double w = p.fontMetrics().horizontalAdvance(badge()) + 10;
        const QRectF pill = takeEnd(w);
        // A faint tint of the ink colour keeps the pill in tune with the block's state colours.
        QColor soft = look.ink;
        soft.setAlphaF(0.12);
        QPainterPath pillShape;
        pillShape.addRoundedRect(pill, 8, 8);
        p.fillPath(pillShape, soft);
        p.setPen(look.ink);
        p.drawText(pill, Qt::AlignCenter, badge());
    }
    // Taken after the badge, so with both present the tick sits on the inner side of it.
    if (appt_.Status == 3) glyph::paint(p, takeEnd(14), glyph::kTick, 13, look.ink);
    // Set again because the badge may have left its own font on the painter.
    p.setFont(nameStyle.font());
    p.setPen(look.ink);
    // The painter mirrors a leading alignment in right-to-left layouts.
    const int align = Qt::AlignVCenter | Qt::AlignLeading;
    // Elided to the width left after the pieces were cut, so a long name does not run under the
    // badge or tick.
    p.drawText(line1, align,
               p.fontMetrics().elidedText(appt_.PatientName, Qt::ElideRight, int(line1.width())));

    QColor second = look.ink;
    second.setAlphaF(0.9);
    p.setFont(T::reg(11, second).font());
    p.setPen(second);
    // Starts from inner, not line1, so the second line keeps the full width whatever was cut from
    // the first.
    const QRectF line2(inner.left(), top + 18, inner.width(), 16);
    p.drawText(line2, align, p.fontMetrics().elidedText(secondLine(), Qt::ElideRight, int(line2.width())));
}
