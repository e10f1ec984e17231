/*
 * Measures and paints the rows of lab tests inside a single widget. measure() makes the styles and
 * takes the widths that hold for any row width; rowHeight() and paintRow() then share endWidth()
 * and lineHeights(), so the height reserved for a row matches what is painted in it. The value and
 * arrow get their full width first, and the name and facts wrap in what is left.
 */
#include "ui/pages/patient/patient_lab_list.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QtMath>
#include <algorithm>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/controls/text_widths.h"
#include "nuv_ui/theme/c.h"

namespace {

constexpr int kPllPadY = 7;
constexpr int kPllGap = 6;
// Between rows, as between the card's other items.
constexpr int kPllRowGap = 4;

}  // namespace

PatientLabList::PatientLabList(QList<Row> rows, std::function<void(int)> onTap, QWidget* parent)
    : PaintedRowList(kPllRowGap, std::move(onTap), parent) {
    rows_.reserve(rows.size());
    for (Row& r : rows) rows_.push_back(Entry{std::move(r)});
    // Keyboard focus is taken only when there is a row to press and a callback to run.
    setFocusPolicy(rows_.empty() || !tappable() ? Qt::NoFocus : Qt::StrongFocus);
    measure();
}

QString PatientLabList::rowKey(int index) const {
    return QStringLiteral("lab-series-") + rows_[index].texts.name;
}

int PatientLabList::indexOfKey(const QString& key) const {
    // If two tests share a name their keys are equal, and the first row is the one found.
    for (int i = 0; i < count(); ++i)
        if (rowKey(i) == key) return i;
    return -1;
}

QString PatientLabList::rowLabel(int index) const {
    if (index < 0 || index >= count()) return {};
    const Row& r = rows_[index].texts;
    QStringList spoken{r.name, r.facts, r.value, r.trend};
    // Drops the empty texts, so a row without facts or trend is not read out with blank lines.
    spoken.removeAll(QString());
    return spoken.join(QLatin1Char('\n'));
}

// Has to run again whenever fonts or colours change, because the styles and all the widths below
// are kept from here.
void PatientLabList::measure() {
    nameMade_ = T::semi(13.5);
    factsMade_ = T::reg(11.5, C::muted());
    trendMade_ = T::reg(11, C::muted());
    // Names and facts are shared word by word (units, dates, counts); values and arrows repeat whole,
    // and are measured exactly, since they are placed by their width.
    WordWidths names(nameMade_), facts(factsMade_);
    TextWidths whole;
    for (Entry& e : rows_) {
        // Each row brings its own value style, so the line height of the value is kept per row as
        // well.
        e.valueMade = e.texts.valueStyle();
        e.name = MeasuredText::of(e.texts.name, names);
        e.facts = MeasuredText::of(e.texts.facts, facts);
        e.value = e.texts.value.isEmpty() ? 0 : whole.of(e.texts.value, e.valueMade);
        e.trend = e.texts.trend.isEmpty() ? 0 : whole.of(e.texts.trend, trendMade_);
        e.valueLine = QFontMetricsF(e.valueMade.font()).height();
    }
    nameLine_ = QFontMetricsF(nameMade_.font()).height();
    factsLine_ = QFontMetricsF(factsMade_.font()).height();
    trendLine_ = QFontMetricsF(trendMade_.font()).height();
    // Told last, once the new measures are in place for the base to work with.
    rowsChanged();
}

void PatientLabList::restyle() {
    // Measured before the base restyles, so that the base does not meet sizes from the old fonts.
    measure();
    PaintedRowList::restyle();
}

int PatientLabList::endWidth(const Entry& e) const {
    // Rounded up with one pixel to spare, so a fraction cannot clip the text: a value 23.4 wide
    // takes 25. With an arrow 8.2 wide, taking 10, the end is 25 + 6 + 10 = 41.
    const int value = qCeil(e.value) + 1;
    return e.texts.trend.isEmpty() ? value : value + kPllGap + qCeil(e.trend) + 1;
}

std::pair<int, int> PatientLabList::lineHeights(const Entry& e, double w) const {
    return {e.name.height(e.texts.name, nameMade_, nameLine_, w),
            e.facts.height(e.texts.facts, factsMade_, factsLine_, w)};
}

int PatientLabList::rowHeight(int index, int w) const {
    const Entry& e = rows_[index];
    // At least 1, so a row narrower than its end part still gives the wrapping a positive width. A
    // row of 300 with an end of 41 leaves 253.
    const auto [name, facts] = lineHeights(e, std::max(1, w - kPllGap - endWidth(e)));
    const int trend = e.texts.trend.isEmpty() ? 0 : qCeil(trendLine_);
    // The tallest part decides: a name of 18 over facts of 15 beside a value of 20 gives 14 + 33 =
    // 47.
    return 2 * kPllPadY + std::max({name + facts, qCeil(e.valueLine), trend});
}

QSize PatientLabList::sizeHint() const {
    int width = 0;
    // The widest a row may need: within a kerning or two of its texts' own widths.
    for (const Entry& e : rows_)
        width = std::max(
            width, qCeil(std::max(e.name.bounds.high, e.facts.bounds.high)) + 1 + kPllGap + endWidth(e));
    // The height belongs to this same width, at which the texts have room for their upper bounds.
    return {width, heightForWidth(width)};
}

QSize PatientLabList::minimumSizeHint() const {
    int end = 0;
    for (const Entry& e : rows_) end = std::max(end, endWidth(e));
    // The width leaves the texts about two line heights beside the widest end part; the height is
    // that of the preferred width, not of this narrow one.
    return {qCeil(nameLine_ * 2) + kPllGap + end, heightForWidth(sizeHint().width())};
}

void PatientLabList::paintRow(QPainter& p, int index, const QRectF& box) const {
    const Entry& e = rows_[index];
    // Each row is laid out in its own box from the left, then mirrored for a right-to-left page.
    p.translate(0, box.top());
    const QRect row(0, 0, width(), qRound(box.height()));
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(C::line(), 1));
    // A pen 1 wide centred half a pixel above the bottom fills exactly the last pixel row.
    p.drawLine(QPointF(0, row.height() - 0.5), QPointF(row.width(), row.height() - 0.5));
    const Qt::LayoutDirection dir = layoutDirection();
    // Mirrors a box within the row but leaves its size alone, so all positions below can be worked
    // out as for left to right.
    const auto placed = [&row, dir](const QRectF& r) {
        return QRectF(QStyle::visualRect(dir, row, r.toAlignedRect()));
    };
    const int end = endWidth(e);
    const double textW = std::max(1, row.width() - kPllGap - end);
    const auto [name, facts] = lineHeights(e, textW);
    // Centres name and facts as one block; when they are the tallest part this comes to the top
    // padding of 7.
    const double textsTop = (row.height() - name - facts) / 2.0;
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignTop;
    text_block::paint(p, placed(QRectF(0, textsTop, textW, name)), e.texts.name, nameMade_, 0, true, start,
                      dir);
    // Empty facts are skipped here when their height is 0, and the name is then centred alone.
    if (facts > 0)
        text_block::paint(p, placed(QRectF(0, textsTop + name, textW, facts)), e.texts.facts, factsMade_, 0,
                          true, start, dir);
    // The value and the arrow read left to right in every language: the value first, at the row's end.
    double x = row.width() - end;
    const double valueW = qCeil(e.value) + 1;
    const QRectF valueBox = placed(QRectF(x, (row.height() - e.valueLine) / 2.0, valueW, e.valueLine));
    text_block::paint(p, valueBox, e.texts.value, e.valueMade, 1, false, Qt::AlignLeft | Qt::AlignVCenter,
                      Qt::LeftToRight);
    if (!e.texts.trend.isEmpty()) {
        x += valueW + kPllGap;
        const QRectF trendBox =
            placed(QRectF(x, (row.height() - trendLine_) / 2.0, qCeil(e.trend) + 1, trendLine_));
        text_block::paint(p, trendBox, e.texts.trend, trendMade_, 1, false, Qt::AlignLeft | Qt::AlignVCenter,
                          Qt::LeftToRight);
    }
}
