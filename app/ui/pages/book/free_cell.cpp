/*
 * Draws one free slot as a dashed box with a plus, followed by the start time when asked, and
 * passes a tap on with that start only while the slot lasts.
 */
#include "ui/pages/book/free_cell.h"

#include <QPainter>

#include "core/env/clock.h"
#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/book/dash_painter.h"

namespace {
constexpr int kFreeCellPlus = 57669;
}

FreeCell::FreeCell(QDateTime start, QDateTime end, QString label, bool showTime,
                   std::function<void(QDateTime)> onTap, QWidget* parent)
    : KitTap(parent), start_(std::move(start)), end_(std::move(end)), showTime_(showTime) {
    setAccessibleName(label);
    setOnTap([this, onTap = std::move(onTap)] {
        // The grid may have been drawn before the slot ended.
        if (Clock::now() < end_ && onTap) onTap(start_);
    });
}

void FreeCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -2);
    p.save();
    // DashPainter draws from the origin, so the painter is moved to the box; a plain move still
    // lets it copy its kept picture.
    p.translate(box.topLeft());
    DashPainter::paintAt(p, box.size());
    p.restore();
    paintHighlight(p);
    const QColor tone = C::tone(0xFF557670);
    if (!showTime_) {
        glyph::paint(p, box, kFreeCellPlus, 16, tone);
        return;
    }
    const QString hm = format::hm(start_);
    p.setFont(T::semi(11.5, tone).font());
    const double textW = p.fontMetrics().horizontalAdvance(hm);
    // Plus, gap and time are centred as one group: a 30 px text makes 50, so around x = 60 it
    // starts at 35, with the text at 55, or in a right-to-left layout the text at 35 and the plus
    // at 69.
    const double total = 16 + 4 + textW;
    const double left = box.center().x() - total / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon(rtl ? left + textW + 4 : left, box.top(), 16, box.height());
    const QRectF text(rtl ? left : left + 20, box.top(), textW + 1, box.height());
    glyph::paint(p, icon, kFreeCellPlus, 16, tone);
    p.setPen(tone);
    QTextOption ltr(Qt::AlignCenter);
    // The time reads left to right even when the layout is mirrored.
    ltr.setTextDirection(Qt::LeftToRight);
    p.drawText(text, hm, ltr);
}
