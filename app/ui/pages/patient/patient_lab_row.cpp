/*
 * Shows one lab test as a tappable widget with its name and facts at the start and its value and
 * trend arrow at the end. Styles lead to natural widths, and these to heights, which are cached
 * per width until the next measuring. Sizing and painting go through the same endWidth() and
 * lineHeights(), so the text wraps in the paint just as it did when the height was asked for.
 */
#include "ui/pages/patient/patient_lab_row.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QtMath>
#include <algorithm>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/controls/text_widths.h"
#include "nuv_ui/theme/c.h"

namespace {

constexpr int kPlrPadY = 7;
constexpr int kPlrGap = 6;

}  // namespace

PatientLabRow::PatientLabRow(Texts texts, Style valueStyle, std::function<void()> onTap, TextWidths* widths,
                             QWidget* parent)
    : KitTap(parent), texts_(std::move(texts)), valueStyle_(std::move(valueStyle)) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped names would not get
    // their extra lines.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    QStringList spoken{texts_.name, texts_.facts, texts_.value, texts_.trend};
    spoken.removeAll(QString());
    setAccessibleName(spoken.join(QLatin1Char('\n')));
    setOnTap(std::move(onTap));
    // Needs texts_ and valueStyle_ in place. The widths helper is passed down for this one
    // measuring and is not stored by it.
    makeStyles(widths);
}

void PatientLabRow::makeStyles(TextWidths* widths) {
    nameMade_ = T::semi(13.5);
    factsMade_ = T::reg(11.5, C::muted());
    // Called anew on each restyle, so the value's style can follow the current theme.
    valueMade_ = valueStyle_();
    trendMade_ = T::reg(11, C::muted());
    measure(widths);
}

void PatientLabRow::measure(TextWidths* widths) {
    const auto natural = [widths](const QString& text, const TextStyle& style) {
        if (text.isEmpty()) return 0.0;
        // With a helper the widths come from it; without one each text is measured directly.
        return widths ? widths->of(text, style) : text_block::naturalWidth(text, style);
    };
    nameNatural_ = natural(texts_.name, nameMade_);
    factsNatural_ = natural(texts_.facts, factsMade_);
    valueNatural_ = natural(texts_.value, valueMade_);
    trendNatural_ = natural(texts_.trend, trendMade_);
    nameLine_ = QFontMetricsF(nameMade_.font()).height();
    factsLine_ = QFontMetricsF(factsMade_.font()).height();
    valueLine_ = QFontMetricsF(valueMade_.font()).height();
    // Zero without an arrow, so heightForWidth() can take the maximum without asking again whether
    // there is one.
    trendLine_ = texts_.trend.isEmpty() ? 0 : QFontMetricsF(trendMade_.font()).height();
    // The cached heights rest on the old widths and line heights, so they must go with them.
    heights_.clear();
}

void PatientLabRow::restyle() {
    // Styles and measures are renewed before the base class reacts to the change.
    makeStyles();
    KitTap::restyle();
}

int PatientLabRow::endWidth() const {
    // The spare pixel guards against clipping after rounding; the arrow and its gap count only
    // when there is an arrow.
    const int value = qCeil(valueNatural_) + 1;
    return texts_.trend.isEmpty() ? value : value + kPlrGap + qCeil(trendNatural_) + 1;
}

std::pair<int, int> PatientLabRow::lineHeights(double w) const {
    return {text_block::wrappedHeight(texts_.name, nameMade_, nameNatural_, nameLine_, w),
            text_block::wrappedHeight(texts_.facts, factsMade_, factsNatural_, factsLine_, w)};
}

QSize PatientLabRow::sizeHint() const {
    // Adds up to the width at which neither name nor facts should wrap: a name of 100 and an end
    // of 41 give 101 + 6 + 41 = 148, leaving 101 for the text.
    const int width = qCeil(std::max(nameNatural_, factsNatural_)) + 1 + kPlrGap + endWidth();
    return {width, heightForWidth(width)};
}

QSize PatientLabRow::minimumSizeHint() const {
    // Narrower than the preferred width, so the texts may wrap, yet the height is still taken at
    // the preferred width.
    return {qCeil(nameLine_ * 2) + kPlrGap + endWidth(), heightForWidth(sizeHint().width())};
}

int PatientLabRow::heightForWidth(int w) const {
    // Layouts may ask for the same width repeatedly, and wrapping the texts is the costly part.
    if (const auto kept = heights_.constFind(w); kept != heights_.cend()) return *kept;
    // Kept at 1 or more for widths smaller than the end part.
    const auto [name, facts] = lineHeights(std::max(1, w - kPlrGap - endWidth()));
    const int h = 2 * kPlrPadY + std::max({name + facts, qCeil(valueLine_), qCeil(trendLine_)});
    heights_.insert(w, h);
    return h;
}

void PatientLabRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Painted first, so that the line and the texts lie on top of it.
    paintHighlight(p);
    p.setPen(QPen(C::line(), 1));
    // Half a pixel up, the line covers the bottom pixel row instead of straddling the edge.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    const Qt::LayoutDirection dir = layoutDirection();
    // Laid out from the left, then mirrored for a right-to-left page.
    const auto placed = [this, dir](const QRectF& r) {
        return QRectF(QStyle::visualRect(dir, rect(), r.toAlignedRect()));
    };
    const int end = endWidth();
    const double textW = std::max(1, width() - kPlrGap - end);
    const auto [name, facts] = lineHeights(textW);
    // Uses the real height, so the texts stay centred when a layout gives the row more than it
    // asked for.
    const double textsTop = (height() - name - facts) / 2.0;
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignTop;
    text_block::paint(p, placed(QRectF(0, textsTop, textW, name)), texts_.name, nameMade_, 0, true, start,
                      dir);
    if (facts > 0)
        text_block::paint(p, placed(QRectF(0, textsTop + name, textW, facts)), texts_.facts, factsMade_, 0,
                          true, start, dir);
    // The value and the arrow read left to right in every language: the value first, at the row's end.
    double x = width() - end;
    // The same rounding as in endWidth(), so the boxes fill the end part exactly. In a row of 300
    // with an end of 41, a value box of 25 starts at 259.
    const double valueW = qCeil(valueNatural_) + 1;
    const QRectF valueBox = placed(QRectF(x, (height() - valueLine_) / 2.0, valueW, valueLine_));
    text_block::paint(p, valueBox, texts_.value, valueMade_, 1, false, Qt::AlignLeft | Qt::AlignVCenter,
                      Qt::LeftToRight);
    if (!texts_.trend.isEmpty()) {
        // Continuing that row, the arrow starts at 259 + 25 + 6 = 290 and its box of 10 ends at
        // 300. Mirrored, the value box starts at 16 and the arrow's at 0.
        x += valueW + kPlrGap;
        const QRectF trendBox =
            placed(QRectF(x, (height() - trendLine_) / 2.0, qCeil(trendNatural_) + 1, trendLine_));
        text_block::paint(p, trendBox, texts_.trend, trendMade_, 1, false, Qt::AlignLeft | Qt::AlignVCenter,
                          Qt::LeftToRight);
    }
}
