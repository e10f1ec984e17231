/*
 * Holds a fixed catalogue of widget factories for the kit, together with the code that turns a
 * built widget into a picture and counts its colours. A caller takes an entry from kitSamples(),
 * runs its make(), passes the new widget and the entry's width to renderSample(), and can hand the
 * image on to colourCount(). The factories and renderSample() read theme colours while they run,
 * so the wanted palette has to be in use before make() is called. Building the widgets also needs
 * a live QApplication.
 */
#include "nuv_ui/kit_samples.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QSet>
#include <QVBoxLayout>

#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/dash_card.h"
#include "nuv_ui/cards/deep_band.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/cards/fill_box.h"
#include "nuv_ui/cards/square_tile.h"
#include "nuv_ui/cards/stat_tile.h"
#include "nuv_ui/charts/legend_dot.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/busy_bar.h"
#include "nuv_ui/controls/chip_btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/form_row.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/controls/more_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/point_chips.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/brand_mark.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"

namespace {

// A page-coloured strip holding the widgets in a row.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    // The strip is created without a parent, so the caller owns it. Adding a widget to its layout
    // makes the strip that widget's parent, so deleting the strip deletes the whole sample.
    auto* w = new QWidget;
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->setSpacing(8);
    for (QWidget* c : widgets) lay->addWidget(c);
    // The stretch takes the spare width and keeps the widgets packed at the leading edge, which is
    // the right-hand side under a right-to-left direction.
    lay->addStretch();
    return w;
}

// The enabled argument is not handed to Btn; it only decides whether a press handler is set. The
// "Off" button in the first sample is therefore simply one without a handler.
Btn* btn(const QString& label, BtnKind kind, bool enabled = true, std::optional<int> icon = std::nullopt) {
    auto* b = new Btn(label, kind);
    b->setIcon(icon);
    if (enabled) b->setOnPressed([] {});
    return b;
}

QWidget* label(const QString& text) {
    // The style goes in as a callable, so T::reg(13) is evaluated when KitText asks for it and not
    // while the label is being built.
    return new KitText(text, [] { return T::reg(13); });
}

}  // namespace

const QList<KitSample>& kitSamples() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The list stores factories, not widgets: nothing is constructed until make()
    // runs, and each run gives a fresh, parentless widget that the caller must delete.
    static const QList<KitSample> list{
        {"btn",
         [] {
             // Covers each button kind used here with a handler, then one without, then one with a
             // null label, which leaves only its icon to show.
             return row({btn("حفظ Save", BtnKind::primary, true, 0xE161), btn("Ghost", BtnKind::ghost),
                         btn("Paid", BtnKind::success), btn("Delete", BtnKind::danger),
                         btn("Plain", BtnKind::plain), btn("Off", BtnKind::primary, false, 0xE161),
                         btn(QString(), BtnKind::ghost, true, 0xE145)});
         },
         720},
        {"icon-buttons",
         [] {
             return row({new IconBtn(0xE8B6, [] {}), new RoundBtn(0xE145, [] {}),
                         new ChipBtn(
                             "إضافة Add", [] {}, 0xE145),
                         new ChipBtn("Chip")});
         },
         420},
        {"field",
         [] {
             // The same options serve a filled field and an empty one, so the hint is set both
             // where there is text and where there is none.
             FieldOptions o;
             o.hint = "Hint";
             auto* col = new QWidget;
             auto* lay = new QVBoxLayout(col);
             lay->addWidget(new Field("محمد Mohammad", o));
             lay->addWidget(new Field({}, o));
             // A separate options object keeps the obscured setting away from the two fields
             // above.
             FieldOptions secret;
             secret.obscure = true;
             lay->addWidget(new Field("1234", secret));
             lay->addWidget(new Area("Line one\nLine two"));
             return col;
         },
         360},
        {"form",
         [] {
             auto* col = new QWidget;
             auto* lay = new QVBoxLayout(col);
             lay->addWidget(new Labeled("الاسم Name", new Field("Sam")));
             lay->addWidget(new FormRow("Phone", new Field("+963 11 000")));
             lay->addWidget(new Picker({"One", "Two"}, 1, [](int) {}));
             // Position -1 matches neither "One" (0) nor "Two" (1), so this picker starts without
             // a choice, while the one above starts on "Two".
             lay->addWidget(new Picker(
                 {"One", "Two"}, -1, [](int) {}, true, "Choose"));
             return col;
         },
         640},
        {"point-chips",
         [] {
             return new PointChips({{0xE88E, "نقطة أولى First point"},
                                    {0xE8B5, "Second point"},
                                    {0xE7FD, "A third, longer point that wraps"}});
         },
         360},
        {"bottom-bar",
         [] {
             auto* b = new Btn("Save", BtnKind::primary);
             b->setOnPressed([] {});
             b->setFullWidth(true);
             return new BottomBar(b, QMargins(16, 10, 16, 10));
         },
         360},
        {"cards",
         [] {
             auto* col = new QWidget;
             auto* lay = new QVBoxLayout(col);
             lay->setContentsMargins(12, 12, 12, 12);
             CoatCardOptions o;
             o.margin = QMargins(6, 6, 6, 14);
             lay->addWidget(new CoatCard(label("بطاقة Card"), o, [] {}));
             lay->addWidget(new EdgeBox(label("Edge box"), QMargins(10, 10, 10, 10)));
             DashCardOptions d;
             d.subtitle = "Subtitle of the card";
             d.divider = true;
             d.trailing = dash::plainPill("3");
             lay->addWidget(new DashCard(0xE7FD, 2, "لوحة Dashboard", label("Body"), d));
             // The row builder receives a position counted from 0, hence the i + 1: position 0
             // gives "Row 1", and with a count of 3 the last is "Row 3".
             lay->addWidget(new SliverDashCard(
                 0xE8B5, 6, "قائمة List", "Built as they come into view", 3,
                 [](int i) { return label(QStringLiteral("Row %1").arg(i + 1)); }, QMargins(14, 14, 14, 14),
                 8));
             return col;
         },
         380},
        {"brand-mark", [] { return row({new BrandMark(72)}); }, 200},
        {"deep-band",
         [] {
             auto* content = row({new InitialsAvatar("Sam Lee", "1", 40, true), btn("Ghost", BtnKind::ghost),
                                  new IconBtn(0xE8B6, [] {}), new RoundBtn(0xE145, [] {})});
             // With its own background fill off, the strip lets the band behind it show between
             // the buttons. renderSample() turns filling on only for the outermost widget, which
             // here is the band.
             content->setAutoFillBackground(false);
             return new DeepBand(content, QMargins(12, 12, 12, 12), 150, -20, -30);
         },
         420},
        {"tiles",
         [] {
             StatTileOptions s;
             s.unit = "SYP";
             s.note = "منذ الإثنين since Monday";
             SquareTileOptions q;
             q.count = 3;
             q.height = 130;
             SquareTileOptions c;
             c.compact = true;
             c.height = 110;
             c.count = 120;
             auto* w =
                 row({new StatTile(0xE227, 3, "Income", "12,500", s), new SquareTile(0xE7FD, 4, "Queue", q),
                      new SquareTile(0xE8B6, 1, "بحث Search", c)});
             return w;
         },
         560},
        {"pills",
         [] {
             TagChipOptions t;
             // The colour is fetched now, so the chip is given the value from the palette in use
             // when the factory runs.
             t.dot = C::danger();
             TagChipOptions ti;
             ti.icon = 0xE7FD;
             return row({dash::plainPill("Plain"), dash::catPill("فئة Cat", 1),
                         dash::highPill("High", 0xE5D8), dash::critPill("Critical"), dash::okPill("Normal"),
                         new TagChip("Tag", t), new TagChip("Icon", ti), new CatIcon(0xE7FD, 5, 36, 12),
                         new CatIcon(0xE7FD, 8, 36, 12, std::nullopt, true)});
         },
         760},
        {"lines",
         [] {
             auto* col = new QWidget;
             auto* lay = new QVBoxLayout(col);
             lay->addWidget(new LegendDot(PicColors::of(1), "Paid"));
             // Here C::muted is passed uncalled, so the line can fetch the colour itself, unlike
             // the dot above, which gets a colour already worked out.
             lay->addWidget(new IconLine(0xE88E, "سطر Icon line that wraps when it is long enough to wrap",
                                         C::muted, 13));
             return col;
         },
         280},
        {"avatars",
         [] {
             // The names run from two words in Latin and Arabic script to a single word and
             // finally an empty name with an empty second argument, the case with no letters to
             // take initials from.
             return row({new InitialsAvatar("Sam Lee", "abc", 44), new InitialsAvatar("محمد الحلبي", "h", 44),
                         new InitialsAvatar("Lee", "a", 32), new InitialsAvatar("", "", 32)});
         },
         260},
        {"list-row",
         [] {
             auto* col = new QWidget;
             auto* lay = new QVBoxLayout(col);
             lay->setContentsMargins(12, 12, 12, 12);
             lay->setSpacing(14);
             // The parts hold pointers to live widgets, and a widget can have only one parent, so
             // each row needs its own ListRowParts with newly made widgets.
             ListRowParts full;
             full.avatar = new InitialsAvatar("محمد الحلبي", "h", 42);
             full.title = "محمد الحلبي Mohammad Halabi";
             full.titleStyle = [] { return T::semi(14.5); };
             full.titleMarks = {dash::catPill("VIP", 2)};
             full.subtitle = "34 years · 0944 123 456";
             full.subtitleStyle = [] { return T::reg(12.5, C::muted()); };
             auto* amount = new KitText("1,250", [] { return T::semi(14); });
             // Without wrapping the amount stays on one line when the long title competes with it
             // for the 380 pixels.
             amount->setWrap(false);
             full.trailing = {amount, btn("Pay", BtnKind::success)};
             full.onTap = [] {};
             lay->addWidget(new ListRow(full));
             // The sparse counterpart of the row above: no title marks, no trailing widgets and no
             // tap handler.
             ListRowParts plain;
             plain.avatar = new InitialsAvatar("Sam Lee", "abc", 36);
             plain.title = "Sam Lee";
             plain.titleStyle = [] { return T::bold(14.5, C::ink()); };
             plain.subtitle =
                 "A subtitle long enough to wrap onto a second line and then be cut there, "
                 "with words to spare";
             plain.subtitleStyle = [] { return T::reg(12, C::muted()); };
             // The subtitle is long enough to need more room than these two lines, so the sample
             // shows the cut as well as the wrap.
             plain.subtitleLines = 2;
             lay->addWidget(new ListRow(plain));
             return col;
         },
         380},
        {"empty-state",
         [] {
             EmptyStateOptions o;
             o.badgeIcon = 0xE145;
             o.message = "لا شيء هنا بعد Nothing here yet";
             o.actionLabel = "Add";
             o.onAction = [] {};
             o.actionIcon = 0xE145;
             auto* e = new EmptyState(0xE7FD, 2, "Empty", o);
             // renderSample() takes the larger of the computed height and this minimum, so the
             // picture is at least 360 high however little the content needs.
             e->setMinimumHeight(360);
             return e;
         },
         400},
        {"fill-box",
         [] {
             // FillBox is given a colour callable and a number; the content comes from a layout
             // installed on the box, whose margins keep the label off the edges.
             auto* shade = new FillBox([] { return C::coatShade(); }, 10);
             auto* inShade = new QHBoxLayout(shade);
             inShade->setContentsMargins(12, 8, 12, 8);
             inShade->addWidget(label("ICD J06.9"));
             auto* danger = new FillBox([] { return C::dangerSoft(); }, 6);
             auto* inDanger = new QHBoxLayout(danger);
             inDanger->setContentsMargins(12, 8, 12, 8);
             inDanger->addWidget(label("حرج Critical"));
             return row({shade, danger});
         },
         360},
        {"busy-bar",
         [] {
             auto* w = new QWidget;
             auto* col = new QVBoxLayout(w);
             col->setContentsMargins(12, 12, 12, 12);
             col->setSpacing(12);
             col->addWidget(new BusyBar(6));
             col->addWidget(new BusyBar(26));
             return w;
         },
         360},
        {"more-text",
         [] {
             return new MoreText("Short text", QString("The long explanation behind the toggle"), "Details");
         },
         320},
    };
    return list;
}

// Changes the widget's direction, background and size and leaves it shown. It does not delete the
// widget, so the caller still owns it after the image is returned.
QImage renderSample(QWidget* w, int width, Qt::LayoutDirection dir) {
    w->setLayoutDirection(dir);
    w->setAutoFillBackground(true);
    // The palette is changed on a copy and set back, because palette() returns a const reference.
    // Automatic filling paints with the Window role, so this is the colour that ends up behind the
    // sample.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, C::bg());
    w->setPalette(pal);
    // Wrapped text grows taller as it gets narrower, and sizeHint() knows nothing of the requested
    // width, so it is used only when the height does not depend on the width.
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    // The floor of 10 covers widgets without a usable hint: a plain QWidget with no layout reports
    // a height of -1, and max(-1, 0, 10) gives 10. Qt also keeps resize() within the widget's
    // minimum size, so a sample that cannot shrink to the width comes out wider.
    w->resize(width, std::max({h, w->minimumHeight(), 10}));
    // Showing the widget and running the event loop delivers the pending polish, resize and layout
    // events. Activating the layout afterwards settles whatever those events invalidated, so the
    // grab sees final positions.
    w->show();
    QApplication::processEvents();
    if (w->layout()) w->layout()->activate();
    // The picture is in device pixels: with a device pixel ratio of 2 it is twice as wide and high
    // as the widget.
    return w->grab().toImage();
}

// Reads every second pixel of every second row, about a quarter of the picture, so a colour found
// only at odd coordinates is not counted. A 4 × 4 image is read at (0,0), (2,0), (0,2) and (2,2).
// Alpha is part of QRgb, so the same colour at two opacities counts twice, and a null image gives
// 0.
int colourCount(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
    return seen.size();
}
