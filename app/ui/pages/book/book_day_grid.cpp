/*
 * Builds a one-day appointment sheet with a column per target and reacts to taps on it. A new
 * input, a changed column width, a flipped layout direction and the minute timer all end in
 * rebuild(), which drops the old widget tree and makes a new one. The tree is either a day-off
 * notice or a sideways scroll area holding the heads and, inside it, a vertical scroll area with
 * the rows. Each target's appointments are filtered once per rebuild and passed to both its head
 * and its column, so the two agree. Taps travel back through the handlers, which are looked up at
 * the moment of the tap.
 */
#include "ui/pages/book/book_day_grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/theme/c.h"
#include "ui/fields/date_names.h"
#include "ui/pages/book/book_views.h"
#include "ui/pages/book/column_rows.h"
#include "ui/pages/book/free_layer.h"
#include "ui/pages/book/grid_back.h"
#include "ui/pages/book/head_text.h"
#include "ui/pages/book/now_line.h"
#include "ui/pages/book/time_column.h"

namespace {

constexpr int kDayOffIcon = 58900;
constexpr int kDayHeadHeight = 56;

// A column of fixed-height rows with its start-side border line; its free cells are one layer.
class DayColumn : public QWidget {
  public:
    // The free layer is created first, so the row widgets made after it as children stack above
    // it. Positions are only recorded here; the widgets get their geometry in resizeEvent, once
    // the width is known.
    DayColumn(const ColumnBuild& built, QWidget* parent) : QWidget(parent) {
        if (!built.free.cells.isEmpty()) {
            free_ = new FreeLayer(this);
            free_->setObjectName(QStringLiteral("bookFree-") + built.free.key);
            free_->setPainter(built.free);
        }
        int y = 0;
        // A row without a maker still moves y on, which leaves its height open as a gap: rows of
        // 44, 88 (no maker) and 44 px put the two widgets at 0 and 132.
        for (const BookRow& row : built.rows) {
            if (row.make) {
                QWidget* w = row.make(this);
                placed_.append({w, y, row.height});
            }
            y += row.height;
        }
    }

  protected:
    // Only the width follows the column; each row keeps the y and height recorded in the
    // constructor.
    void resizeEvent(QResizeEvent*) override {
        if (free_) free_->setGeometry(rect());
        for (const Placed& p : placed_) p.w->setGeometry(0, p.y, width(), p.h);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // In a right-to-left layout the start side is the right edge, so the 1-px line moves to
        // the last pixel column.
        const int x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
        p.fillRect(QRect(x, 0, 1, height()), C::tone(0xFFE3EAE8));
    }

  private:
    struct Placed {
        QWidget* w;
        int y;
        int h;
    };
    QList<Placed> placed_;
    // Stays null when the column has no free cell, so it needs a check before use.
    FreeLayer* free_ = nullptr;
};

// A bottom border under the heads.
class DayHeadRow : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), C::tone(0xFFE3EAE8));
    }
};

// Seconds are dropped: 10:30:59 gives 630.
int dayGridMinuteOf(const QDateTime& t) {
    return t.time().hour() * 60 + t.time().minute();
}

// Keeps the input's order and also the cancelled appointments (Status 5), so callers that want
// live ones must filter. The clinic data for the referral rule comes from the session, not from
// the input.
QList<MedAppt> dayGridApptsOf(const BookDayInput& in, const QuickTarget& target) {
    QList<MedAppt> out;
    for (const MedAppt& a : in.appts)
        if (book_views::apptIn(a, target, AppSession::med())) out.append(a);
    return out;
}

}  // namespace

BookDayGrid::BookDayGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bookDayGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One shot is enough because every rebuild arms the timer again for the next minute.
    minute_.setSingleShot(true);
    connect(&minute_, &QTimer::timeout, this, [this] { rebuild(); });
}

// No rebuild is needed: the columns' callbacks read onTap_ and onFree_ through this when a tap
// comes, so new handlers also serve blocks already on screen.
void BookDayGrid::setHandlers(TapHandler onTap, FreeHandler onFree) {
    onTap_ = std::move(onTap);
    onFree_ = std::move(onFree);
}

// Rebuilds before returning, so widgets and scroll bars fetched from the grid earlier are out of
// use afterwards.
void BookDayGrid::setInput(BookDayInput input) {
    input_ = std::move(input);
    rebuild();
}

// Null before the first build and on a day off. The bar belongs to the current tree and is
// replaced by each rebuild, so fetch it again instead of keeping it.
QScrollBar* BookDayGrid::verticalBar() const {
    return vertical_ ? vertical_->verticalScrollBar() : nullptr;
}

// With 1000 px left beside the time column, 2 targets get 500 each, 1 target is held at 600, and
// 10 targets are raised from 100 to 180, which makes the sheet wider than the grid.
double BookDayGrid::columnWidthFor(double gridWidth, int targets) {
    const double available = gridWidth - TimeColumn::kWidth;
    if (targets <= 0) return available;
    return std::clamp(available / targets, double(kMinColumn), double(kMaxColumn));
}

std::optional<QDateTime> BookDayGrid::firstFree(const BookDayInput& input, const QuickTarget& target,
                                                const QDateTime& now) {
    return firstFreeOf(dayGridApptsOf(input, target), input, input.hours.slotsOf(input.day), now);
}

QString BookDayGrid::headCaption(const BookDayInput& input, const QuickTarget& target, const QDateTime& now) {
    return captionOf(dayGridApptsOf(input, target), input, target, input.hours.slotsOf(input.day), now);
}

// Matches slots by index: clinicStarts[i] must be the i-th slot counted from hours.from, as
// slotSpan counts them. With hours from 09:00 and 20-minute slots, a 40-minute appointment at
// 10:10 takes indexes 3, 4 and 5, so 10:00, 10:20 and 10:40 are all gone.
std::optional<QDateTime> BookDayGrid::firstFreeOf(const QList<MedAppt>& mine, const BookDayInput& input,
                                                  const QList<QDateTime>& clinicStarts,
                                                  const QDateTime& now) {
    // Every slot a live appointment overlaps is taken, not only its first.
    QSet<int> taken;
    for (const MedAppt& a : mine) {
        // A cancelled appointment gives its slots back. The date has to be checked here because
        // slotSpan looks at the time of day alone.
        if (a.Status == 5 || a.StartAt.date() != input.day) continue;
        const book_views::SlotSpan span = book_views::slotSpan(a, input.hours);
        // Indexes before opening or after closing may enter the set; they match no clinic slot and
        // change nothing.
        for (int i = span.first; i < span.first + span.count; ++i) taken.insert(i);
    }
    for (int i = 0; i < clinicStarts.size(); ++i) {
        // A slot that ends now has ended: it is never offered.
        if (clinicStarts[i].addSecs(input.hours.slot * 60) <= now) continue;
        if (!taken.contains(i)) return clinicStarts[i];
    }
    return std::nullopt;
}

// The free time takes precedence: a department shows its "book.dept" text only when no slot is
// left, and a doctor then shows the count alone. The count has no date check, so it relies on the
// input holding just that day's appointments.
QString BookDayGrid::captionOf(const QList<MedAppt>& mine, const BookDayInput& input,
                               const QuickTarget& target, const QList<QDateTime>& clinicStarts,
                               const QDateTime& now) {
    int live = 0;
    for (const MedAppt& a : mine) live += a.Status != 5 ? 1 : 0;
    QStringList parts{L::n(QStringLiteral("book.appts"), live)};
    if (const auto first = firstFreeOf(mine, input, clinicStarts, now))
        parts << L::f(QStringLiteral("book.firstFree"), {format::hm(*first)});
    else if (target.isDept)
        parts << L::t(QStringLiteral("book.dept"));
    return format::joinDot(parts);
}

// A change of height alone leaves colW equal, so the tree stays and its layouts stretch it. Before
// the first build shown_ is null and the grid is built whatever the width.
void BookDayGrid::resizeEvent(QResizeEvent*) {
    const double colW = columnWidthFor(width(), static_cast<int>(input_.targets.size()));
    if (colW != columnWidth_ || !shown_) rebuild();
}

// makeBody works out mirrored x positions itself, so a flipped direction needs new geometry and
// not just a repaint.
void BookDayGrid::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LayoutDirectionChange && shown_) rebuild();
    QWidget::changeEvent(e);
}

// Aims 50 ms past the next full minute: at 10:15:42.300 it waits 60000 - 42300 + 50 = 17750 ms.
// Starting a running timer restarts it, so repeated rebuilds never queue up several ticks.
void BookDayGrid::armMinute() {
    const QDateTime now = Clock::now();
    const int toNext = 60000 - (now.time().second() * 1000 + now.time().msec()) + 50;
    minute_.start(toNext);
}

void BookDayGrid::rebuild() {
    // Must be read before the old tree goes. On a day off there is no bar, so the last position is
    // kept for the next day that has rows.
    if (QScrollBar* bar = verticalBar()) keptScroll_ = bar->value();
    if (shown_) {
        // Out of the tree at once; deleted later, since a tap inside it may have asked for this.
        shown_->hide();
        shown_->setParent(nullptr);
        shown_->deleteLater();
    }
    // deleteLater leaves the old widgets alive until the event loop runs, so the guarded pointers
    // would not turn null by themselves yet.
    shown_ = nullptr;
    vertical_ = nullptr;
    const QDateTime now = Clock::now();
    // Armed ahead of the day-off return, so the notice is also rebuilt as the clock moves on.
    armMinute();

    bool live = false;
    // One live appointment is enough to show the rows of a closed day; cancelled ones do not
    // count.
    for (const MedAppt& a : input_.appts) live = live || a.Status != 5;
    dayOff_ = input_.day.isValid() && !input_.hours.works(input_.day) && !live;
    if (dayOff_) {
        EmptyStateOptions options;
        options.message = dash::weekdayDayMonth(input_.day);
        auto* off = new EmptyState(kDayOffIcon, 9, L::t(QStringLiteral("qk.dayOff")), options, this);
        off->setObjectName(QStringLiteral("bookDayOff"));
        layout()->addWidget(off);
        shown_ = off;
        return;
    }

    const int n = static_cast<int>(input_.targets.size());
    columnWidth_ = columnWidthFor(width(), n);
    const double available = width() - TimeColumn::kWidth;
    // The extra pixel absorbs rounding, since n times available / n can come out a hair above
    // available. Ten columns of 180 against 1000 px are wide; five of 200 are not.
    wide_ = n * columnWidth_ > available + 1;
    const double sheetW = wide_ ? columnWidth_ * n + TimeColumn::kWidth : width();

    auto* outer = new QScrollArea(this);
    outer->setObjectName(QStringLiteral("bookDaySideways"));
    outer->setFrameShape(QFrame::NoFrame);
    // The outer area scrolls sideways only and the inner one vertically only. The heads sit
    // between them, so they move sideways with the columns but stay in place while the rows
    // scroll.
    outer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->setHorizontalScrollBarPolicy(wide_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    outer->setWidgetResizable(true);
    auto* sheet = new QWidget;
    // The resizable outer area would otherwise squeeze the sheet to its viewport; this minimum is
    // what makes it scroll when the columns do not fit.
    sheet->setMinimumWidth(static_cast<int>(std::ceil(sheetW)));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);
    // Each target's appointments, picked once for its head and its column.
    QList<QList<MedAppt>> perTarget;
    for (const QuickTarget& t : input_.targets) perTarget << dayGridApptsOf(input_, t);
    sheetLayout->addWidget(makeHeader(columnWidth_, perTarget, now));
    auto* vertical = new QScrollArea;
    vertical->setObjectName(QStringLiteral("bookDayRows"));
    vertical->setFrameShape(QFrame::NoFrame);
    vertical->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vertical->setWidget(makeBody(columnWidth_, sheetW, perTarget, now));
    sheetLayout->addWidget(vertical, 1);
    outer->setWidget(sheet);
    layout()->addWidget(outer);
    shown_ = outer;
    vertical_ = vertical;
    // The bar clamps the value to its range, which follows from the body, so this has to come
    // after setWidget.
    vertical->verticalScrollBar()->setValue(keptScroll_);
}

// perTarget must run parallel to input_.targets, one list per target in the same order. The row is
// returned without a parent; the sheet's layout takes it over.
QWidget* BookDayGrid::makeHeader(double colW, const QList<QList<MedAppt>>& perTarget, const QDateTime& now) {
    const QList<QDateTime> clinicStarts = input_.hours.slotsOf(input_.day);
    auto* row = new DayHeadRow;
    row->setFixedHeight(kDayHeadHeight);
    auto* layout = new QHBoxLayout(row);
    // The 1 px at the bottom keeps the heads off the border line that DayHeadRow paints there.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    layout->addSpacing(TimeColumn::kWidth);
    for (int i = 0; i < input_.targets.size(); ++i) {
        const QuickTarget& t = input_.targets[i];
        auto* head = new QWidget;
        head->setObjectName(QStringLiteral("bookHead-") + book_views::targetKey(t));
        head->setFixedWidth(static_cast<int>(colW));
        auto* h = new QHBoxLayout(head);
        h->setContentsMargins(8, 4, 8, 4);
        h->setSpacing(8);
        // The seed keeps a target's colour through renames.
        h->addWidget(new InitialsAvatar(t.label(), book_views::targetKey(t), 34));
        h->addWidget(new HeadText(t.label(), captionOf(perTarget[i], input_, t, clinicStarts, now)), 1);
        layout->addWidget(head);
    }
    // Takes up the space left when the columns stop at their maximum width, so the heads stay
    // packed at the start side.
    layout->addStretch(1);
    return row;
}

QWidget* BookDayGrid::makeBody(double colW, double bodyW, const QList<QList<MedAppt>>& perTarget,
                               const QDateTime& now) {
    // Widened by the live appointments of all targets together, so one early booking adds rows to
    // every column and the rows stay level.
    const WorkHours view = book_views::bookViewHours(input_.hours, input_.appts);
    const DaySlots daySlotTable = book_views::daySlots(input_.hours, view, input_.day, now);
    const int rows = static_cast<int>(daySlotTable.starts.size());
    const int height = rows * book_views::kRowHeight;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int bodyWidth = static_cast<int>(std::ceil(bodyW));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("bookDayBody"));
    body->setFixedSize(bodyWidth, height);
    // Mirrors a start-side offset for right-to-left: in a body 1064 px wide, a 500-px column
    // starting at 64 lands at x 64, or at 1064 - 64 - 500 = 500 when mirrored.
    const auto x = [&](double start, double w) {
        return static_cast<int>(rtl ? bodyWidth - start - w : start);
    };

    auto* back = new GridBack(body);
    back->setGeometry(x(TimeColumn::kWidth, bodyWidth - TimeColumn::kWidth), 0,
                      bodyWidth - TimeColumn::kWidth, height);
    back->setPainter({rows, input_.hours, view, input_.day, now});

    auto* times = new TimeColumn(view, rows, body);
    times->move(x(0, TimeColumn::kWidth), 0);

    // Above the time column, so the badge hides the hour label it falls on.
    const int m = dayGridMinuteOf(now);
    // Both ends count, so the line may sit on the very top or bottom edge. With rows from 09:00
    // and 20-minute slots, 10:30 falls at 90 / 20 * 44 = 198 px. The division must be in floating
    // point, or the line would jump from row to row.
    if (now.date() == input_.day && view.from <= m && m <= view.to) {
        auto* line = new NowLine(static_cast<double>(m - view.from) / view.slot * book_views::kRowHeight, 0,
                                 std::nullopt, now, body);
        // Spans the whole body but is created before the columns, which therefore lie above it and
        // receive the taps.
        line->setGeometry(0, 0, bodyWidth, height);
    }

    for (int i = 0; i < input_.targets.size(); ++i) {
        // Copied because the callback below captures it: input_ may be replaced while the old tree
        // still waits for its deletion.
        const QuickTarget target = input_.targets[i];
        ColumnInput in;
        in.key = book_views::targetKey(target);
        in.day = input_.day;
        in.label = L::f(QStringLiteral("book.bookFor"),
                        {target.isDept ? AppSession::med().deptName(target.deptId) : target.displayName});
        in.showTime = true;
        in.hours = input_.hours;
        in.appts = perTarget[i];
        in.now = now;
        in.onTap = [this](const MedAppt& first, const QList<MedAppt>& group) {
            if (onTap_) onTap_(first, group);
        };
        // Without the right to book, onFree stays empty.
        if (input_.canBook)
            in.onFree = [this, target](const QDateTime& start) {
                if (onFree_) onFree_(start, target);
            };
        // The column gets both hours: the clinic's own and the widened ones that its rows follow.
        // The slot table is the same for all targets of the day, so it is worked out once and
        // shared.
        in.viewHours = view;
        in.shared = daySlotTable;
        auto* column = new DayColumn(book_views::buildColumn(in), body);
        column->setObjectName(QStringLiteral("bookCol-") + in.key);
        column->setGeometry(x(TimeColumn::kWidth + colW * i, colW), 0, static_cast<int>(colW), height);
    }
    return body;
}
