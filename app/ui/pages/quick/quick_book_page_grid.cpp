// QuickBookPage: the page's widgets (target chips, kind buttons, legend, day heads and the grid of
// daySlots). Day columns have a fixed width and are built when they scroll into view.
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/busy_ring.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kept_scroll_bar.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "ui/fields/date_names.h"
#include "ui/pages/quick/quick_book_cell.h"
#include "ui/pages/quick/quick_book_page.h"
#include "ui/parts/clinic_header.h"
#include "ui/pics/pic_avatar.h"

namespace {

constexpr int kGridTickGlyph = 58984;  // "check"
constexpr QRgb kGridOffTone = 0xFFE9EFED;
constexpr int kDayOffPad = 8;

// Picks one of two arrow glyphs by the language's direction at the moment the legend is built.
int gridArrowGlyph() {
    return L::isRtl() ? 58827 : 58828;
}

// A flat box of a colour read while painting, with a centred text.
class GridBox : public QWidget {
  public:
    // The fill is kept as a function and called on each paint, so a changed theme shows at the
    // next repaint without building the box anew; the border is a plain colour fixed here.
    GridBox(std::function<QColor()> fill, std::optional<QColor> border, QWidget* parent = nullptr)
        : QWidget(parent), fill_(std::move(fill)), border_(border) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(border_ ? QPen(*border_, 1) : Qt::NoPen);
        p.setBrush(fill_());
        // Half a pixel in on each side keeps a border of width 1 inside the widget: a box 100 wide
        // is drawn from 0.5 to 99.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    }

  private:
    std::function<QColor()> fill_;
    std::optional<QColor> border_;
};

// The legend uses the grid's own cell class, so a changed look shows in both. Being disabled, the
// sample takes no taps.
QWidget* gridSwatch(QuickBookCell::Look look) {
    auto* s = new QuickBookCell(look, QString());
    s->setFixedSize(18, 18);
    s->setEnabled(false);
    return s;
}

// Skips blanks before and between the words: "  Anna  Maria" gives "Anna", and an empty name gives
// an empty string.
QString gridFirstWord(const QString& name) {
    return name.trimmed().section(u' ', 0, 0, QString::SectionSkipEmpty);
}

}  // namespace

// Rebuilds the page when its width calls for another column width than the one _body last used.
// Other resizes leave the widgets alone, and before loading there is no grid to fit.
void QuickBookPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    if (loaded_ && quick_book_page::_columnWidth(width()) != columnWidth_) _redraw();
}

void QuickBookPage::_redraw() {
    const QString who = pick_.patient ? pick_.patient->Name : pick_.name;
    setHeader(new ClinicHeader(L::t(QStringLiteral("med.apBook")), who));
    setBody(_body());
}

// Builds one of three bodies, tested in this order: a spinner while loading, a text when there is
// no target or no hours, else the grid. _head and _column read hours_ unchecked and rely on the
// second test.
QWidget* QuickBookPage::_body() {
    // Both lists are emptied together: _buildVisibleColumns compares their sizes, and a call for a
    // former grid then finds no day to build.
    columns_.clear();
    days_.clear();
    if (!loaded_) {
        auto* wait = new QWidget;
        auto* box = new QVBoxLayout(wait);
        auto* spinner = new BusyRing(28);
        spinner->setObjectName(QStringLiteral("qkBookSpinner"));
        box->addWidget(spinner, 0, Qt::AlignCenter);
        return wait;
    }
    if (!_t() || !hours_) {
        auto* none = new KitText(L::t(QStringLiteral("qk.noDoctors")), [] { return T::reg(15, C::muted()); });
        none->setObjectName(QStringLiteral("qkBookNone"));
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(12, 10, 12, 0);
    box->setSpacing(10);
    if (targets_.size() >= 2) box->addWidget(_chips());
    // Looks through the doctors offered, not just the chosen one, and stops at the first match.
    // Only userName is lowered here, so usual_ has to be in lower case already or nothing matches.
    for (const QuickTarget& t : targets_)
        if (!t.isDept && !usual_.isEmpty() && t.userName.toLower() == usual_) {
            auto* line = new KitText(
                L::f(QStringLiteral("qk.usualDoctor"),
                     {t.displayName, gridFirstWord(pick_.patient ? pick_.patient->Name : QString())}),
                [] { return T::reg(12.5, C::muted()); });
            line->setObjectName(QStringLiteral("qkUsualLine"));
            box->addWidget(line);
            break;
        }
    if (!_t()->isDept) box->addWidget(_kindRow());
    box->addWidget(_legend());

    // Until the page has a width, 1024 is assumed; resizeEvent later compares the real width's
    // column with this one and redraws if they differ.
    columnWidth_ = quick_book_page::_columnWidth(width() > 0 ? width() : 1024);
    const QDate today = Clock::now().date();
    for (int i = 0; i < kDays; ++i) days_ << today.addDays(i);
    // The step from one day to the next. A column of 120 gives 126, so 14 days take 1764 pixels;
    // heads and canvas share that width, so one scroll value can move both.
    const int pitch = columnWidth_ + kColumnGap;

    auto* heads = new QWidget;
    auto* headRow = new QHBoxLayout(heads);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(kColumnGap);
    for (const QDate& d : days_) headRow->addWidget(_head(d, columnWidth_));
    heads->setFixedSize(pitch * kDays, 52);
    headArea_ = new QScrollArea;
    headArea_->setObjectName(QStringLiteral("qkBookHeads"));
    headArea_->setFrameShape(QFrame::NoFrame);
    headArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headArea_->setFixedHeight(52);
    headArea_->viewport()->setAutoFillBackground(false);
    headArea_->setWidget(heads);
    // Only the grid moves the heads.
    headArea_->setFocusPolicy(Qt::NoFocus);
    headArea_->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(headArea_);

    // A remainder shorter than a slot gets no row, and a slot of 0 counts as 1 to avoid dividing
    // by zero. From 480 to 1020 by 30 makes 18 rows, so the canvas is 18 * 52 + 24 = 960 high.
    const int rows = (hours_->to - hours_->from) / std::max(1, hours_->slot);
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("qkBookCanvas"));
    canvas->setFixedSize(pitch * kDays, rows * kRowPitch + 24);
    // An empty pointer marks a day whose column is not built yet.
    for (int i = 0; i < kDays; ++i) columns_ << QPointer<QWidget>();
    gridArea_ = new QScrollArea;
    gridArea_->setObjectName(QStringLiteral("qkBookGrid"));
    gridArea_->setFrameShape(QFrame::NoFrame);
    gridArea_->viewport()->setAutoFillBackground(false);
    // The grid's bars are as long as the page: the kit's bar lays its look as a kept picture.
    gridArea_->setVerticalScrollBar(new KeptScrollBar(Qt::Vertical));
    gridArea_->setHorizontalScrollBar(new KeptScrollBar(Qt::Horizontal));
    gridArea_->setWidget(canvas);
    QPointer<QuickBookPage> self(this);
    // Connected after setWidget, since _buildVisibleColumns reads the canvas from the area. A
    // sideways scroll first moves the heads, then fills in the days that have come near.
    connect(gridArea_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [self](int v) {
        if (!self) return;
        if (self->headArea_) self->headArea_->horizontalScrollBar()->setValue(v);
        self->_buildVisibleColumns();
    });
    // Laid out (or resized): more of the canvas may show, once the scroll area has placed it anew.
    connect(
        gridArea_->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
        [self] {
            if (self) self->_buildVisibleColumns();
        },
        Qt::QueuedConnection);
    box->addWidget(gridArea_, 1);
    // Runs once control is back in the event loop, when _redraw has handed this page to the frame.
    // The direct call below still works with the size the viewport has before that.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_buildVisibleColumns();
    });
    _buildVisibleColumns();
    return page;
}

// Can be called repeatedly: columns already built are skipped and stay until the next _body. The
// size test turns away a call made while the two lists do not match.
void QuickBookPage::_buildVisibleColumns() {
    if (!gridArea_ || columns_.size() != days_.size()) return;
    QWidget* canvas = gridArea_->widget();
    const int pitch = columnWidth_ + kColumnGap;
    // What the viewport shows of the canvas, a column either side included; read from the geometry,
    // which also holds in a mirrored layout.
    const QRect shown(canvas->mapFrom(gridArea_->viewport(), QPoint(0, 0)), gridArea_->viewport()->size());
    const QRect near = shown.adjusted(-pitch, 0, pitch, 0);
    for (int i = 0; i < days_.size(); ++i) {
        if (columns_[i]) continue;
        const int start = i * pitch;
        // In a mirrored layout the first day sits at the right end: with a canvas of 1764 and
        // columns of 120, day 0 goes to x 1644 instead of 0.
        const int x = layoutDirection() == Qt::RightToLeft ? canvas->width() - start - columnWidth_ : start;
        // With columns of 120, a pitch of 126 and a viewport 400 wide scrolled to 300, the near
        // range is 174 to 825: day 0 ends at 120 and day 7 starts at 882, so days 1 to 6 are
        // built.
        if (x + columnWidth_ < near.left() || x > near.right()) continue;
        QWidget* col = _column(days_[i], columnWidth_);
        // A child added to a parent that is already visible stays hidden, hence the show() after
        // the move.
        col->setParent(canvas);
        col->move(x, 0);
        col->show();
        columns_[i] = col;
    }
}

QWidget* QuickBookPage::_chips() {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    QPointer<QuickBookPage> self(this);
    const MedEssentials& med = AppSession::med();
    // An index past the end marks the last chip: 5 with three targets gives 2. The clamp needs at
    // least one target, which holds because _body calls this for two or more.
    const int chosen = std::clamp(chosen_, 0, int(targets_.size()) - 1);
    for (int i = 0; i < targets_.size(); ++i) {
        const QuickTarget& t = targets_[i];
        const bool on = i == chosen;
        auto* face = new QWidget;
        auto* line = new QHBoxLayout(face);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        if (t.isDept) {
            // A department missing from the clinic's data still gets a picture, from a record made
            // of the target's id and label.
            const std::optional<MedDeptItem> dept = med.dept(t.deptId);
            line->addWidget(PicAvatar::dept(dept.value_or(MedDeptItem{t.deptId, t.label(), {}, 1}), 34));
        } else {
            line->addWidget(PicAvatar::user(t.userName, t.displayName, {}, false, {}, 34));
        }
        auto* label = new KitText(t.label(), [on] { return T::semi(14, on ? C::onAccent() : C::ink()); });
        label->setWrap(false);
        line->addWidget(label);
        if (on) line->addWidget(new GlyphBox(kGridTickGlyph, 18, [] { return C::onAccent(); }));
        CoatCardOptions o;
        o.radius = 24;
        o.padding = QMargins(8, 6, 14, 6);
        o.shadow = false;
        if (on) o.fill = C::accent();
        o.border = on ? C::accent() : C::line();
        o.semanticLabel = t.label();
        // The tap passes on the index, so the chips have to stand for the same order of targets_
        // until the row is built again.
        auto* chip = new CoatCard(face, o, [self, i] {
            if (self) self->_choose(i);
        });
        chip->setObjectName(QStringLiteral("qkDoc-%1").arg(i));
        chip->setProperty("chosen", on);
        box->addWidget(chip);
    }
    box->addStretch();
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("qkDocChips"));
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBar(new KeptScrollBar(Qt::Horizontal));
    // The row widens to the viewport, where the stretch holds the chips at the start; when they
    // need more room than that, the area scrolls sideways.
    area->setWidgetResizable(true);
    area->setFixedHeight(48);
    area->viewport()->setAutoFillBackground(false);
    row->setAutoFillBackground(false);
    area->setWidget(row);
    return area;
}

QWidget* QuickBookPage::_kindRow() {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    QPointer<QuickBookPage> self(this);
    // Each string serves as the end of the translation key, the end of the object name and the
    // value given to _setKind. A kind_ that equals neither leaves both buttons unmarked.
    for (const QString kind : {QStringLiteral("exam"), QStringLiteral("followup")}) {
        auto* b = new Btn(L::t(QStringLiteral("med.apK.") + kind),
                          kind == kind_ ? BtnKind::primary : BtnKind::ghost);
        b->setObjectName(QStringLiteral("qkKind-") + kind);
        b->setHeight(44);
        b->setFullWidth(true);
        b->setOnPressed([self, kind] {
            if (self) self->_setKind(kind);
        });
        box->addWidget(b, 1);
    }
    return row;
}

QWidget* QuickBookPage::_legend() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("qkLegend"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    // The looks listed below are the ones _column gives its cells, so another look there needs its
    // own entry here.
    const auto entry = [&](QuickBookCell::Look look, const QString& key) {
        box->addWidget(gridSwatch(look));
        box->addWidget(new KitText(L::t(key), [] { return T::reg(12.5, C::muted()); }));
        box->addSpacing(8);
    };
    entry(QuickBookCell::Look::free, QStringLiteral("qk.free"));
    entry(QuickBookCell::Look::taken, QStringLiteral("med.apS0"));
    entry(QuickBookCell::Look::past, QStringLiteral("qk.past"));
    box->addStretch();
    box->addWidget(
        new KitText(L::t(QStringLiteral("qk.restOfWeek")), [] { return T::reg(12.5, C::muted()); }));
    box->addWidget(new GlyphBox(gridArrowGlyph(), 16, [] { return C::muted(); }));
    return row;
}

QWidget* QuickBookPage::_head(const QDate& day, int width) {
    const bool today = day == Clock::now().date();
    const bool works = hours_->works(day);
    // Today is tested first, so it keeps the accent colour even on a day off; the dayOff property
    // still tells the two apart.
    std::function<QColor()> fill = today   ? std::function<QColor()>([] { return C::accent(); })
                                   : works ? std::function<QColor()>([] { return C::coat(); })
                                           : std::function<QColor()>([] { return C::tone(kGridOffTone); });
    auto* head = new GridBox(fill, std::nullopt);
    head->setObjectName(QStringLiteral("qkHead-") + format::ymd(day));
    head->setProperty("dayOff", !works);
    head->setFixedSize(width, 52);
    auto* col = new QVBoxLayout(head);
    col->setContentsMargins(2, 4, 2, 4);
    col->setSpacing(0);
    const QString top = today ? L::t(QStringLiteral("qk.today")) : dash::weekdayName(day.dayOfWeek());
    // Today's head has its own word on top, so the weekday moves down beside the number; other
    // days show the weekday above and the number below.
    const QString bottom = today ? dash::weekdayName(day.dayOfWeek()) + u' ' + QString::number(day.day())
                                 : QString::number(day.day());
    for (const auto& [text, bold] : {std::pair{top, true}, std::pair{bottom, false}}) {
        auto* t = new KitText(text, [today, bold = bold] {
            const QColor c = today ? C::onAccent() : C::ink();
            return bold ? T::semi(12.5, c) : T::reg(12, c);
        });
        t->setWrap(false);
        t->setAlignment(Qt::AlignCenter);
        col->addWidget(t);
    }
    return head;
}

// Builds one day: a single grey box for a day off, else a cell for each slot. Nothing here is in a
// layout, so the places are computed from the row pitch. gridArea_ must already be set, because
// the day-off label follows its scroll bar.
QWidget* QuickBookPage::_column(const QDate& day, int width) {
    const int rows = (hours_->to - hours_->from) / std::max(1, hours_->slot);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("qkDay-") + format::ymd(day));
    column->setFixedSize(width, rows * kRowPitch);
    if (!hours_->works(day)) {
        auto* off = new GridBox([] { return C::tone(kGridOffTone); }, std::nullopt, column);
        off->setObjectName(QStringLiteral("qkDayOff-") + format::ymd(day));
        // Ends the box level with the last cell of a working day: 18 rows give 936 - 6 = 930, and
        // the cell in row 17 ends at 17 * 52 + 46 = 930.
        const int offH = rows * kRowPitch - kColumnGap;
        off->setGeometry(0, 0, width, offH);
        auto* text = new KitText(
            L::t(QStringLiteral("qk.dayOff")), [] { return T::semi(13, C::muted()); }, off);
        text->setObjectName(QStringLiteral("qkDayOffText-") + format::ymd(day));
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        const int textW = width - 2 * kDayOffPad;
        const int textH = text->heightForWidth(textW);
        // The grid opens scrolled to now: the label keeps to the top of what shows of the column.
        auto follow = [text, textW, textH, offH](int top) {
            // Scrolled to 416, the label sits at 424. Near the end it stops at offH - textH, so it
            // does not leave the box, and a box lower than its text keeps it at 0.
            text->setGeometry(kDayOffPad, std::clamp(top + kDayOffPad, 0, std::max(0, offH - textH)), textW,
                              textH);
        };
        QScrollBar* bar = gridArea_->verticalScrollBar();
        // With the label as context, the connection ends when the label is destroyed, so the
        // pointer captured in follow is not used after that.
        connect(bar, &QScrollBar::valueChanged, text, follow);
        // valueChanged reports later moves alone; a column built after scrolling needs its first
        // place set here.
        follow(bar->value());
        return column;
    }
    // Read once, so that every cell of the column is judged by the same moment.
    const QDateTime now = Clock::now();
    const QString ymd = format::ymd(day);
    const QHash<QString, QList<BookEntry>>& cells = _cells();
    QPointer<QuickBookPage> self(this);
    const QList<QDateTime> daySlots = hours_->slotsOf(day);
    for (int i = 0; i < daySlots.size(); ++i) {
        const QDateTime start = daySlots[i];
        const QString time = format::hm(start);
        QuickBookCell* cell = nullptr;
        // The key joins the day and the slot's index, as in "day|3". The same index sets the row
        // below, so slotsOf and the keys of _cells have to number slots alike.
        const auto found = cells.constFind(ymd + u'|' + QString::number(i));
        // Tested before the appointments, so a slot that has begun shows as past even when it is
        // booked, and takes no tap. At 10:05 the 10:00 slot is past; at exactly 10:00 it is not
        // yet.
        if (start < now && day == now.date()) {
            cell = new QuickBookCell(QuickBookCell::Look::past, time, {}, column);
        } else if (found != cells.constEnd() && !found->isEmpty()) {
            const QList<BookEntry> appts = *found;
            // Several appointments in one slot show the first patient and the number of others:
            // three give "Anna +2".
            QString name = gridFirstWord(appts.first().PatientName);
            if (appts.size() > 1) name += QStringLiteral(" +") + QString::number(appts.size() - 1);
            cell = new QuickBookCell(QuickBookCell::Look::taken, time, name, column);
            cell->setObjectName(QStringLiteral("qkTaken-%1-%2").arg(ymd).arg(i));
            // The tap holds its own copy of the list, so it does not depend on the hash that
            // _cells hands out by reference.
            cell->setOnTap([self, start, appts] {
                if (self) Uncaught::spawn(self->_taken(start, appts));
            });
        } else {
            cell = new QuickBookCell(QuickBookCell::Look::free, time, {}, column);
            cell->setObjectName(QStringLiteral("qkSlot-%1-%2").arg(ymd, time));
            cell->setOnTap([self, start] {
                if (self) Uncaught::spawn(self->_book(start));
            });
        }
        // The pitch of 52 less the height of 46 leaves 6 pixels between cells; slot 3 starts at
        // 156.
        cell->setGeometry(0, i * kRowPitch, width, kCellHeight);
    }
    return column;
}

void QuickBookPage::_scrollToNow() {
    if (scrolledToNow_ || !hours_ || !gridArea_) return;
    // Set after the test for a grid, so a call made too early does not use up the single scroll;
    // set before the day-off test, so later calls do not move the grid under the user.
    scrolledToNow_ = true;
    const QDateTime now = Clock::now();
    if (!hours_->works(now.date())) return;
    const int index = hours_->slotIndex(now);
    if (index <= 1) return;
    QScrollBar* bar = gridArea_->verticalScrollBar();
    // Keeps one earlier slot in view above the current one: index 6 scrolls to 5 * 52 = 260. The
    // value is cut to the bar's range at this moment, so the grid has to be laid out before the
    // call.
    bar->setValue(std::clamp((index - 1) * kRowPitch, 0, bar->maximum()));
}
