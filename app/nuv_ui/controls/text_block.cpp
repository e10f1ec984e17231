#include "nuv_ui/controls/text_block.h"

#include "nuv_ui/controls/kept_widths.h"
#include "nuv_ui/controls/laid_cache.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

struct Line {
    QString text;
    double width;
};

struct TextBlockBroken {
    QList<Line> lines;
    // The breaking layout with its glyphs, when it made one line of the whole text as drawText
    // draws it: drawing that line needs no shaping of its own.
    std::shared_ptr<const QTextLayout> oneLine;
};

// `widths` off: the caller takes only the lines' texts, and a line cut to the width is not measured.
TextBlockBroken breakLines(const QString& text, const QFont& font, double width, int maxLines, bool wrap,
                           Qt::LayoutDirection dir, bool widths) {
    const QFontMetricsF fm(font);
    TextBlockBroken out;
    auto cut = [&](const QString& shown) {
        out.lines.append({shown, widths ? fm.horizontalAdvance(shown) : 0});
    };
    if (!wrap || width <= 0) {
        cut(width > 0 ? fm.elidedText(text, Qt::ElideRight, width) : text);
        return out;
    }
    // A line break in the text starts a new line: QTextLayout breaks only at a line separator, and
    // a "\n" left in a line would be drawn as a second line over the next one.
    QString laid = text;
    laid.remove(u'\r').replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(laid, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setTextDirection(dir);
    // Where a line stands is for the drawing to say; the breaks do not depend on it.
    opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(opt);
    layout->setCacheEnabled(true);
    bool whole = false;
    layout->beginLayout();
    while (true) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        whole = line.textStart() == 0 && line.textLength() == laid.size();
        if (maxLines > 0 && out.lines.size() == maxLines - 1) {
            const QString rest = laid.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            const QString shown = fm.elidedText(rest, Qt::ElideRight, width);
            whole = whole && shown == laid;
            cut(shown);
            break;
        }
        QString part = laid.mid(line.textStart(), line.textLength());
        if (part.endsWith(QChar::LineSeparator)) part.chop(1);
        out.lines.append({part, line.naturalTextWidth()});
    }
    layout->endLayout();
    if (out.lines.isEmpty()) out.lines.append({QString(), 0});
    // Spaces at the end of a wrapped line reach past its width and stand out of its advance, which
    // places the line when it is drawn.
    const bool spaceAtEnd = !text.isEmpty() && text.back().isSpace();
    if (out.lines.size() == 1 && whole && !spaceAtEnd && ShapedLine::drawnAsItStands(text))
        out.oneLine = std::move(layout);
    return out;
}

}  // namespace

double text_block::naturalWidth(const QString& text, const TextStyle& style) {
    thread_local KeptWidths kept;
    const QFont font = style.font();
    return kept.of(font, text, [&] { return std::ceil(QFontMetricsF(font).horizontalAdvance(text)); });
}

int text_block::wrappedHeight(const QString& text, const TextStyle& style, double natural, double line,
                              double width) {
    if (text.isEmpty()) return 0;
    const bool oneParagraph =
        !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar::LineSeparator);
    if (oneParagraph && qCeil(natural) + 1 <= width) return qCeil(line);
    return qCeil(measure(text, style, width, 0, true).height());
}

QSizeF text_block::measure(const QString& text, const TextStyle& style, double width, int maxLines,
                           bool wrap) {
    const QFont font = style.font();
    const QFontMetricsF fm(font);
    const QList<Line> lines = breakLines(text, font, width, maxLines, wrap, Qt::LeftToRight, true).lines;
    double w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    return {std::ceil(w), std::ceil(fm.height() * lines.size())};
}

bool text_block::Laid::of(const QRectF& r, const QString& t, const TextStyle& style, int most, bool wraps,
                          Qt::Alignment a, Qt::LayoutDirection d) const {
    return rect == r && maxLines == most && wrap == wraps && align == a && dir == d && color == style.color &&
           text == t && font == style.font();
}

double text_block::blockTop(const QRectF& rect, double height, Qt::Alignment align) {
    if (align & Qt::AlignVCenter) return rect.top() + (rect.height() - height) / 2;
    if (align & Qt::AlignBottom) return rect.top() + rect.height() - height;
    return rect.top();
}

namespace {

// `lines` one under the other from the top of `rect`, or centred or at the bottom as `align` says.
text_block::Laid textBlockLaid(const QRectF& rect, const QString& text, const TextStyle& style, int maxLines,
                               bool wrap, Qt::Alignment align, Qt::LayoutDirection dir,
                               QList<QString> lines) {
    text_block::Laid laid{text,  style.font(), style.color,      rect, maxLines, wrap,
                          align, dir,          std::move(lines), 0,    0};
    laid.lineHeight = QFontMetricsF(laid.font).height();
    laid.top = text_block::blockTop(rect, laid.lineHeight * laid.lines.size(), align);
    return laid;
}

// Draws the text the thread's cache keeps for `key`, laying it out with `lay` when none is kept; the
// kept lines are moved to `rect` and drawn in `color`, and keep the shaping their first draw made.
template <class Lay>
text_block::Laid textBlockDrawKept(QPainter& p, const LaidCache::Key& key, const QRectF& rect,
                                   const QColor& color, Qt::Alignment align, Lay&& lay) {
    text_block::Laid& kept = LaidCache::ofThisThread().laid(key, std::forward<Lay>(lay));
    text_block::Laid laid = kept;
    laid.rect = rect;
    laid.align = align;
    laid.color = color;
    laid.top = text_block::blockTop(rect, laid.lineHeight * laid.lines.size(), align);
    text_block::draw(p, laid);
    kept.shaped = laid.shaped;
    return laid;
}

}  // namespace

namespace {

// One line shaped for `font` on no device, as the lines a painter holding `font` at its resolution
// draws.
std::shared_ptr<const text_block::ShapedLines> textBlockShapedOne(const QFont& font, ShapedLine line) {
    auto shaped = std::make_shared<text_block::ShapedLines>();
    shaped->font = font;
    // The resolution a font not bound to a device is shaped at.
    shaped->dpi = qRound(QFontMetricsF(font).fontDpi());
    shaped->lines.append(std::move(line));
    return shaped;
}

}  // namespace

text_block::Laid text_block::lay(const QRectF& rect, const QString& text, const TextStyle& style,
                                 int maxLines, bool wrap, Qt::Alignment align, Qt::LayoutDirection dir) {
    const QFont font = style.font();
    TextBlockBroken broken = breakLines(text, font, rect.width(), maxLines, wrap, dir, false);
    QList<QString> lines;
    for (const Line& l : broken.lines) lines << l.text;
    Laid laid = textBlockLaid(rect, text, style, maxLines, wrap, align, dir, std::move(lines));
    if (broken.oneLine) laid.shaped = textBlockShapedOne(font, ShapedLine(std::move(broken.oneLine), dir));
    return laid;
}

text_block::Laid text_block::lay(const QRectF& rect, const QString& text, const TextStyle& style,
                                 int maxLines, bool wrap, Qt::Alignment align, Qt::LayoutDirection dir,
                                 std::optional<double> natural) {
    // Cut or broken, or drawn otherwise than it stands, the text is laid out anew. The pixel to spare
    // is the one a kit text's natural width keeps.
    const double width = rect.width();
    if (!natural || !ShapedLine::drawnAsItStands(text) || (width > 0 && *natural + 1 > width))
        return lay(rect, text, style, maxLines, wrap, align, dir);
    return textBlockLaid(rect, text, style, maxLines, wrap, align, dir, {text});
}

void text_block::paint(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style,
                       int maxLines, bool wrap, Qt::Alignment align, Qt::LayoutDirection dir) {
    // No width to break or cut in: the text is one line as it stands, as `paintLine` keeps it.
    const double width = std::max(0.0, rect.width());
    textBlockDrawKept(p, {text, style.font(), width, maxLines, wrap, dir}, rect, style.color, align,
                      [&] { return lay(rect, text, style, maxLines, wrap, align, dir); });
}

void text_block::paintKept(QPainter& p, std::optional<Laid>& laid, const QRectF& rect, const QString& text,
                           const TextStyle& style, int maxLines, bool wrap, Qt::Alignment align,
                           Qt::LayoutDirection dir, std::optional<double> natural) {
    if (laid && laid->of(rect, text, style, maxLines, wrap, align, dir)) {
        draw(p, *laid);
        return;
    }
    // Kept under the key `paint` keeps it by: the same lines for the same text in a box as wide.
    const double width = std::max(0.0, rect.width());
    laid = textBlockDrawKept(p, {text, style.font(), width, maxLines, wrap, dir}, rect, style.color, align,
                             [&] { return lay(rect, text, style, maxLines, wrap, align, dir, natural); });
}

void text_block::paintLine(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style,
                           Qt::Alignment align, Qt::LayoutDirection dir) {
    // Kept as `paint` keeps a text with no width to break or cut in: the same one line.
    textBlockDrawKept(p, {text, style.font(), 0, 1, false, dir}, rect, style.color, align,
                      [&] { return textBlockLaid(rect, text, style, 1, false, align, dir, {text}); });
}

namespace {

bool textBlockShapedFor(const text_block::ShapedLines& shaped, const QPainter& p) {
    return shaped.font == p.font() && shaped.dpi == p.device()->logicalDpiY();
}

}  // namespace

void text_block::draw(QPainter& p, const Laid& laid) {
    p.save();
    p.setFont(laid.font);
    p.setPen(laid.color);
    // Shaped with the font as the painter holds it, resolved for its device, as drawText shapes.
    if (!laid.shaped || !textBlockShapedFor(*laid.shaped, p)) {
        auto shaped = std::make_shared<ShapedLines>();
        shaped->font = p.font();
        shaped->dpi = p.device()->logicalDpiY();
        for (const QString& line : laid.lines) shaped->lines.append(ShapedLine(line, shaped->font, laid.dir));
        laid.shaped = std::move(shaped);
    }
    const Qt::Alignment h = QStyle::visualAlignment(laid.dir, laid.align & Qt::AlignHorizontal_Mask);
    double y = laid.top;
    for (const ShapedLine& line : laid.shaped->lines) {
        line.draw(p, QRectF(laid.rect.left(), y, laid.rect.width(), laid.lineHeight), h | Qt::AlignVCenter);
        y += laid.lineHeight;
    }
    p.restore();
}
