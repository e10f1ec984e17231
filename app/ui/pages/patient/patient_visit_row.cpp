/*
 * Shows one visit as a tappable box that wraps and paints its own two texts. measure() takes the
 * natural widths and line heights for the current styles, lineHeights() wraps the texts to an
 * inner width, and both heightForWidth() and paintEvent() build on it, so the reserved and the
 * painted heights agree. Heights are cached per width until the styles change.
 */
#include "ui/pages/patient/patient_visit_row.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/controls/text_widths.h"
#include "nuv_ui/theme/c.h"

namespace {

// As the kit's outlined box: padding, corner and border.
constexpr int kPvrPadX = 12;
constexpr int kPvrPadY = 10;
constexpr double kPvrRadius = 10;
constexpr int kPvrLineGap = 2;

}  // namespace

// The made styles are built by calling headStyle_ and factsStyle_, so those must stay declared
// before them in the class: members are initialised in declaration order.
PatientVisitRow::PatientVisitRow(QString head, Style headStyle, QString facts, Style factsStyle,
                                 std::function<void()> onTap, TextWidths* widths, QWidget* parent)
    : KitTap(parent),
      head_(std::move(head)),
      facts_(std::move(facts)),
      headStyle_(std::move(headStyle)),
      factsStyle_(std::move(factsStyle)),
      headMade_(headStyle_()),
      factsMade_(factsStyle_()) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // A line break parts head and facts; without facts there is no trailing break.
    setAccessibleName(facts_.isEmpty() ? head_ : head_ + QLatin1Char('\n') + facts_);
    setOnTap(std::move(onTap));
    measure(widths);
}

// `widths` is used during this call only and not kept. restyle() passes none, so each text is then
// measured on its own.
void PatientVisitRow::measure(TextWidths* widths) {
    const auto natural = [widths](const QString& text, const TextStyle& style) {
        if (text.isEmpty()) return 0.0;
        return widths ? widths->of(text, style) : text_block::naturalWidth(text, style);
    };
    headNatural_ = natural(head_, headMade_);
    factsNatural_ = natural(facts_, factsMade_);
    headLine_ = QFontMetricsF(headMade_.font()).height();
    factsLine_ = QFontMetricsF(factsMade_.font()).height();
    // The cached heights came from the old fonts and would be wrong now.
    heights_.clear();
}

void PatientVisitRow::restyle() {
    headMade_ = headStyle_();
    factsMade_ = factsStyle_();
    measure();
    KitTap::restyle();
}

std::pair<int, int> PatientVisitRow::lineHeights(double w) const {
    return {text_block::wrappedHeight(head_, headMade_, headNatural_, headLine_, w),
            text_block::wrappedHeight(facts_, factsMade_, factsNatural_, factsLine_, w)};
}

QSize PatientVisitRow::sizeHint() const {
    // Room for the wider text on one line, plus a spare pixel: 150.2 and 170.6 give 171 + 1 + 24 =
    // 196.
    const int width = qCeil(std::max(headNatural_, factsNatural_)) + 1 + 2 * kPvrPadX;
    return {width, heightForWidth(width)};
}

QSize PatientVisitRow::minimumSizeHint() const {
    return {2 * kPvrPadX + qCeil(headLine_ * 2), heightForWidth(sizeHint().width())};
}

int PatientVisitRow::heightForWidth(int w) const {
    // The key is the outer width, padding included.
    if (const auto kept = heights_.constFind(w); kept != heights_.cend()) return *kept;
    const auto [head, facts] = lineHeights(std::max(1, w - 2 * kPvrPadX));
    // The gap is added only for facts that take up height, as in paintEvent().
    const int h = 2 * kPvrPadY + head + (facts > 0 ? kPvrLineGap + facts : 0);
    heights_.insert(w, h);
    return h;
}

QPainterPath PatientVisitRow::shape() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kPvrRadius, kPvrRadius);
    return path;
}

void PatientVisitRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Comes first, so that the border and texts lie on top of it.
    paintHighlight(p);
    p.setPen(QPen(C::line(), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px border on whole pixels, just inside shape().
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPvrRadius - 0.5, kPvrRadius - 0.5);
    const double w = std::max(1, width() - 2 * kPvrPadX);
    // Painting needs the two heights apart to place the facts, and the cache holds only their sum.
    const auto [head, facts] = lineHeights(w);
    // Leading follows the layout direction: left in left-to-right, right in right-to-left.
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignTop;
    text_block::paint(p, QRectF(kPvrPadX, kPvrPadY, w, head), head_, headMade_, 0, true, start,
                      layoutDirection());
    if (facts > 0)
        text_block::paint(p, QRectF(kPvrPadX, kPvrPadY + head + kPvrLineGap, w, facts), facts_, factsMade_, 0,
                          true, start, layoutDirection());
}
