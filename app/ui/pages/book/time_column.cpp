/*
 * Draws the times beside a grid's rows. The size is fixed at construction from the row count, and
 * labels() works out which rows carry a time, which paintEvent() then places by row.
 */
#include "ui/pages/book/time_column.h"

#include <QPainter>

#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/book/book_views.h"

TimeColumn::TimeColumn(WorkHours view, int rows, QWidget* parent)
    : QWidget(parent), view_(std::move(view)), rows_(rows) {
    setFixedSize(kWidth, rows * book_views::kRowHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QMap<int, QString> TimeColumn::labels() const {
    QMap<int, QString> out;
    for (int i = 0; i < rows_; ++i) {
        // From 510 in 30-minute slots, row 0 reads 08:30, row 1 09:00 and row 3 10:00; row 2 gets
        // no label.
        const int m = view_.from + i * view_.slot;
        if (i == 0 || m % 60 == 0)
            out.insert(i, format::two(m / 60) + QLatin1Char(':') + format::two(m % 60));
    }
    return out;
}

void TimeColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(T::reg(11, C::muted()).font());
    p.setPen(C::muted());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QTextOption ltr(Qt::AlignTop | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    ltr.setTextDirection(Qt::LeftToRight);
    const QMap<int, QString> all = labels();
    for (auto it = all.begin(); it != all.end(); ++it) {
        // The box is 54 px wide, so right-to-left it ends at 54 and leaves the 10 px on the right.
        const QRectF box(rtl ? 0 : 10, it.key() * book_views::kRowHeight + 3, kWidth - 10, 20);
        p.drawText(box, it.value(), ltr);
    }
}
