/*
 * Paints a debtor's card as one widget from three shaped texts. The constructor fixes the strings,
 * restyle() shapes them and drops the remembered sizes, and measuring and painting then work from
 * the shaped results. heightWith() and paintEvent() must agree on the margins, the gap and the
 * detail's line limit, or the text no longer fits the height the layout gave.
 */
#include "ui/pages/dues/due_row.h"

#include <QPainter>
#include <QStyle>
#include <QtMath>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/theme/c.h"

namespace {

constexpr double kDueRowGap = 6;  // between the name and the amount, and between the two lines
constexpr int kDueRowDetailLines = 2;

QString dueRowName(const MedDebtor& d) {
    return d.name.isEmpty() ? QStringLiteral("—") : d.name;
}

QString dueRowDetail(const MedDebtor& d) {
    // A file number below 1 means there is none to show: 0 gives the not-uploaded text, 7 gives
    // "#7".
    const QString file = d.fileNo < 1 ? L::t(QStringLiteral("med.notUploaded"))
                                      : QStringLiteral("#") + QString::number(d.fileNo);
    const QString since =
        d.oldestText.isEmpty() ? QString() : L::f(QStringLiteral("due.since"), {format::ymd(d.oldest())});
    return format::joinDot({file, d.phone, L::f(QStringLiteral("due.unpaid"), {d.count}), since});
}

}  // namespace

DueRow::DueRow(const MedDebtor& d, std::function<void()> onTap, QWidget* parent)
    : CoatCard(nullptr, CoatCardOptions{}, std::move(onTap), parent),
      name_(dueRowName(d)),
      amount_(format::n0(d.amount)),
      detail_(dueRowDetail(d)) {
    setAccessibleName(name_ + QLatin1Char(' ') + amount_);
    setAccessibleDescription(detail_);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // Shapes the texts for the first time; until then they are empty and topHeight_ is 0. A
    // virtual call from a constructor stops at this class, and the qualified name makes that
    // plain.
    DueRow::restyle();
}

void DueRow::restyle() {
    const Qt::LayoutDirection dir = layoutDirection();
    nameText_ = ShapedText(name_, T::semi(14), dir);
    amountText_ = ShapedText(amount_, T::bold(14, C::amber()), dir);
    detailText_ = ShapedText(detail_, T::muted(), dir);
    topHeight_ = std::max(nameText_.lineHeight(), amountText_.lineHeight());
    // Both were measured from the old shapes. They are dropped before the base class restyles, so
    // a size asked for from there on is worked out anew.
    hint_ = QSize();
    heights_.clear();
    CoatCard::restyle();
}

double DueRow::textWidth(int w) const {
    const QMargins m = options().margin + options().padding;
    // Held at 0 for a card narrower than its margins: 20 wide with 16 on each side would otherwise
    // give -12.
    return std::max(0, w - m.left() - m.right());
}

int DueRow::heightWith(double detail) const {
    const QMargins m = options().margin + options().padding;
    // Rounded up so that no part of a line is lost: 20.4 + 6 + 17.3 is 43.7 and becomes 44, before
    // the margins.
    return qCeil(topHeight_ + kDueRowGap + detail) + m.top() + m.bottom();
}

QSize DueRow::sizeHint() const {
    // An invalid size marks a hint not worked out since the last restyle().
    if (hint_.isValid()) return hint_;
    const QMargins m = options().margin + options().padding;
    const double natural = nameText_.naturalWidth() + kDueRowGap + amountWidth();
    const int w = qCeil(std::max(natural, detailText_.naturalWidth())) + m.left() + m.right();
    hint_ = QSize(w, heightForWidth(w));
    return hint_;
}

QSize DueRow::minimumSizeHint() const {
    const QMargins m = options().margin + options().padding;
    const int w = qCeil(amountWidth()) + m.left() + m.right();
    // At its narrowest the card is at its tallest. No card is drawn that narrow, so the detail is not
    // laid out for it: it takes all its lines there unless it fits on one.
    return {w, heightWith(detailText_.tallest(textWidth(w), kDueRowDetailLines))};
}

int DueRow::heightForWidth(int w) const {
    // Heights are kept per width, since layouts ask for the same ones repeatedly; the texts change
    // only in restyle(), which empties this.
    if (const auto kept = heights_.constFind(w); kept != heights_.cend()) return *kept;
    const int h = heightWith(detailText_.height(textWidth(w), kDueRowDetailLines));
    heights_.insert(w, h);
    return h;
}

void DueRow::paintEvent(QPaintEvent* e) {
    // The card goes first, so that the texts are painted over it.
    CoatCard::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QMargins m = options().margin + options().padding;
    const QRectF inner = QRectF(rect()).marginsRemoved(QMarginsF(m));
    const Qt::LayoutDirection dir = layoutDirection();
    const double top = topHeight_;
    // The amount keeps its whole width at the line's end; the name takes what is left, cut to one line.
    const double amount = std::min(amountWidth(), inner.width());
    const QRectF line(inner.left(), inner.top(), inner.width(), top);
    // Placed for left to right and mirrored otherwise: on a line from 0 to 200, an amount 50 wide
    // starts at 150, or at 0 when the layout runs right to left.
    const QRectF amountBox = QStyle::visualRect(
        dir, line.toRect(),
        QRect(qFloor(line.right() - amount), qFloor(line.top()), qCeil(amount), qCeil(top)));
    // With 200 inside and an amount of 50 the name gets 144; it gets 0 when the amount fills the
    // line.
    const double nameWidth = std::max(0.0, inner.width() - amount - kDueRowGap);
    const QRectF nameBox = QStyle::visualRect(
        dir, line.toRect(), QRect(qFloor(line.left()), qFloor(line.top()), qFloor(nameWidth), qCeil(top)));
    nameText_.paint(p, nameBox, 1, Qt::AlignLeading | Qt::AlignVCenter, dir);
    amountText_.paint(p, amountBox, 1, Qt::AlignLeading | Qt::AlignVCenter, dir);
    const QRectF detailBox(inner.left(), inner.top() + top + kDueRowGap, inner.width(),
                           inner.height() - top - kDueRowGap);
    detailText_.paint(p, detailBox, kDueRowDetailLines, Qt::AlignLeading | Qt::AlignTop, dir);
}
