/*
 * Shows one month as a grid of day cells under a caption with two arrows. setInput() stores the
 * input and rebuild() throws the old content away and makes it anew; a change of layout direction
 * takes the same path. Taps go out through the two handlers, and the shown month and selected day
 * change only with the next setInput().
 */
#include "ui/pages/book/month_calendar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/pages/book/day_pill_parts.h"
#include "ui/pages/book/short_day_name.h"

namespace {

constexpr int kCalChevronLeft = 58827;
constexpr int kCalChevronRight = 58828;

QLabel* calPlainLabel(const QString& text, const TextStyle& style, Qt::Alignment align) {
    auto* l = new QLabel(text);
    // Plain text keeps a translated string from being read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(style.font());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, style.color);
    l->setPalette(pal);
    l->setAlignment(align);
    return l;
}

}  // namespace

MonthCalendar::MonthCalendar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bookCalendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The taps read these members when they happen, so handlers may be set before or after the input,
// and an empty one is skipped.
void MonthCalendar::setHandlers(std::function<void(const QDate&)> onPick, std::function<void(int)> onMonth) {
    onPick_ = std::move(onPick);
    onMonth_ = std::move(onMonth);
}

void MonthCalendar::setInput(MonthCalendarInput input) {
    input_ = std::move(input);
    rebuild();
}

int MonthCalendar::offsetOf(const QDate& month) {
    // Qt counts Monday as 1 and Sunday as 7, so a month from a Sunday gives 8 % 7 = 1 and one from
    // a Monday gives 2.
    return (QDate(month.year(), month.month(), 1).dayOfWeek() + 1) % 7;
}

// Finds the cell by object name within the present content. The pointer holds only until the next
// rebuild, which deletes the cells.
QWidget* MonthCalendar::cell(const QDate& day) const {
    return content_ ? content_->findChild<QWidget*>(QStringLiteral("cal-") + format::ymd(day)) : nullptr;
}

void MonthCalendar::changeEvent(QEvent* e) {
    // Before the first setInput() there is no content and no month to show, so a direction change
    // builds nothing.
    if (e->type() == QEvent::LayoutDirectionChange && content_) rebuild();
    QWidget::changeEvent(e);
}

void MonthCalendar::rebuild() {
    // Deleting the container takes its labels, arrows and cells along and also removes it from the
    // outer layout.
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Brings any day of the month back to the 1st, from which the caption, the offset and the
    // cells are derived.
    const QDate first(input_.month.year(), input_.month.month(), 1);

    auto* head = new QHBoxLayout;
    // The chevrons point outward on either side, whatever the reading direction.
    const bool rtl = L::isRtl();
    auto* prev = new RoundArrow(rtl ? kCalChevronRight : kCalChevronLeft);
    prev->setObjectName(QStringLiteral("calPrev"));
    prev->setOnTap([this] {
        if (onMonth_) onMonth_(-1);
    });
    auto* next = new RoundArrow(rtl ? kCalChevronLeft : kCalChevronRight);
    next->setObjectName(QStringLiteral("calNext"));
    next->setOnTap([this] {
        if (onMonth_) onMonth_(1);
    });
    auto* caption =
        calPlainLabel(dash::monthName(first.month()) + QLatin1Char(' ') + QString::number(first.year()),
                      T::bold(14, C::ink()), Qt::AlignCenter);
    caption->setObjectName(QStringLiteral("calCaption"));
    head->addWidget(prev);
    head->addWidget(caption, 1);
    head->addWidget(next);
    column->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < 7; ++i) {
        // Saturday first: weekday 6, 7, 1 … 5.
        const int weekday = (i + 5) % 7 + 1;
        auto* name =
            calPlainLabel(book_views::shortDayName(weekday), T::reg(11, C::muted()), Qt::AlignCenter);
        name->setObjectName(QStringLiteral("calDay-") + QString::number(i));
        grid->addWidget(name, 0, i);
    }
    const int offset = offsetOf(first);
    // Read once per rebuild, so the cells agree on today, and the mark moves after midnight only
    // when the calendar is rebuilt.
    const QDate today = Clock::now().date();
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const QDate day(first.year(), first.month(), d);
        // Row 0 holds the weekday names. In a month from a Monday the offset is 2: day 1 takes
        // slot 2, so row 1, column 2, and day 6 takes slot 7, so row 2, column 0.
        const int slot = offset + d - 1;
        auto* cell = new CalendarDayCell(
            day, DayCellLook::of(day, input_.selected, today, input_.counts, input_.hours));
        cell->setOnTap([this, day] {
            if (onPick_) onPick_(day);
        });
        grid->addWidget(cell, 1 + slot / 7, slot % 7);
    }
    column->addLayout(grid);

    auto* hint = new QHBoxLayout;
    auto* dot = calPlainLabel(QStringLiteral("●"), T::reg(8, C::accent()), Qt::AlignCenter);
    hint->addWidget(dot);
    hint->addWidget(calPlainLabel(L::t(QStringLiteral("book.calHint")), T::reg(11, C::muted()),
                                  Qt::AlignVCenter | Qt::AlignLeading),
                    1);
    column->addLayout(hint);
}
