/*
 * Shows one target's week as day columns side by side, leaving out closed days without a live
 * appointment. rebuild() filters the appointments, splits them by day and replaces the whole
 * widget tree; it runs on new input, on any change of size, on a flipped layout direction and once
 * a minute. The day lists, shownDays_ and the heads and columns made from them share one index.
 * The rows sit in windowed columns tied to the vertical scroll bar, so that bar has to exist
 * before the body is made. Taps on a block, a free cell or a day head go out through the three
 * handlers.
 */
#include "ui/pages/book/book_week_grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/date_names.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/column_rows.h"
#include "ui/pages/book/free_layer.h"
#include "ui/pages/book/grid_back.h"
#include "ui/pages/book/now_line.h"
#include "ui/pages/book/time_column.h"

namespace {

constexpr int kWeekDayOffIcon = 58900;
constexpr int kWeekHeadHeight = 52;

// Shared by the head and the column's label, so both name the day alike.
QString weekDayLabelOf(const QDate& day) {
    return dash::weekdayName(day.dayOfWeek()) + QLatin1Char(' ') + QString::number(day.day());
}

// The head of one day: name and day of month (today marked), and its live appointments' count.
class WeekHead : public KitTap {
  public:
    WeekHead(const QDate& day, int count, const QDate& today, QWidget* parent = nullptr)
        : KitTap(parent), day_(day), today_(today) {
        setObjectName(QStringLiteral("wkDay-") + format::ymd(day));
        label_ = weekDayLabelOf(day);
        if (day == today) label_ += QStringLiteral(" · ") + L::t(QStringLiteral("qk.today"));
        caption_ = L::n(QStringLiteral("book.appts"), count);
        // The texts are painted by hand, so the accessible name is what carries them to a screen
        // reader.
        setAccessibleName(label_ + QLatin1Char(' ') + caption_);
    }
    const QString& label() const { return label_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (day_ == today_) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(rect()).adjusted(3, 4, -3, -4), 10, 10);
            p.fillPath(fill, C::accentSoft());
        }
        // Drawn after today's fill, which would otherwise cover it, and before the texts.
        paintHighlight(p);
        // Today takes the accent colour, earlier days are muted and later ones use the normal ink.
        const QColor ink = day_ == today_ ? C::accentDeep() : day_ < today_ ? C::muted() : C::ink();
        // AlignLeading follows the painter's layout direction, so the texts start at the right in
        // a right-to-left layout.
        const int align = Qt::AlignVCenter | Qt::AlignLeading;
        const QRect inner = rect().adjusted(10, 0, -10, 0);
        p.setFont(T::bold(12.5, ink).font());
        p.setPen(ink);
        // The two lines meet at half height: in a head 51 px high, the label takes 7 to 25 and the
        // caption 25 to 41.
        p.drawText(QRect(inner.left(), height() / 2 - 18, inner.width(), 18), align,
                   p.fontMetrics().elidedText(label_, Qt::ElideRight, inner.width()));
        p.setFont(T::reg(11, C::muted()).font());
        p.setPen(C::muted());
        p.drawText(QRect(inner.left(), height() / 2, inner.width(), 16), align,
                   p.fontMetrics().elidedText(caption_, Qt::ElideRight, inner.width()));
    }

  private:
    QDate day_;
    QDate today_;
    QString label_;
    QString caption_;
};

// One day's stack: the background, the windowed rows and the free layer, with a start-side line.
class WeekColumn : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // Every child widget fills the whole column, so they overlap and their order of creation
    // decides which is on top. A child added after the last resize has no geometry until the next
    // one.
    void resizeEvent(QResizeEvent*) override {
        for (QObject* o : children())
            if (auto* w = qobject_cast<QWidget*>(o)) w->setGeometry(rect());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
        p.fillRect(QRect(x, 0, 1, height()), C::tone(0xFFE3EAE8));
    }
};

// Paints the border under the day heads in the 1 px that makeHeader leaves free at the bottom.
class WeekHeadRow : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), C::tone(0xFFE3EAE8));
    }
};

// Counts what is not cancelled. The same number appears in a day's head and decides whether a
// closed day is shown at all.
int weekLiveCount(const QList<MedAppt>& appts) {
    return static_cast<int>(
        std::count_if(appts.begin(), appts.end(), [](const MedAppt& a) { return a.Status != 5; }));
}

}  // namespace

BookWeekGrid::BookWeekGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bookWeekGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Fires once; rebuild() arms it again each time.
    minute_.setSingleShot(true);
    connect(&minute_, &QTimer::timeout, this, [this] { rebuild(); });
}

// Needs no rebuild, since the widgets look the handlers up when they are tapped.
void BookWeekGrid::setHandlers(TapHandler onTap, FreeHandler onFree, DayHandler onDay) {
    onTap_ = std::move(onTap);
    onFree_ = std::move(onFree);
    onDay_ = std::move(onDay);
}

void BookWeekGrid::setInput(BookWeekInput input) {
    input_ = std::move(input);
    rebuild();
}

// Null before the first build and in a week without days to show. Each rebuild replaces the bar.
QScrollBar* BookWeekGrid::verticalBar() const {
    return vertical_ ? vertical_->verticalScrollBar() : nullptr;
}

// In the order of the shown days. Entries whose widget is already gone are left out.
QList<WindowedColumn*> BookWeekGrid::columns() const {
    QList<WindowedColumn*> out;
    for (const auto& c : columns_)
        if (c) out << c.data();
    return out;
}

double BookWeekGrid::columnWidthFor(double gridWidth, int days) {
    const double available = gridWidth - TimeColumn::kWidth;
    // Without days there is nothing to divide by, so the full available width is returned.
    if (days <= 0) return available;
    return std::clamp(available / days, double(kMinColumn), double(kMaxColumn));
}

void BookWeekGrid::resizeEvent(QResizeEvent*) {
    // Unlike the day grid, a change of height counts as well, because the windowed columns are
    // built for a fixed viewport height.
    if (size() != builtFor_) rebuild();
}

void BookWeekGrid::changeEvent(QEvent* e) {
    // The x positions in makeBody are mirrored by hand and have to be worked out again.
    if (e->type() == QEvent::LayoutDirectionChange && shown_) rebuild();
    QWidget::changeEvent(e);
}

void BookWeekGrid::rebuild() {
    // Taken before the old tree goes; a week without rows leaves the last position untouched.
    if (QScrollBar* bar = verticalBar()) keptScroll_ = bar->value();
    if (shown_) {
        // Out of the tree at once; deleted later, since a tap inside it may have asked for this.
        shown_->hide();
        shown_->setParent(nullptr);
        shown_->deleteLater();
    }
    // The old widgets live on until the event loop deletes them, so the pointers are cleared by
    // hand. This keeps verticalBar() and columns() from handing out parts of the old tree.
    shown_ = nullptr;
    vertical_ = nullptr;
    columns_.clear();
    builtFor_ = size();
    const QDateTime now = Clock::now();
    const QDateTime clock = Clock::now();
    // Runs out 50 ms after the minute turns: at 30.000 seconds it waits 30050 ms. It is started
    // before the early return below, so an empty week follows the clock too.
    minute_.start(60000 - (clock.time().second() * 1000 + clock.time().msec()) + 50);

    QList<MedAppt> mine;
    for (const MedAppt& a : input_.appts)
        if (book_views::apptIn(a, input_.target, AppSession::med())) mine << a;
    shownDays_.clear();
    QList<QList<MedAppt>> perDay;
    // An invalid week start yields no days and so ends in the day-off notice.
    for (int i = 0; i < 7 && input_.weekStart.isValid(); ++i) {
        const QDate day = input_.weekStart.addDays(i);
        QList<MedAppt> ofDay;
        for (const MedAppt& a : mine)
            if (a.StartAt.date() == day) ofDay << a;
        // A closed day is kept only for a live appointment. Skipping it here, before both appends,
        // keeps shownDays_ and perDay parallel, but an index is then no longer the offset from the
        // week's start.
        if (!input_.hours.works(day) && weekLiveCount(ofDay) == 0) continue;
        shownDays_ << day;
        perDay << ofDay;
    }
    if (shownDays_.isEmpty()) {
        auto* off = new EmptyState(kWeekDayOffIcon, 9, L::t(QStringLiteral("qk.dayOff")), {}, this);
        off->setObjectName(QStringLiteral("bookWeekOff"));
        layout()->addWidget(off);
        shown_ = off;
        // Leaves vertical_ null and columns_ empty.
        return;
    }
    const int n = static_cast<int>(shownDays_.size());
    const double available = width() - TimeColumn::kWidth;
    columnWidth_ = columnWidthFor(width(), n);
    wide_ = n * columnWidth_ > available + 1;
    // Counts a partly visible column as visible: with 1000 px available and columns of 180 px, 5.6
    // rounds up to 6. When everything fits, all n are visible.
    visible_ = wide_ ? static_cast<int>(std::ceil(available / columnWidth_)) : n;
    const double sheetW = wide_ ? columnWidth_ * n + TimeColumn::kWidth : width();

    auto* outer = new QScrollArea(this);
    outer->setObjectName(QStringLiteral("bookWeekSideways"));
    outer->setFrameShape(QFrame::NoFrame);
    outer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->setHorizontalScrollBarPolicy(wide_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    outer->setWidgetResizable(true);
    auto* sheet = new QWidget;
    // Keeps the resizable outer area from squeezing the columns, so it scrolls sideways instead.
    sheet->setMinimumWidth(static_cast<int>(std::ceil(sheetW)));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);
    sheetLayout->addWidget(makeHeader(perDay, now));
    auto* vertical = new QScrollArea;
    vertical->setObjectName(QStringLiteral("bookWeekRows"));
    vertical->setFrameShape(QFrame::NoFrame);
    vertical->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has to be set before makeBody, which takes the scroll bar from it for the windowed columns.
    vertical_ = vertical;
    // Worked out from the grid's own height because the new scroll area has not been laid out yet.
    // A grid lower than its head gives 0, not a negative height.
    const int viewport = std::max(0, height() - kWeekHeadHeight);
    vertical->setWidget(makeBody(perDay, now, viewport));
    sheetLayout->addWidget(vertical, 1);
    outer->setWidget(sheet);
    layout()->addWidget(outer);
    shown_ = outer;
    // Comes after the body is in place, since the bar clamps the value to the range the body gives
    // it.
    vertical->verticalScrollBar()->setValue(keptScroll_);
}

// Expects perDay to run parallel to shownDays_. The layout mirrors itself for right-to-left, so no
// x is worked out here.
QWidget* BookWeekGrid::makeHeader(const QList<QList<MedAppt>>& perDay, const QDateTime& now) {
    auto* row = new WeekHeadRow;
    row->setFixedHeight(kWeekHeadHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    layout->addSpacing(TimeColumn::kWidth);
    for (int i = 0; i < shownDays_.size(); ++i) {
        const QDate day = shownDays_[i];
        auto* head = new WeekHead(day, weekLiveCount(perDay[i]), now.date());
        head->setFixedWidth(static_cast<int>(columnWidth_));
        // The day is captured by value. A handler may call setInput from here, which is why
        // rebuild() puts off deleting the tapped head.
        head->setOnTap([this, day] {
            if (onDay_) onDay_(day);
        });
        layout->addWidget(head);
    }
    // Takes the leftover width, so the heads keep their fixed size and stay at the start side.
    layout->addStretch(1);
    return row;
}

QWidget* BookWeekGrid::makeBody(const QList<QList<MedAppt>>& perDay, const QDateTime& now, int viewport) {
    // The view hours come from all shown days together, so one early appointment adds rows to
    // every column and the same time stays level across the week.
    QList<MedAppt> all;
    for (const auto& day : perDay) all += day;
    const WorkHours view = book_views::bookViewHours(input_.hours, all);
    // Whole slots only: 09:00 to 17:00 in 20-minute slots gives 480 / 20 = 24 rows, or 1056 px.
    const int rows = (view.to - view.from) / std::max(1, view.slot);
    const int height = rows * book_views::kRowHeight;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int n = static_cast<int>(shownDays_.size());
    const int bodyWidth =
        static_cast<int>(std::ceil(wide_ ? columnWidth_ * n + TimeColumn::kWidth : width()));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("bookWeekBody"));
    body->setFixedSize(bodyWidth, height);
    // Turns an offset from the start side into a left x for either layout direction.
    const auto x = [&](double start, double w) {
        return static_cast<int>(rtl ? bodyWidth - start - w : start);
    };

    auto* times = new TimeColumn(view, rows, body);
    times->move(x(0, TimeColumn::kWidth), 0);
    // Above the time column, so the badge hides the hour label it falls on.
    const int todayIndex = static_cast<int>(shownDays_.indexOf(now.date()));
    const int m = now.time().hour() * 60 + now.time().minute();
    // The index is -1 when today lies outside the week or is a closed day that was left out; then
    // there is no line.
    if (todayIndex >= 0 && view.from <= m && m <= view.to) {
        // The line is tied to today's column: at index 2 with columns of 200 px and a 64-px time
        // column, it starts at 2 * 200 + 64 = 464.
        auto* line = new NowLine(static_cast<double>(m - view.from) / view.slot * book_views::kRowHeight,
                                 todayIndex * columnWidth_ + TimeColumn::kWidth, columnWidth_, now, body);
        line->setGeometry(0, 0, bodyWidth, height);
    }

    // One bar serves all windowed columns. It is part of the same tree as they are, so both are
    // replaced together.
    QScrollBar* bar = vertical_->verticalScrollBar();
    for (int i = 0; i < n; ++i) {
        const QDate day = shownDays_[i];
        // A copy for the callback below, which must not depend on input_ staying the same until
        // the tap.
        const QuickTarget target = input_.target;
        ColumnInput in;
        in.key = format::ymd(day);
        in.day = day;
        in.label = weekDayLabelOf(day);
        in.showTime = false;
        in.hours = input_.hours;
        in.appts = perDay[i];
        in.now = now;
        in.onTap = [this](const MedAppt& first, const QList<MedAppt>& group) {
            if (onTap_) onTap_(first, group);
        };
        // onFree is left empty when the user may not book.
        if (input_.canBook)
            in.onFree = [this, target](const QDateTime& start) {
                if (onFree_) onFree_(start, target);
            };
        in.viewHours = view;
        // No shared slot table is passed, unlike in the day grid: the table depends on the day,
        // and each column here is another day.
        const ColumnBuild built = book_views::buildColumn(in);

        auto* column = new WeekColumn(body);
        column->setObjectName(QStringLiteral("wkCol-") + in.key);
        // Created first, so the background lies beneath the rows and the free layer.
        auto* back = new GridBack(column);
        back->setPainter({rows, input_.hours, view, day, now});
        // Columns in view at the start get 0; those beyond count up from 1. With 4 visible, the
        // columns at index 4, 5 and 6 get 1, 2 and 3.
        const int wait = i < visible_ ? 0 : i - visible_ + 1;
        auto* windowed = new WindowedColumn(built.rows, height, viewport, bar, wait, column);
        windowed->setObjectName(QStringLiteral("wkRows-") + in.key);
        columns_ << windowed;
        // Above the windowed rows, which span the whole column: the layer's mask keeps only the
        // free rows, so a tap there reaches it and any other tap the block beneath.
        if (!built.free.cells.isEmpty()) {
            auto* layer = new FreeLayer(column);
            layer->setObjectName(QStringLiteral("wkFree-") + in.key);
            layer->setPainter(built.free);
        }
        // Set once all children exist, so the resize that follows stretches each of them over the
        // column.
        column->setGeometry(x(TimeColumn::kWidth + columnWidth_ * i, columnWidth_), 0,
                            static_cast<int>(columnWidth_), height);
    }
    return body;
}
