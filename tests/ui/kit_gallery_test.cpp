// Renders the charts, the body figure, the mark, the theme choosers and the shared screen parts
// under every palette and in both directions, into PNG files for a reviewer to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QScrollArea>
#include <QVBoxLayout>
#include <iostream>

#include "core/l10n/l10n.h"
#include "nuv_ui/body/body_areas.h"
#include "nuv_ui/body/body_figure.h"
#include "nuv_ui/cards/nuv_mode_card.h"
#include "nuv_ui/charts/bar_row.h"
#include "nuv_ui/charts/column_chart.h"
#include "nuv_ui/charts/mini_columns.h"
#include "nuv_ui/charts/range_bar.h"
#include "nuv_ui/charts/seg_bar.h"
#include "nuv_ui/charts/sparkline.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/nuv_mark_painter.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/nuv_theme_grid.h"
#include "nuv_ui/theme/nuv_ui.h"
#include "nuv_ui/theme/theme_preview.h"
#include "support/async.h"
#include "support/pictures.h"
#include "ui/fields/date_box.h"
#include "ui/fields/optional_date.h"
#include "ui/fields/time_box.h"
#include "ui/parts/allergy_strip.h"
#include "ui/parts/band_header.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/big_square.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/day_leaf.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/fold_all_button.h"
#include "ui/parts/fold_card.h"
#include "ui/parts/fold_group.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/quick_squares.h"
#include "ui/parts/service_square.h"
#include "ui/theme/clinic_theme.h"

using testing_support::run;

namespace {

// Adding the parts to the layout makes w their parent, so deleting the row deletes them too. The
// row follows the layout direction and runs from the right in Arabic.
QWidget* row(QList<QWidget*> parts) {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    for (QWidget* p : parts) box->addWidget(p);
    return w;
}

// The page is returned without a parent; the caller's layout takes it over. The colours are read
// while the widgets are built, so the palette must be in use before this is called.
QWidget* chartsPage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setSpacing(14);
    ColumnChartArgs a;
    // The three lists match by position, six entries each. The 0 for Feb puts an empty column
    // among the filled ones.
    a.values = {4, 0, 7, 12, 9, 15};
    a.labels = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
    a.subLabels = QStringList{"4", "0", "7", "12", "9", "15"};
    a.format = [](double v) { return QString::number(v); };
    a.color = C::accent();
    a.height = 140;
    a.hatch = true;
    a.onTap = [](int) {};
    a.semanticLabel = QStringLiteral("visits");
    col->addWidget(new ColumnChart(a));
    col->addWidget(
        row({new MiniColumns({3, 5, 2, 8, 6, 9}, C::accent(), 90, 36, QStringLiteral("mini")),
             new Sparkline({5.2, 5.8, 5.1, 6.4, 6.1, 7}, 1, Cat::of(1), QStringLiteral("trend"))}));
    col->addWidget(new RangeBar(12, 10, 20, 15, C::mean(0xFFC2372F)));
    // The same bar with its three optional values left out, next to one that has them all.
    col->addWidget(new RangeBar(0, std::nullopt, std::nullopt, std::nullopt, C::accent()));
    col->addWidget(new BarRow({"General consultation", "128", "A", "34%", 0.62, Cat::of(2), false, false}));
    // A share of 0.01 beside the 0.62 above shows how a barely filled bar looks, here with two of
    // the texts left empty.
    col->addWidget(new BarRow({"Rare procedure", "3", {}, {}, 0.01, Cat::of(4), true, false}));
    col->addWidget(
        new SegBar({{5, Cat::of(0)}, {3, Cat::of(1)}, {2, Cat::of(6)}}, 10, QStringLiteral("split")));
    // A lone segment of 0 gives a total of 0, so there are no shares to split the bar by, unlike
    // the 5, 3 and 2 above.
    col->addWidget(new SegBar({{0, Cat::of(0)}}, 10, QStringLiteral("empty")));
    QList<QWidget*> bodies;
    // The codes range from the bare prefix to three letters after it, and each is drawn as a
    // figure of its own.
    for (const char* code : {"body_", "body_hf", "body_b", "body_uan", "body_x"})
        bodies.append(new BodyFigure(BodyAreas::parse(QString::fromLatin1(code)), Cat::of(4), 120));
    col->addWidget(row(bodies));
    // Takes up the spare height so that the parts above stay together at the top.
    col->addStretch(1);
    return page;
}

QWidget* choosersPage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    NuvThemeGridArgs g;
    g.nameOf = [](const NuvPalette& p) { return p.id; };
    // The callback has to return a task, so it is a coroutine that finishes at once. It applies
    // nothing, which leaves the palette to the test's loop.
    g.onApply = [](const NuvPalette&) -> QCoro::Task<> { co_return; };
    g.shuffleLabel = QStringLiteral("Pick for me");
    g.defaultCaption = QStringLiteral("Original");
    g.darkCaption = QStringLiteral("Dark");
    auto* grid = new NuvThemeGrid(g);
    grid->setMinimumHeight(600);
    col->addWidget(grid);
    col->addWidget(new NuvModeCard(true, true, [] {}, QStringLiteral("Quick mode"),
                                   QStringLiteral("Big squares for the busy desk"),
                                   {{59636, 1}, {57669, 2}, {59621, 5}, {59506, 8}}));
    // The counterpart of the card above, with both flags off and no icons in its list.
    col->addWidget(new NuvModeCard(false, false, [] {}, QStringLiteral("Full mode"),
                                   QStringLiteral("Every record and report"), {}));
    return page;
}

// The fold-all button and both fold cards are given the same group. The caller owns it and keeps
// it alive for as long as the page exists.
QWidget* partsPage(FoldGroup* group) {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setSpacing(12);
    col->setContentsMargins(0, 0, 0, 12);
    col->addWidget(new ClinicHeader(QStringLiteral("Settings"), QStringLiteral("Printers and receipts"),
                                    {new FoldAllButton(group)}));
    col->addWidget(new BandHeader(QStringLiteral("Appointments"), std::nullopt, {},
                                  new BandSeg({"Day", "Week"}, 0, [](int) {})));
    col->addWidget(new AllergyStrip({"Penicillin", "Latex", "Peanuts"}));
    auto* body = new QWidget;
    auto* inner = new QVBoxLayout(body);
    // The side margins belong to this inner widget alone, so the headers and the allergy strip
    // above it span the full width of the page.
    inner->setContentsMargins(12, 0, 12, 0);
    inner->setSpacing(12);
    // The alignment lets the segments keep their own width instead of filling the row. Leading
    // means left in English and right in Arabic, where the layout is mirrored.
    inner->addWidget(new BandSeg(
                         {"Paid", "Open", "All"}, 2, [](int) {}, {}, true),
                     0, Qt::AlignLeading);
    FoldCardArgs open;
    open.id = QStringLiteral("printers");
    open.title = QStringLiteral("Printers");
    // Set here and left alone on the hours card, so that the gallery asks for one card of each
    // kind.
    open.defaultOpen = true;
    open.icon = 59500;
    open.iconCategory = 1;
    open.badge = [] { return std::optional<QString>(QStringLiteral("2")); };
    // A function that builds a new widget on each call, not a widget made in advance.
    open.body = [] {
        auto* w = new QWidget;
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        r->addWidget(new DateBox(QDate(2024, 3, 5), [](QDate) {}));
        r->addWidget(new TimeBox(QTime(9, 5), [](QTime) {}));
        OptionalDateArgs od;
        // Neither callback is set, which is enough here because the gallery draws the field and
        // does not click it.
        od.on = false;
        od.date = QDate(2025, 1, 31);
        r->addWidget(new OptionalDate(od));
        return w;
    };
    inner->addWidget(new FoldCard(group, open));
    FoldCardArgs closed;
    closed.id = QStringLiteral("hours");
    closed.title = QStringLiteral("Working hours");
    closed.summary = [] { return std::optional<QString>(QStringLiteral("Sun–Thu 09:00–17:00")); };
    closed.trailing = [] { return std::optional<QString>(QStringLiteral("20 min")); };
    closed.body = [] { return new QWidget; };
    inner->addWidget(new FoldCard(group, closed));
    BigSquareArgs sq;
    sq.icon = 59636;
    sq.tone = 2;
    sq.title = QStringLiteral("New visit");
    sq.subtitle = QStringLiteral("Walk-in");
    sq.badge = 3;
    sq.height = 128;
    // Copied once sq is complete, so just the differences are listed: this one gets a lower
    // height, no badge and another tone, while line keeps the badge of 3 and changes its form.
    BigSquareArgs small = sq;
    small.height = 110;
    small.badge = 0;
    small.tone = 6;
    BigSquareArgs line = sq;
    line.row = true;
    inner->addWidget(new EqualGrid(3, {new BigSquare(sq), new BigSquare(small), new BigSquare(line)}, 8));
    ServiceSquareArgs fee;
    fee.service = MedServiceItem(7, QStringLiteral("تنظيف"), QStringLiteral("Cleaning"), 12500);
    ServiceSquareArgs chosen = fee;
    chosen.service = MedServiceItem(8, QStringLiteral("حشوة"), QStringLiteral("Filling"), 40000);
    chosen.count = 2;
    // The leaf sits in a wrapper whose stretch takes the rest of the cell's width, and the top
    // alignment keeps it from growing in height.
    auto* leaf = new QWidget;
    auto* leafBox = new QHBoxLayout(leaf);
    leafBox->setContentsMargins(0, 0, 0, 0);
    leafBox->addWidget(new DayLeaf(QDate(2024, 3, 5), 2, 74), 0, Qt::AlignTop);
    leafBox->addStretch(1);
    auto* fees = new EqualGrid(3, {new ServiceSquare(fee), new ServiceSquare(chosen), leaf}, 8);
    // Inside this loop sq is a ServiceSquare and hides the BigSquareArgs of the same name. The
    // search passes over the leaf's wrapper, which is a plain widget.
    for (ServiceSquare* sq : fees->findChildren<ServiceSquare*>()) sq->setMinimumHeight(136);
    inner->addWidget(fees);
    inner->addWidget(new QuickSquares(
        QStringLiteral("Quick picks"), {"Follow-up in a week", "Blood test", "X-ray"}, [](int) {}, 57669, 1));
    inner->addWidget(new HintText(QStringLiteral("net.empty"), [] { return T::reg(12.5, C::muted()); }));
    col->addWidget(body);
    col->addStretch(1);
    return page;
}

// Language, direction and palette are set before the pages are built, because the builders read
// texts and colours as they construct the widgets. Pages are therefore made anew for each
// combination and not recoloured.
TEST(KitGallery, RendersEveryPartUnderEveryPalette) {
    NuvMarkPainter::installOnBands();
    const QString area = QStringLiteral("kit/screens");
    int saved = 0;
    for (const char* lang : {"en", "ar"}) {
        run(L::setLang(QString::fromLatin1(lang)));
        const bool rtl = QString::fromLatin1(lang) == QStringLiteral("ar");
        // rtl is captured by value because the stored function is still in place after this turn
        // of the loop has ended.
        NuvUi::setIsRtl([rtl] { return rtl; });
        for (const NuvPalette* palette : NuvTheme::all()) {
            NuvTheme::use(*palette);
            fx::applyClinicTheme();  // the toolkit's own controls (check boxes) follow the palette
            // Lives outside the page loop, so it is destroyed after the frames and the fold
            // widgets in them.
            FoldGroup group(QStringLiteral("gallery"));
            struct Page {
                const char* name;
                QWidget* widget;
                QSize size;
            } pages[] = {{"charts", chartsPage(), QSize(560, 760)},
                         {"choosers", choosersPage(), QSize(1000, 900)},
                         {"parts", partsPage(&group), QSize(640, 1160)}};
            for (const Page& p : pages) {
                // A new frame for each page. Its layout becomes the owner of the page's widget,
                // which is deleted with the frame at the end of the turn.
                QWidget frame;
                frame.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
                frame.setAutoFillBackground(true);
                QPalette pal = frame.palette();
                // Together with the automatic fill this paints the margin in the palette's
                // background, which the corner pixel check below relies on.
                pal.setColor(QPalette::Window, C::bg());
                frame.setPalette(pal);
                auto* box = new QVBoxLayout(&frame);
                box->setContentsMargins(12, 12, 12, 12);
                box->addWidget(p.widget);
                frame.resize(p.size);
                frame.show();
                // Lets pending show and layout events run first, so that the grab sees the parts
                // in their final places.
                QCoreApplication::processEvents();
                const QImage img = frame.grab().toImage();
                ASSERT_FALSE(img.isNull());
                const QString name = QString::fromLatin1(p.name) + u'-' + palette->id;
                // An empty result counts as a failed save and ends the test. The name joins page
                // and palette, and the language is passed separately so that the two runs can be
                // told apart.
                ASSERT_FALSE(pictures::save(img, area, name, QString::fromLatin1(lang)).isEmpty())
                    << name.toStdString();
                ++saved;
                // The page background is the palette's own.
                EXPECT_EQ(img.pixelColor(2, img.height() - 2).rgb(), C::bg().rgb()) << name.toStdString();
            }
        }
    }
    // Palette, theme, direction and language are shared by the whole test program, so they are set
    // back for the tests that follow.
    NuvTheme::use(NuvTheme::appDefault());
    fx::applyClinicTheme();
    NuvUi::setIsRtl([] { return true; });
    run(L::setLang(QStringLiteral("ar")));  // back to the default language
    // Two languages, seven palettes and three pages make 42 pictures. A palette added to
    // NuvTheme::all() or a new page needs its factor changed here.
    EXPECT_EQ(saved, 2 * 7 * 3);
    std::cout << "Kit gallery PNG files: " << pictures::folder(area).toStdString() << std::endl;
}

}  // namespace
