/*
 * Draws one clinic day as tiles and cards from the stored day and the session's essentials. Each
 * redraw works out the figures once, hands them to the builders and puts a whole new body in place
 * of the old one. The texts and the wide or narrow layout are fixed when the body is built, so a
 * language change or a crossing of the width limit has to go through redraw.
 */
#include "ui/pages/quick/clinic_today_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/charts/mini_columns.h"
#include "nuv_ui/charts/seg_bar.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/parts/equal_grid.h"
#include "ui/pics/pic_avatar.h"
#include "ui/quick/clinic_today_figures.h"

namespace {

constexpr int kCtTrendGlyph = 59621;
constexpr int kCtDoctorsGlyph = 63493;
constexpr int kCtReferralsGlyph = 61828;
constexpr int kCtDaysGlyph = 57963;

// Shared by the doctors' bars and the legend, so the two cannot drift apart.
QColor ctDoneColor() {
    return C::tone(0xFF8FA09B);
}
QColor ctBookedColor() {
    return C::tone(0xFFD3DCDA);
}

QWidget* ctLegendEntry(const QColor& color, const QString& text) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* square = new QWidget;
    square->setFixedSize(10, 10);
    // HexArgb keeps the alpha and gives the "#aarrggbb" form that style sheets read; an opaque
    // 8FA09B becomes "#ff8fa09b".
    square->setStyleSheet(QStringLiteral("background:%1;border-radius:3px").arg(color.name(QColor::HexArgb)));
    row->addWidget(square);
    row->addWidget(new KitText(text, [] { return T::reg(12, C::muted()); }));
    return w;
}

}  // namespace

ClinicTodayView::ClinicTodayView(ClinicDay day, Actions actions, QWidget* parent)
    : KitWidget(parent), day_(std::move(day)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("clinicToday"));
    // The layout must exist before redraw, which adds the body to layout().
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    redraw();
}

bool ClinicTodayView::wideNow() const {
    // The window's width decides, not the view's own: in a 770 px window, page margins of 16 on
    // both sides leave the view at most 738, yet it is wide. A view without a parent is its own
    // window, so the constructor may judge by a provisional width; resizeEvent puts that right
    // later.
    const QWidget* w = window();
    return (w ? w->width() : width()) >= kWideFrom;
}

void ClinicTodayView::resizeEvent(QResizeEvent* e) {
    KitWidget::resizeEvent(e);
    // Only a crossing of kWideFrom rebuilds: 700 to 740 keeps the body, 740 to 780 replaces it.
    // redraw stores the new state before it builds, so resizes caused by the new body do not start
    // another round.
    if (int(wideNow()) != builtWide_) redraw();
}

void ClinicTodayView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redraw();
    KitWidget::changeEvent(e);
}

void ClinicTodayView::redraw() {
    const bool wide = wideNow();
    builtWide_ = int(wide);
    if (body_) {
        // Hiding takes the old body out of view and out of the layout at once. Its deletion waits
        // for the event loop, because the event that led here may still be passing through its
        // children.
        body_->hide();
        body_->deleteLater();
    }
    // The essentials are read afresh at each redraw, while day_ stays as it was given.
    const MedEssentials& med = AppSession::med();
    body_ = new QWidget;
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const clinic_today::Figures f = clinic_today::figuresOf(day_, med);
    col->addWidget(tiles(f, wide));
    // An empty list of doctors or departments leaves out its card, so no heading stands over
    // nothing.
    if (!med.doctors.isEmpty()) col->addWidget(doctorsCard(f));
    if (!med.depts.isEmpty()) col->addWidget(referralsCard(f));
    // The chart needs at least two days to compare, and shown cash.
    if (day_.cashShown && day_.cashDays.size() >= 2) col->addWidget(daysCard(wide));
    layout()->addWidget(body_);
}

QVBoxLayout* ClinicTodayView::cardColumn(QWidget* inner, int icon, int cat, const QString& title) {
    // The column becomes the layout of `inner`, so callers add their rows to the returned column
    // and must not set another layout on that widget.
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new CatIcon(icon, cat, 32, 10));
    row->addWidget(new KitText(title, [] { return T::semi(15); }), 1);
    col->addWidget(head);
    return col;
}

QWidget* ClinicTodayView::tiles(const clinic_today::Figures& f, bool wide) {
    QList<QWidget*> made;
    // tileKeys decides which tiles appear and in what order; this loop only builds the one that
    // belongs to each key.
    for (const QString& key : clinic_today::tileKeys(day_)) {
        StatTileOptions o;
        StatTile* tile = nullptr;
        if (key == QLatin1String("ctPatients")) {
            tile = new StatTile(62003, 1, L::t(QStringLiteral("ct.patients")), QString::number(f.patients), o,
                                actions_.onWaiting);
        } else if (key == QLatin1String("ctWaiting")) {
            tile = new StatTile(59995, 2, L::t(QStringLiteral("med.apS1")), QString::number(f.waiting), o,
                                actions_.onWaiting);
        } else if (key == QLatin1String("ctCash")) {
            // Without a trend the tile has no footer. A trend of exactly 0 is not below zero and
            // so takes the same colour as a rise.
            if (day_.cashTrend) {
                const bool down = *day_.cashTrend < 0;
                auto* footer = new QWidget;
                footer->setObjectName(QStringLiteral("ctTrend"));
                // Fixed left to right, so that the glyph stays on the left of the figure in
                // right-to-left languages too.
                footer->setLayoutDirection(Qt::LeftToRight);
                auto* row = new QHBoxLayout(footer);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(4);
                row->addWidget(
                    new GlyphBox(kCtTrendGlyph, 16, [down] { return down ? C::danger() : C::okText(); }));
                auto* text = new KitText(clinic_today::trendText(*day_.cashTrend),
                                         [down] { return T::semi(12.5, down ? C::danger() : C::okText()); });
                text->setObjectName(QStringLiteral("ctTrendText"));
                text->setLtr(true);
                row->addWidget(text);
                row->addStretch();
                o.footer = footer;
            }
            tile = new StatTile(61283, 7, L::t(QStringLiteral("ct.cash")), format::n0(day_.cashToday), o,
                                actions_.onCash);
        } else if (key == QLatin1String("ctDue")) {
            // With nobody owing, the note stays unset rather than saying zero patients.
            if (day_.owingPatients >= 1)
                o.note = L::n(QStringLiteral("med.tdDuePatients"), day_.owingPatients);
            tile = new StatTile(59472, 5, L::t(QStringLiteral("ct.owed")), day_.owedText, o, actions_.onOwed);
        } else if (key == QLatin1String("ctCritical")) {
            tile = new StatTile(57605, 3, L::t(QStringLiteral("ct.critical")),
                                QString::number(day_.criticalResults), o, actions_.onCritical);
        } else {
            // This branch takes every key not named above, so a new key needs its own branch
            // before it, or it will show the departments' count.
            tile = new StatTile(61828, 3, L::t(QStringLiteral("ct.inDepts")), QString::number(f.inDepts), o,
                                actions_.onWaiting);
        }
        // The key is also the object name, by which a tile can be found.
        tile->setObjectName(key);
        made << tile;
    }
    // Four tiles make one row when wide and two rows of two when narrow.
    auto* grid = new EqualGrid(wide ? 4 : 2, made, 10);
    grid->setObjectName(QStringLiteral("ctTiles"));
    return grid;
}

QWidget* ClinicTodayView::doctorsCard(const clinic_today::Figures& f) {
    const MedEssentials& med = AppSession::med();
    auto* inner = new QWidget;
    QVBoxLayout* col = cardColumn(inner, kCtDoctorsGlyph, 1, L::t(QStringLiteral("ct.doctors")));
    for (const MedDoctorItem& d : med.doctors) {
        // The figures are looked up by lower-case user name, so "Sara" finds "sara". A doctor
        // without an entry gets a default DoctorDay and still has a row.
        const clinic_today::DoctorDay dd = f.doctors.value(d.userName.toLower());
        // A doctor without a full name is shown by user name.
        const QString name = d.fullName.isEmpty() ? d.userName : d.fullName;
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(PicAvatar::user(d.userName, name, std::nullopt, false, {}, 30));
        auto* label = new KitText(name, [] { return T::semi(14); });
        label->setMaxLines(1);
        row->addWidget(label, 1);
        auto* count = new KitText(QString::number(dd.total()), [] { return T::bold(15); });
        count->setObjectName(QStringLiteral("ctDoc-") + d.userName);
        row->addWidget(count);
        col->addLayout(row);
        // The bar and its text group the counts differently. With 3 done, 1 with the doctor, 2
        // waiting and 4 booked, the segments are 3, 1, 2 and 4, while the text gets 3 (waiting and
        // with the doctor together), 4 and 3.
        auto* bar = new SegBar(
            {{dd.done, ctDoneColor()},
             {dd.withDoctor, C::accent()},
             {dd.waiting, PicColors::of(2)},
             {dd.booked, ctBookedColor()}},
            8, L::f(QStringLiteral("med.apSummary"), {dd.waiting + dd.withDoctor, dd.booked, dd.done}));
        bar->setObjectName(QStringLiteral("ctDocBar-") + d.userName);
        col->addWidget(bar);
    }
    auto* legend = new QWidget;
    auto* flow = new FlowLayout(legend, 12, 6);
    // The accent and PicColors::of(2) are repeated from the bar above; a new segment colour there
    // has to be set here as well.
    flow->addWidget(ctLegendEntry(ctDoneColor(), L::t(QStringLiteral("med.apS3"))));
    flow->addWidget(ctLegendEntry(C::accent(), L::t(QStringLiteral("med.apS2"))));
    flow->addWidget(ctLegendEntry(PicColors::of(2), L::t(QStringLiteral("med.apS1"))));
    col->addWidget(legend);
    auto* card = new CoatCard(inner);
    card->setObjectName(QStringLiteral("ctDoctors"));
    return card;
}

QWidget* ClinicTodayView::referralsCard(const clinic_today::Figures& f) {
    const MedEssentials& med = AppSession::med();
    auto* inner = new QWidget;
    QVBoxLayout* col = cardColumn(inner, kCtReferralsGlyph, 3, L::t(QStringLiteral("ct.referrals")));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const MedDeptItem& dept : med.depts) {
        auto* chipBody = new QWidget;
        auto* row = new QHBoxLayout(chipBody);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(PicAvatar::dept(dept, 30));
        // A department without referrals is missing from the map and shows 0.
        auto* count = new KitText(QString::number(f.referrals.value(dept.id)), [] { return T::bold(15); });
        count->setObjectName(QStringLiteral("ctDeptCount-") + dept.name);
        row->addWidget(count);
        row->addWidget(new KitText(dept.name, [] { return T::reg(13); }));
        // Each chip is a CoatCard inside the outer CoatCard; without shadow and border, and with a
        // shaded fill, it does not look like a second card on top.
        CoatCardOptions o;
        o.shadow = false;
        o.fill = C::coatShade();
        o.border = Qt::transparent;
        o.radius = 12;
        o.padding = {10, 6, 12, 6};
        auto* chip = new CoatCard(chipBody, o);
        chip->setObjectName(QStringLiteral("ctDept-") + dept.name);
        flow->addWidget(chip);
    }
    col->addWidget(chips);
    auto* card = new CoatCard(inner);
    card->setObjectName(QStringLiteral("ctReferrals"));
    return card;
}

QWidget* ClinicTodayView::daysCard(bool wide) {
    auto* inner = new QWidget;
    QVBoxLayout* col = cardColumn(inner, kCtDaysGlyph, 7, L::t(QStringLiteral("ct.days")));
    // The chart's size follows `wide` and is set once, one reason why a change of width class
    // needs a new body.
    auto* chart = new MiniColumns(day_.cashDays, PicColors::of(7), wide ? 320 : 220, 56,
                                  L::t(QStringLiteral("ct.days")));
    // The leading alignment keeps the chart from being stretched and starts it at the right in
    // right-to-left languages.
    col->addWidget(chart, 0, Qt::AlignLeading);
    // The whole card shares the cash tile's action.
    auto* card = new CoatCard(inner, {}, actions_.onCash);
    card->setObjectName(QStringLiteral("ctDays"));
    return card;
}
