#include "ui/pages/patient/patient_visit_list.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QtMath>
#include <algorithm>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "ui/pages/patient/patient_visit_list_accessible.h"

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
    : KitWidget(parent), onTap_(std::move(onTap)) {
    patient_visit_list_accessible::install();
    rows_.reserve(rows.size());
    for (Row& r : rows) rows_.push_back(Entry{std::move(r)});
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setFocusPolicy(rows_.empty() ? Qt::NoFocus : Qt::StrongFocus);
    setMouseTracking(true);
    measure();
}

QStringList PatientVisitList::rowIds() const {
    QStringList ids;
    ids.reserve(count());
    for (const Entry& e : rows_) ids << e.texts.id;
    return ids;
}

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
    alertMade_ = T::semi(13.5, QColor::fromRgba(NuvTheme::current().dark ? 0xFFF07A70 : 0xFFD8434E));
    factsMade_ = T::reg(12.5, C::muted());
    WordWidths heads(headMade_), facts(factsMade_);
    const auto paragraph = [](const QString& text) {
        return !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar::LineSeparator);
    };
    for (Entry& e : rows_) {
        e.head = Measure{heads.of(e.texts.head), paragraph(e.texts.head)};
        e.facts = Measure{facts.of(e.texts.facts), paragraph(e.texts.facts)};
    }
    headLine_ = QFontMetricsF(headMade_.font()).height();
    factsLine_ = QFontMetricsF(factsMade_.font()).height();
    heights_.clear();
    spansWidth_ = -1;
}

void PatientVisitList::restyle() {
    measure();
    KitWidget::restyle();
}

bool PatientVisitList::oneLine(const QString& text, const Measure& m, const TextStyle& style,
                               double w) const {
    // One paragraph fits when its natural width rounded up, plus one, is within the width.
    if (!m.paragraph) return false;
    if (qCeil(m.bounds.high) + 1 <= w) return true;
    if (qCeil(m.bounds.low) + 1 > w) return false;
    if (m.natural < 0) m.natural = text_block::naturalWidth(text, style);
    return qCeil(m.natural) + 1 <= w;
}

int PatientVisitList::textHeight(const QString& text, const Measure& m, const TextStyle& style, double line,
                                 double w) const {
    if (text.isEmpty()) return 0;
    return oneLine(text, m, style, w) ? qCeil(line)
                                      : qCeil(text_block::measure(text, style, w, 0, true).height());
}

int PatientVisitList::rowHeight(const Entry& e, int w) const {
    const double inner = std::max(1, w - 2 * kPvlPadX);
    const int head = textHeight(e.texts.head, e.head, headMade_, headLine_, inner);
    const int facts = textHeight(e.texts.facts, e.facts, factsMade_, factsLine_, inner);
    return 2 * kPvlPadY + head + (facts > 0 ? kPvlLineGap + facts : 0);
}

int PatientVisitList::heightForWidth(int w) const {
    if (const auto kept = heights_.constFind(w); kept != heights_.cend()) return *kept;
    int h = 0;
    for (const Entry& e : rows_) h += rowHeight(e, w);
    h += kPvlRowGap * std::max(0, count() - 1);
    heights_.insert(w, h);
    return h;
}

QSize PatientVisitList::sizeHint() const {
    double widest = 0;
    // The widest a row may need: within a kerning or two of its texts' own widths.
    for (const Entry& e : rows_) widest = std::max({widest, e.head.bounds.high, e.facts.bounds.high});
    const int width = qCeil(widest) + 1 + 2 * kPvlPadX;
    return {width, heightForWidth(width)};
}

QSize PatientVisitList::minimumSizeHint() const {
    return {2 * kPvlPadX + qCeil(headLine_ * 2), heightForWidth(sizeHint().width())};
}

const std::vector<std::pair<int, int>>& PatientVisitList::spans() const {
    if (spansWidth_ == width()) return spans_;
    spans_.clear();
    spans_.reserve(rows_.size());
    int y = 0;
    for (const Entry& e : rows_) {
        const int h = rowHeight(e, width());
        spans_.emplace_back(y, y + h);
        y += h + kPvlRowGap;
    }
    spansWidth_ = width();
    return spans_;
}

QRect PatientVisitList::rowRect(int index) const {
    if (index < 0 || index >= count()) return {};
    const auto [top, bottom] = spans()[index];
    return QRect(0, top, width(), bottom - top);
}

QPainterPath PatientVisitList::rowShape(int index) const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rowRect(index)), kPvlRadius, kPvlRadius);
    return path;
}

int PatientVisitList::rowAt(const QPoint& at) const {
    const auto& s = spans();
    // The first row whose bottom lies below the point is the only one that may hold it.
    const auto it = std::upper_bound(s.begin(), s.end(), at.y(),
                                     [](int y, const std::pair<int, int>& span) { return y < span.second; });
    if (it == s.end() || at.y() < it->first) return -1;
    const int index = static_cast<int>(it - s.begin());
    return rowShape(index).contains(QPointF(at)) ? index : -1;
}

void PatientVisitList::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto& s = spans();
    const QRect exposed = e->rect();
    auto it = std::upper_bound(s.begin(), s.end(), exposed.top(),
                               [](int y, const std::pair<int, int>& span) { return y < span.second; });
    const double w = std::max(1, width() - 2 * kPvlPadX);
    for (; it != s.end() && it->first <= exposed.bottom(); ++it) {
        const int index = static_cast<int>(it - s.begin());
        const Entry& entry = rows_[index];
        const QRectF box(0, it->first, width(), it->second - it->first);
        const bool lit = index == hovered_ || (index == current_ && keyed_ && hasFocus());
        if (index == pressed_ || lit) {
            QColor c = C::ink();
            c.setAlphaF(index == pressed_ ? 0.12 : 0.04);
            p.fillPath(rowShape(index), c);
        }
        p.setPen(QPen(C::line(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kPvlRadius - 0.5, kPvlRadius - 0.5);
        const int head = textHeight(entry.texts.head, entry.head, headMade_, headLine_, w);
        const int facts = textHeight(entry.texts.facts, entry.facts, factsMade_, factsLine_, w);
        paintText(p, QRectF(kPvlPadX, it->first + kPvlPadY, w, head), entry.texts.head, entry.head,
                  headStyle(index));
        if (facts > 0)
            paintText(p, QRectF(kPvlPadX, it->first + kPvlPadY + head + kPvlLineGap, w, facts),
                      entry.texts.facts, entry.facts, factsMade_);
    }
}

void PatientVisitList::paintText(QPainter& p, const QRectF& box, const QString& text, const Measure& m,
                                 const TextStyle& style) const {
    // As a label draws it: centred in its whole-pixel box and cut at the box's edges (a hook or a
    // descender that reaches past them is not drawn).
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    if (oneLine(text, m, style, box.width()))
        text_block::paintLine(p, box, text, style, align, layoutDirection());
    else
        text_block::paint(p, box, text, style, 0, true, align, layoutDirection());
    p.restore();
}

void PatientVisitList::updateRow(int index) {
    if (index >= 0 && index < count()) update(rowRect(index));
}

void PatientVisitList::tapRow(int index) {
    if (index < 0 || index >= count() || !onTap_) return;
    // The action may rebuild the card and delete this list: it runs on copies.
    const auto action = onTap_;
    const QString id = rows_[index].texts.id;
    action(id);
}

void PatientVisitList::mousePressEvent(QMouseEvent* e) {
    const int index = e->button() == Qt::LeftButton ? rowAt(e->position().toPoint()) : -1;
    if (index < 0) {
        KitWidget::mousePressEvent(e);
        return;
    }
    pressed_ = index;
    keyed_ = false;
    updateRow(index);
    setCurrent(index, false);
    e->accept();
}

void PatientVisitList::mouseReleaseEvent(QMouseEvent* e) {
    if (pressed_ < 0 || e->button() != Qt::LeftButton) {
        KitWidget::mouseReleaseEvent(e);
        return;
    }
    const int index = pressed_;
    pressed_ = -1;
    updateRow(index);
    e->accept();
    if (rowAt(e->position().toPoint()) == index) tapRow(index);
}

void PatientVisitList::mouseMoveEvent(QMouseEvent* e) {
    setHovered(rowAt(e->position().toPoint()));
    KitWidget::mouseMoveEvent(e);
}

void PatientVisitList::leaveEvent(QEvent* e) {
    setHovered(-1);
    KitWidget::leaveEvent(e);
}

void PatientVisitList::setHovered(int index) {
    if (index == hovered_) return;
    updateRow(hovered_);
    hovered_ = index;
    updateRow(hovered_);
    if (index >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void PatientVisitList::setCurrent(int index, bool reveal) {
    if (index < 0 || index >= count() || index == current_) return;
    updateRow(current_);
    current_ = index;
    updateRow(current_);
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent moved(this, QAccessible::Focus);
        moved.setChild(current_);
        QAccessible::updateAccessibility(&moved);
    }
    if (!reveal) return;
    const QRect r = rowRect(current_);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            const QPoint middle = mapTo(area->widget(), r.center());
            area->ensureVisible(middle.x(), middle.y(), r.width() / 2, r.height() / 2);
            break;
        }
}

void PatientVisitList::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            keyed_ = true;
            updateRow(current_);
            setCurrent(current_ + (e->key() == Qt::Key_Up ? -1 : 1), true);
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            tapRow(current_);
            return;
        default:
            KitWidget::keyPressEvent(e);
    }
}

void PatientVisitList::focusInEvent(QFocusEvent* e) {
    // The scroll area brings a list reached by Tab into view; a click leaves the view where it is.
    if (current_ < 0) setCurrent(0, false);
    keyed_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    updateRow(current_);
    KitWidget::focusInEvent(e);
}

void PatientVisitList::focusOutEvent(QFocusEvent* e) {
    updateRow(current_);
    KitWidget::focusOutEvent(e);
}

void PatientVisitList::resizeEvent(QResizeEvent* e) {
    spansWidth_ = -1;
    KitWidget::resizeEvent(e);
}
