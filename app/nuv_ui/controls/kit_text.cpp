/*
 * Shows a text in a style that is made by a function and made again on restyle(). Measuring is
 * costly, so the hints, the heights per width and the natural width are kept until something they
 * depend on changes. A setter that affects size must call remeasure() before updateGeometry(), or
 * the layout would be given the old sizes. Painting and cut() use the same text, style and limits
 * as the measuring.
 */
#include "nuv_ui/controls/kit_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include "nuv_ui/controls/text_block.h"

KitText::KitText(QString text, Style style, QWidget* parent)
    : KitWidget(parent), text_(std::move(text)), style_(std::move(style)), made_(style_()) {
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void KitText::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    remeasure();
    updateGeometry();
    update();
}

// Empties every kept size at once; an invalid QSize marks a hint as not yet measured.
void KitText::remeasure() {
    hint_ = minHint_ = QSize();
    heights_.clear();
    natural_.reset();
}

void KitText::setStyle(Style style) {
    style_ = std::move(style);
    restyle();
}

void KitText::setMaxLines(int lines) {
    maxLines_ = lines;
    remeasure();
    updateGeometry();
    update();
}

void KitText::setWrap(bool wrap) {
    wrap_ = wrap;
    QSizePolicy sp = sizePolicy();
    // Layouts ask heightForWidth() only of widgets whose policy says so, so the flag must follow
    // the wrapping.
    sp.setHeightForWidth(wrap);
    setSizePolicy(sp);
    remeasure();
    updateGeometry();
}

// Alignment moves the lines inside the box without changing their size, so a repaint is enough.
void KitText::setAlignment(Qt::Alignment align) {
    align_ = align;
    update();
}

void KitText::setLtr(bool ltr) {
    ltr_ = ltr;
    update();
}

void KitText::restyle() {
    made_ = style_();
    remeasure();
    KitWidget::restyle();
}

Qt::LayoutDirection KitText::direction() const {
    return ltr_ ? Qt::LeftToRight : layoutDirection();
}

QSize KitText::sizeHint() const {
    if (hint_.isValid()) return hint_;
    // Kept apart from the hint, since painting and cut() pass the unrounded width on.
    const double natural = text_block::naturalWidth(text_, made_);
    natural_ = natural;
    if (oneParagraph()) {
        // On one line at its own width nothing is cut: the line is as wide as the text.
        hint_ = QSize(qCeil(natural) + 1, qCeil(QFontMetricsF(made_.font()).height()));
        return hint_;
    }
    // The spare 1 keeps rounding from pushing a line over its own width. The hint is rounded up as
    // well: a width of 57.3 becomes 59.
    const QSizeF s = text_block::measure(text_, made_, natural + 1, maxLines_, false);
    hint_ = QSize(qCeil(s.width()) + 1, qCeil(s.height()));
    return hint_;
}

bool KitText::oneParagraph() const {
    return !text_.contains(u'\n') && !text_.contains(u'\r') && !text_.contains(QChar::LineSeparator);
}

QSize KitText::minimumSizeHint() const {
    if (minHint_.isValid()) return minHint_;
    const QSizeF s = text_block::measure(QStringLiteral("M"), made_, 0, 1, false);
    // Room for two letters M on one line, or less when the whole text is narrower, so short labels
    // demand no extra space.
    minHint_ = QSize(std::min(sizeHint().width(), qCeil(s.width()) * 2), qCeil(s.height()));
    return minHint_;
}

int KitText::heightForWidth(int w) const {
    // Layouts ask for the same widths again and again, so each answer is kept by width.
    if (const auto kept = heights_.constFind(w); kept != heights_.cend()) return *kept;
    // A text of one paragraph that fits on one line is as high as its hint.
    const int h = oneParagraph() && w >= sizeHint().width()
                      ? sizeHint().height()
                      : qCeil(text_block::measure(text_, made_, w, maxLines_, wrap_).height());
    heights_.insert(w, h);
    return h;
}

// Lays the text out as for painting and reports whether part of it fails to show, either because
// letters are missing from the lines or because the lines stand taller than the box.
bool KitText::cut() const {
    if (text_.isEmpty()) return false;
    const QRectF box(rect());
    const text_block::Laid laid =
        text_block::lay(box, text_, made_, maxLines_, wrap_, align_, direction(), natural_);
    // Spaces are left out of the comparison, as wrapping may drop them at line ends.
    auto letters = [](const QString& s) {
        QString kept;
        for (QChar c : s)
            if (!c.isSpace()) kept += c;
        return kept;
    };
    if (letters(laid.lines.join(QString())) != letters(text_)) return true;
    // Half a pixel is forgiven for rounding: from top 0, three lines of 17 make 51, which is cut
    // in a box of 50 but not in one of 51.
    return laid.top + laid.lineHeight * laid.lines.size() > box.height() + 0.5;
}

void KitText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(rect());
    // A new text of the same words in a box as wide as one the thread drew is not shaped again.
    text_block::paintKept(p, laid_, box, text_, made_, maxLines_, wrap_, align_, direction(), natural_);
}
