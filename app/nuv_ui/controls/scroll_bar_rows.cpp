#include "nuv_ui/controls/scroll_bar_rows.h"

#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// How far either side of a groove's or slider's end its outline, inner line and edge shading reach.
constexpr int kSbrEndReach = 3;

// A stretch along the bar, in logical pixels from its start: [from, to).
struct SbrSpan {
    int from;
    int to;
};

// Where a part of the bar starts and ends along its length, from the bar's start.
SbrSpan sbrAlong(const QRect& part, const QRect& bar, bool vertical) {
    return vertical ? SbrSpan{part.top() - bar.top(), part.bottom() + 1 - bar.top()}
                    : SbrSpan{part.left() - bar.left(), part.right() + 1 - bar.left()};
}

// The stretches whose look is more than one repeated line, in order and apart from one another.
std::vector<SbrSpan> sbrDrawnSpans(const QStyle& style, const QStyleOptionSlider& o, const QWidget* w,
                                   int length, bool vertical) {
    std::vector<SbrSpan> spans{{0, kSbrEndReach}, {length - kSbrEndReach, length}};
    for (const QStyle::SubControl whole : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect r = style.subControlRect(QStyle::CC_ScrollBar, &o, whole, w);
        if (!r.isEmpty()) {
            const SbrSpan s = sbrAlong(r, o.rect, vertical);
            spans.push_back({s.from - kSbrEndReach, s.to + kSbrEndReach});
        }
    }
    for (const QStyle::SubControl ends : {QStyle::SC_ScrollBarGroove, QStyle::SC_ScrollBarSlider}) {
        const QRect r = style.subControlRect(QStyle::CC_ScrollBar, &o, ends, w);
        if (r.isEmpty()) continue;
        const SbrSpan s = sbrAlong(r, o.rect, vertical);
        spans.push_back({s.from - kSbrEndReach, s.from + kSbrEndReach});
        spans.push_back({s.to - kSbrEndReach, s.to + kSbrEndReach});
    }
    for (SbrSpan& s : spans) {
        s.from = std::clamp(s.from, 0, length);
        s.to = std::clamp(s.to, 0, length);
    }
    std::sort(spans.begin(), spans.end(), [](const SbrSpan& a, const SbrSpan& b) { return a.from < b.from; });
    std::vector<SbrSpan> merged;
    for (const SbrSpan& s : spans) {
        if (s.to <= s.from) continue;
        if (!merged.empty() && s.from <= merged.back().to)
            merged.back().to = std::max(merged.back().to, s.to);
        else
            merged.push_back(s);
    }
    return merged;
}

// The stretch [from, to) of the bar, in device pixels along it, as a rectangle of its picture.
QRect sbrDeviceStretch(const QImage& bar, int from, int to, bool vertical) {
    return vertical ? QRect(0, from, bar.width(), to - from) : QRect(from, 0, to - from, bar.height());
}

bool sbrOpaque(const QImage& bar, const QRect& stretch) {
    for (int y = stretch.top(); y <= stretch.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bar.constScanLine(y));
        for (int x = stretch.left(); x <= stretch.right(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

// Copies the `width` device lines of the bar's picture at `line` over [to, until).
void sbrRepeat(QImage& bar, int line, int width, int to, int until, bool vertical) {
    for (int at = to; at < until; at += width) {
        const int n = std::min(width, until - at);
        if (vertical) {
            for (int i = 0; i < n; ++i)
                std::memcpy(bar.scanLine(at + i), bar.constScanLine(line + i), size_t(bar.bytesPerLine()));
        } else {
            for (int y = 0; y < bar.height(); ++y) {
                uchar* row = bar.scanLine(y);
                std::memcpy(row + size_t(at) * sizeof(QRgb), row + size_t(line) * sizeof(QRgb),
                            size_t(n) * sizeof(QRgb));
            }
        }
    }
}

}  // namespace

namespace scroll_bar_rows {

QImage picture(const QStyle& style, const QStyleOptionSlider& option, const QWidget* widget, int dpr) {
    const bool vertical = option.orientation == Qt::Vertical;
    const int length = vertical ? option.rect.height() : option.rect.width();
    const std::vector<SbrSpan> spans = sbrDrawnSpans(style, option, widget, length, vertical);
    // What the style draws: the stretches that hold more than a line, and the first line of each gap
    // between them, which the rest of the gap repeats.
    std::vector<SbrSpan> drawn;
    int done = 0;
    for (const SbrSpan& span : spans) {
        if (span.from > done) drawn.push_back({done, done + 1});
        drawn.push_back(span);
        done = span.to;
    }
    if (length > done) drawn.push_back({done, done + 1});
    QRegion clip;
    for (const SbrSpan& d : drawn)
        clip += vertical ? QRect(0, d.from, option.rect.width(), d.to - d.from)
                         : QRect(d.from, 0, d.to - d.from, option.rect.height());
    QImage bar(option.rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    bar.setDevicePixelRatio(dpr);
    bar.fill(Qt::transparent);
    {
        // Clipped, not drawn on a smaller picture: a rectangle cut by the picture's edge is outlined
        // along another path than a whole one, and its corners would come out otherwise.
        QPainter p(&bar);
        p.setClipRegion(clip);
        p.translate(-option.rect.topLeft());
        style.drawComplexControl(QStyle::CC_ScrollBar, &option, &p, widget);
    }
    for (const SbrSpan& d : drawn)
        if (!sbrOpaque(bar, sbrDeviceStretch(bar, d.from * dpr, d.to * dpr, vertical))) return {};
    done = 0;
    for (const SbrSpan& span : spans) {
        sbrRepeat(bar, done * dpr, dpr, (done + 1) * dpr, span.from * dpr, vertical);
        done = span.to;
    }
    sbrRepeat(bar, done * dpr, dpr, (done + 1) * dpr, length * dpr, vertical);
    // Every pixel opaque, the premultiplied words are those of a picture without alpha, which is
    // copied onto the window rather than blended.
    bar.reinterpretAsFormat(QImage::Format_RGB32);
    return bar;
}

}  // namespace scroll_bar_rows
