/*
 * Shows seven consecutive days as tappable pills. setInput() stores the week and rebuild()
 * replaces all pills, giving each its three texts from linesOf() and its state from DayCellLook. A
 * tap goes out through `onPick_` and does not by itself move the selection, which changes with the
 * next setInput().
 */
#include "ui/pages/book/week_strip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/book/day_cell_look.h"
#include "ui/pages/book/short_day_name.h"

namespace {

// One day's pill: three centred lines whose colours depend on whether the day is selected, closed
// or neither. Texts and look are fixed at construction, so a changed day needs a new pill.
class WeekPill : public KitTap {
  public:
    WeekPill(const QDate& day, QStringList lines, DayCellLook look, QWidget* parent = nullptr)
        : KitTap(parent), lines_(std::move(lines)), look_(look) {
        setObjectName(QStringLiteral("wsDay-") + format::ymd(day));
        // The painted texts are not widgets, so their joined lines serve as the accessible name.
        setAccessibleName(lines_.join(QLatin1Char(' ')));
        setMinimumSize(40, 60);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor top;
        QColor third;
        std::optional<QColor> fill;
        // Selected is tested first, so a closed day that is chosen still shows as chosen. An
        // unselected closed day has no fill and lets the background through.
        if (look_.selected) {
            fill = C::bandChip();
            top = C::onBandChip();
            third = C::accentDeep();
        } else if (look_.closed) {
            top = third = C::onDeepMuted();
        } else {
            fill = C::onDeepFill();
            top = C::onDeep();
            third = C::onDeepMuted();
        }
        if (fill) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
            p.fillPath(shape, *fill);
        }
        // Painted after the fill and before the texts, so the highlight stays visible without
        // covering them.
        paintHighlight(p);
        // At a height of 60 each third is 20: the outer lines take 4 to 22 and 38 to 56, drawn
        // slightly toward the middle line at 20 to 40.
        const double h = height() / 3.0;
        p.setFont(T::reg(11, top).font());
        p.setPen(top);
        p.drawText(QRectF(0, 4, width(), h - 2), Qt::AlignCenter, lines_.value(0));
        p.setFont(T::bold(15, top).font());
        p.drawText(QRectF(0, h, width(), h), Qt::AlignCenter, lines_.value(1));
        p.setFont(T::reg(11, third).font());
        p.setPen(third);
        p.drawText(QRectF(0, 2 * h - 2, width(), h - 2), Qt::AlignCenter, lines_.value(2));
    }

  private:
    QStringList lines_;
    DayCellLook look_;
};

}  // namespace

WeekStrip::WeekStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bookWeekStrip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Pills read the handler at tap time, so it may be set after the input.
void WeekStrip::setOnPick(std::function<void(const QDate&)> onPick) {
    onPick_ = std::move(onPick);
}

void WeekStrip::setInput(WeekStripInput input) {
    input_ = std::move(input);
    rebuild();
}

QStringList WeekStrip::linesOf(const QDate& day, const WeekStripInput& input) {
    // Closed wins over the count, so appointments on a closed day do not show in its third line.
    const bool closed = input.hours && !input.hours->works(day);
    const int count = input.counts.value(format::ymd(day), 0);
    const QString third = closed      ? L::t(QStringLiteral("book.off"))
                          : count > 0 ? QString::number(count)
                                      : QStringLiteral("·");
    return {book_views::shortDayName(day.dayOfWeek()), QString::number(day.day()), third};
}

void WeekStrip::changeEvent(QEvent* e) {
    // The captions depend on the reading direction, so the pills are made again; without content
    // there is no week to show yet.
    if (e->type() == QEvent::LayoutDirectionChange && content_) rebuild();
    QWidget::changeEvent(e);
}

void WeekStrip::rebuild() {
    // Deletes the old pills at once, together with their container and its place in the outer
    // layout.
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QDate today = Clock::now().date();
    for (int i = 0; i < 7; ++i) {
        const QDate day = input_.weekStart.addDays(i);
        auto* pill = new WeekPill(day, linesOf(day, input_),
                                  DayCellLook::of(day, input_.selected, today, input_.counts, input_.hours));
        pill->setOnTap([this, day] {
            if (onPick_) onPick_(day);
        });
        // Equal stretch shares the width evenly among the seven.
        row->addWidget(pill, 1);
    }
}
