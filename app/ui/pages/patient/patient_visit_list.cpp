/*
 * Draws the visits as outlined boxes in a single widget, without a child widget per row. The
 * constructor moves the rows into entries, and measure() stores what does not depend on the width:
 * text measures and line heights. rowHeight() turns these into a height for a given width, and
 * paintRow() repeats the same sums to place the texts, so a change to padding or gaps must reach
 * both. Rows are addressed by index from 0 to count() - 1, which is checked in rowLabel() but not
 * in headStyle() or row().
 */
#include "ui/pages/patient/patient_visit_list.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"

namespace {

// Each row is drawn as the kit's outlined box of two wrapped texts: padding, corner, line gap.
constexpr int kPvlPadX = 12;
constexpr int kPvlPadY = 10;
constexpr double kPvlRadius = 10;
constexpr int kPvlLineGap = 2;
// Between rows, as between the card's other items.
constexpr int kPvlRowGap = 6;

}  // namespace

PatientVisitList::PatientVisitList(QList<Row> rows, std::function<void(const QString&)> onTap,
                                   QWidget* parent)
    : PaintedRowList(
          kPvlRowGap,
          // The action may delete this list: it gets the id as a copy.
          [this, onTap = std::move(onTap)](int index) {
              // An empty `onTap` is allowed: the tap then does nothing.
              if (onTap) onTap(QString(rows_[index].texts.id));
          },
          parent) {
    rows_.reserve(rows.size());
    // `rows` is the constructor's own copy, so its strings can be moved out. The non-const loop
    // detaches it first if the caller still shares the data.
    for (Row& r : rows) rows_.push_back(Entry{std::move(r)});
    // Without rows there is nothing to select, so the list stays out of the Tab order. Set once,
    // as rows are added only here.
    setFocusPolicy(rows_.empty() ? Qt::NoFocus : Qt::StrongFocus);
    // Comes after the rows are stored, since it writes the measures into each entry.
    measure();
}

QStringList PatientVisitList::rowIds() const {
    QStringList ids;
    ids.reserve(count());
    for (const Entry& e : rows_) ids << e.texts.id;
    return ids;
}

// A linear search: with duplicate ids the lowest index wins.
int PatientVisitList::indexOf(const QString& id) const {
    for (int i = 0; i < count(); ++i)
        if (rows_[i].texts.id == id) return i;
    return -1;
}

TextStyle PatientVisitList::headStyle(int index) const {
    return rows_[index].texts.cancelled ? alertMade_ : headMade_;
}

QString PatientVisitList::rowLabel(int index) const {
    if (index < 0 || index >= count()) return {};
    const Row& r = rows_[index].texts;
    return r.facts.isEmpty() ? r.head : r.head + QLatin1Char('\n') + r.facts;
}

void PatientVisitList::measure() {
    headMade_ = T::semi(13.5, C::ink());
    // Differs from headMade_ in colour only, so widths and line height measured with headMade_
    // hold for cancelled rows too.
    alertMade_ = T::semi(13.5, QColor::fromRgba(NuvTheme::current().dark ? 0xFFF07A70 : 0xFFD8434E));
    factsMade_ = T::reg(12.5, C::muted());
    // One measurer per style, shared by all rows. The fonts differ in size, so heads and facts
    // cannot share one.
    WordWidths heads(headMade_), facts(factsMade_);
    for (Entry& e : rows_) {
        e.head = MeasuredText::of(e.texts.head, heads);
        e.facts = MeasuredText::of(e.texts.facts, facts);
    }
    headLine_ = QFontMetricsF(headMade_.font()).height();
    factsLine_ = QFontMetricsF(factsMade_.font()).height();
    // Last, because rowHeight() reads the measures set above.
    rowsChanged();
}

// The new fonts are measured before the base restyles, so it does not work with old heights.
void PatientVisitList::restyle() {
    measure();
    PaintedRowList::restyle();
}

int PatientVisitList::rowHeight(int index, int w) const {
    const Entry& e = rows_[index];
    // Never below 1, so a width of 24 or less still gives the texts a positive width to wrap to.
    const double inner = std::max(1, w - 2 * kPvlPadX);
    const int head = e.head.height(e.texts.head, headMade_, headLine_, inner);
    const int facts = e.facts.height(e.texts.facts, factsMade_, factsLine_, inner);
    // The line gap counts only when there are facts. With a head of 17 and facts of 15 the row is
    // 20 + 17 + 2 + 15 = 54 high; without facts it is 37.
    return 2 * kPvlPadY + head + (facts > 0 ? kPvlLineGap + facts : 0);
}

QSize PatientVisitList::sizeHint() const {
    double widest = 0;
    // The widest a row may need: within a kerning or two of its texts' own widths.
    for (const Entry& e : rows_) widest = std::max({widest, e.head.bounds.high, e.facts.bounds.high});
    // Rounded up plus one spare pixel, so that rounding does not wrap the longest text: 180.3
    // gives 181 + 1 + 24 = 206. An empty list gives 25.
    const int width = qCeil(widest) + 1 + 2 * kPvlPadX;
    return {width, heightForWidth(width)};
}

QSize PatientVisitList::minimumSizeHint() const {
    // The width may shrink to two head line heights plus padding, but the height is the one needed
    // at the hinted width, not at this narrow one.
    return {2 * kPvlPadX + qCeil(headLine_ * 2), heightForWidth(sizeHint().width())};
}

QPainterPath PatientVisitList::rowShape(const QRectF& box) const {
    QPainterPath path;
    path.addRoundedRect(box, kPvlRadius, kPvlRadius);
    return path;
}

void PatientVisitList::paintRow(QPainter& p, int index, const QRectF& box) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Entry& entry = rows_[index];
    // Must match the inner width in rowHeight(), or the texts would wrap differently from the
    // height reserved for them.
    const double w = std::max(1, width() - 2 * kPvlPadX);
    p.setPen(QPen(C::line(), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inward, so the 1 px pen covers whole pixels and its outer edge follows
    // rowShape(); the radius shrinks by the same half.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kPvlRadius - 0.5, kPvlRadius - 0.5);
    const int head = entry.head.height(entry.texts.head, headMade_, headLine_, w);
    const int facts = entry.facts.height(entry.texts.facts, factsMade_, factsLine_, w);
    paintText(p, QRectF(kPvlPadX, box.top() + kPvlPadY, w, head), entry.texts.head, entry.head,
              headStyle(index));
    if (facts > 0)
        paintText(p, QRectF(kPvlPadX, box.top() + kPvlPadY + head + kPvlLineGap, w, facts), entry.texts.facts,
                  entry.facts, factsMade_);
}

void PatientVisitList::paintText(QPainter& p, const QRectF& box, const QString& text, const MeasuredText& m,
                                 const TextStyle& style) const {
    // As a label draws it: centred in its whole-pixel box and cut at the box's edges (a hook or a
    // descender that reaches past them is not drawn).
    p.save();
    // Intersecting keeps any clip already set on the painter; replacing it could draw outside that
    // area.
    p.setClipRect(box, Qt::IntersectClip);
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    if (m.oneLine(text, style, box.width()))
        text_block::paintLine(p, box, text, style, align, layoutDirection());
    else
        text_block::paint(p, box, text, style, 0, true, align, layoutDirection());
    p.restore();
}
