/*
 * Builds the kit's controls directly, sends them clicks and keys, and reads back their colours,
 * sizes, texts and positions. Expected colours come from the palette in use at that moment, or are
 * written out as fixed values, so a test that switches the palette holds a ThemeGuard from its
 * first line. A widget made before a switch is passed through rebuildAll before it is checked
 * against the new palette. The later tests also count pixels in rendered pictures, and compare a
 * text changed many times with one newly made from the same settings.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/deep_band.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/form_row.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/controls/point_chips.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/png_out.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme_guard.h"

namespace {
QColor alpha(QColor c, double a) {
    // This replaces the alpha and does not scale the one already there, so the expected value is
    // exact for an opaque palette colour.
    c.setAlphaF(a);
    return c;
}
}  // namespace

TEST(BtnKinds, FillAndTextByKind) {
    ThemeGuard guard;
    for (const NuvPalette* p : NuvTheme::all()) {
        NuvTheme::use(*p);
        struct Row {
            BtnKind kind;
            QColor fill, text;
        };
        // The table is built inside the palette loop because the C:: functions answer for the
        // palette in use. The success fill is a fixed colour and is expected to be the same in
        // each palette.
        const Row rows[] = {
            {BtnKind::primary, C::accent(), C::onAccent()},
            {BtnKind::ghost, C::accentSoft(), C::accent()},
            {BtnKind::success, argb(0xFF1B865B), QColor(Qt::white)},
            {BtnKind::danger, C::dangerSoft(), C::danger()},
            {BtnKind::plain, QColor(Qt::transparent), C::danger()},
        };
        for (const Row& r : rows) {
            Btn b(QStringLiteral("Save"), r.kind);
            // A button without an action reports dimmed colours, so the plain colours of a kind
            // can be read only once it has one.
            b.setOnPressed([] {});
            // Comparing rgba() compares eight bits for each channel, while QColor's own equality
            // also looks at how the colour is stored.
            EXPECT_EQ(b.fillColor().rgba(), r.fill.rgba()) << p->id.toStdString() << int(r.kind);
            EXPECT_EQ(b.contentColor().rgba(), r.text.rgba());
        }
    }
}

TEST(BtnKinds, GivenColoursReplaceTheKinds) {
    Btn b(QStringLiteral("x"), BtnKind::danger);
    b.setOnPressed([] {});
    // Danger has its own fill and text colour, so both checks below fail if either setter is
    // overruled by the kind.
    b.setTextColor(QColor(Qt::red));
    b.setFill(QColor(Qt::blue));
    EXPECT_EQ(b.fillColor(), QColor(Qt::blue));
    EXPECT_EQ(b.contentColor(), QColor(Qt::red));
}

TEST(BtnKinds, GhostTakesBandColoursInsideADeepBand) {
    // Two ghost buttons differ only in where they stand: this one becomes a child of the holder
    // through the layout, and the holder goes into the band. The colours are read after the band
    // is built, when the button already has its place in it.
    auto* inside = new Btn(QStringLiteral("in"), BtnKind::ghost);
    auto* holder = new QWidget;
    (new QVBoxLayout(holder))->addWidget(inside);
    DeepBand band(holder, {}, 100, 0, 0);
    Btn outside(QStringLiteral("out"), BtnKind::ghost);
    inside->setOnPressed([] {});
    outside.setOnPressed([] {});
    EXPECT_EQ(inside->fillColor(), C::onDeepFill());
    EXPECT_EQ(inside->contentColor(), C::onDeep());
    EXPECT_EQ(outside.fillColor(), C::accentSoft());
    EXPECT_EQ(outside.contentColor(), C::accent());
}

TEST(BtnState, WithoutAnActionItIsDimmedAndIgnoresTaps) {
    int taps = 0;
    Btn b(QStringLiteral("Go"));
    // mouseClick presses the middle of the widget unless told otherwise, so the button first gets
    // its natural size.
    b.resize(b.sizeHint());
    b.show();
    EXPECT_FALSE(b.isEnabled());
    // Fill and text are dimmed by different amounts, 0.5 and 0.6.
    EXPECT_EQ(b.fillColor(), alpha(C::accent(), 0.5));
    EXPECT_EQ(b.contentColor(), alpha(C::onAccent(), 0.6));
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    // Setting an action on the same button is enough to enable it and restore its full colours;
    // the click that was ignored before now counts once.
    b.setOnPressed([&] { ++taps; });
    EXPECT_TRUE(b.isEnabled());
    EXPECT_EQ(b.fillColor(), C::accent());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(BtnMeasures, SizesFollowTheContent) {
    // The braces matter: with round brackets this line would declare a function that returns a
    // Btn.
    Btn iconOnly{QString()};
    iconOnly.setIcon(0xE145);
    // Padding 14 + icon 18 + 14, no gap; the minimum width is 40.
    EXPECT_EQ(iconOnly.sizeHint().width(), 46);
    // The height without a call to setHeight is 38; the tall button below replaces it with 44.
    EXPECT_EQ(iconOnly.sizeHint().height(), 38);
    Btn withText(QStringLiteral("Save"));
    Btn withBoth(QStringLiteral("Save"));
    withBoth.setIcon(0xE145);
    // An icon beside a label adds its own 18 and a gap of 6, so 24 in all. Taking the difference
    // keeps the width of the word, which depends on the font, out of the check.
    EXPECT_EQ(withBoth.sizeHint().width() - withText.sizeHint().width(), 18 + 6);
    EXPECT_DOUBLE_EQ(Btn(QStringLiteral("g"), BtnKind::ghost).fontSize(), 13);
    EXPECT_DOUBLE_EQ(Btn(QStringLiteral("p")).fontSize(), 14);
    Btn tall(QStringLiteral("x"));
    tall.setHeight(44);
    EXPECT_EQ(tall.sizeHint().height(), 44);
    // The given height is a limit as well as a wish, so a layout with room to spare does not
    // stretch the button.
    EXPECT_EQ(tall.maximumHeight(), 44);
    Btn wide(QStringLiteral("x"));
    wide.setFullWidth(true);
    // Full width changes only how the button shares space in a layout; without it the width policy
    // is Fixed, as the next line checks.
    EXPECT_EQ(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(withText.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST(IconButtons, ColoursOnAndOffTheBand) {
    auto* holder = new QWidget;
    auto* lay = new QVBoxLayout(holder);
    auto* accentOnBand = new IconBtn(0xE5CD);
    // The accent is set by hand here, yet on the band it is still shown as the band's own colour.
    // The red below is a different colour and is kept, so a caller's special colour survives on
    // the band.
    accentOnBand->setColor(C::accent());
    auto* redOnBand = new IconBtn(0xE5CD);
    redOnBand->setColor(QColor(Qt::red));
    auto* roundOnBand = new RoundBtn(0xE5CD);
    lay->addWidget(accentOnBand);
    lay->addWidget(redOnBand);
    lay->addWidget(roundOnBand);
    DeepBand band(holder, {}, 100, 0, 0);
    EXPECT_EQ(accentOnBand->iconColor(), C::onDeep());
    EXPECT_EQ(redOnBand->iconColor(), QColor(Qt::red));
    EXPECT_EQ(accentOnBand->fillColor(), C::onDeepFill());
    EXPECT_EQ(roundOnBand->iconColor(), C::onDeep());

    // The same button with no band around it shows the ordinary accent and its soft fill.
    IconBtn plain(0xE5CD);
    EXPECT_EQ(plain.iconColor(), C::accent());
    EXPECT_EQ(plain.fillColor(), C::accentSoft());
    EXPECT_EQ(plain.size(), QSize(40, 38));
    EXPECT_EQ(plain.toolTip(), QString());
    // The third argument is the diameter, which gives a size of 50 by 50.
    RoundBtn round(0xE5CD, {}, 50, 24);
    EXPECT_EQ(round.size(), QSize(50, 50));
    EXPECT_EQ(round.toolTip(), QString());
    round.setTip(QStringLiteral("Add"));
    EXPECT_EQ(round.toolTip(), "Add");
}

TEST(IconButtons, RoundButtonTakesTapsInsideTheCircleOnly) {
    int taps = 0;
    RoundBtn b(
        0xE5CD, [&] { ++taps; }, 40, 20);
    b.show();
    // The button is 40 wide, so its circle has its centre at (20, 20) and a radius of 20. The
    // point (1, 1) is inside the square widget but about 27 from the centre, since 19 squared
    // twice is 722, so only the first click counts.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(taps, 1);
}

TEST(ChipButton, LooksAndTaps) {
    int taps = 0;
    ChipBtn chip(
        QStringLiteral("Add"), [&] { ++taps; }, 0xE145);
    // The look gathers the chip's colours, radius and text style in one value, so they can be
    // checked without painting the chip.
    const ChipLook l = chip.look();
    EXPECT_DOUBLE_EQ(l.radius, 14);
    EXPECT_EQ(l.fill, C::accentSoft());
    EXPECT_EQ(l.text.color, C::accentDeep());
    EXPECT_DOUBLE_EQ(l.text.size, 12.5);
    EXPECT_EQ(l.text.weight, 600);
    chip.resize(chip.sizeHint());
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(TextField, MaxLengthStopsInputWithoutACounter) {
    FieldOptions o;
    o.maxLength = 6;
    Field f({}, o);
    f.show();
    // Eight keys are typed into a field limited to six: the last two are dropped while the first
    // six stay.
    QTest::keyClicks(f.line(), QStringLiteral("12345678"));
    EXPECT_EQ(f.text(), "123456");
    // No counter anywhere in the field.
    EXPECT_TRUE(f.findChildren<KitText*>().isEmpty());

    FieldOptions multi;
    // An empty maxLines makes the field a multi-line one with no upper limit on lines, and its
    // editor is then reached through area() and not line(). The length limit has to hold in that
    // editor too.
    multi.maxLines = std::nullopt;
    multi.maxLength = 4;
    Field area({}, multi);
    QTest::keyClicks(area.area(), QStringLiteral("abcdef"));
    EXPECT_EQ(area.text(), "abcd");
}

TEST(TextField, ObscuredReadOnlyAllowsNoSelection) {
    FieldOptions o;
    o.obscure = true;
    o.readOnly = true;
    Field secret(QStringLiteral("1234"), o);
    // Asking for a selection directly shows that the field itself refuses it, whatever the mouse
    // or keyboard would do.
    secret.line()->selectAll();
    EXPECT_FALSE(secret.line()->hasSelectedText());
    EXPECT_EQ(secret.line()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(secret.line()->inputMethodHints() & Qt::ImhNoPredictiveText);

    FieldOptions ro;
    // Read-only alone still lets the text be selected; it is together with obscure that selection
    // is refused.
    ro.readOnly = true;
    Field plain(QStringLiteral("1234"), ro);
    plain.line()->selectAll();
    EXPECT_EQ(plain.line()->selectedText(), "1234");
}

TEST(TextField, KeyboardDirectionAndSignals) {
    EXPECT_EQ(Field().keyboard(), KeyboardKind::text);
    FieldOptions multi;
    // A limit above one line is enough to change the keyboard kind to multiline, with no keyboard
    // set in the options.
    multi.maxLines = 3;
    EXPECT_EQ(Field({}, multi).keyboard(), KeyboardKind::multiline);
    FieldOptions ltr;
    ltr.ltr = true;
    ltr.keyboard = KeyboardKind::phone;
    QWidget rtlHost;
    // Child widgets inherit the direction of their parent, so the host makes right to left the
    // default for both fields. The first overrides it through its ltr option and the second
    // follows the host. The host is their parent and deletes them.
    rtlHost.setLayoutDirection(Qt::RightToLeft);
    auto* f = new Field({}, ltr, &rtlHost);
    EXPECT_EQ(f->line()->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(f->line()->inputMethodHints() & Qt::ImhDialableCharactersOnly);
    auto* g = new Field({}, {}, &rtlHost);
    EXPECT_EQ(g->line()->layoutDirection(), Qt::RightToLeft);

    QSignalSpy changed(g, &Field::changed);
    QSignalSpy submitted(g, &Field::submitted);
    rtlHost.show();
    QTest::keyClicks(g->line(), QStringLiteral("ab"));
    QTest::keyClick(g->line(), Qt::Key_Return);
    // Each of the two letters reports one change; the Return key submits and adds no change of its
    // own.
    EXPECT_EQ(changed.count(), 2);
    // This one is an ASSERT because the next line reads the first entry, which must exist.
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.front().front().toString(), "ab");
}

TEST(TextField, AreaHasAtLeastTwoLinesAndGrows) {
    Area a;
    // An empty area already asks for more height than a one-line field. Four lines of text must
    // then go beyond that starting height, so the area grows with its content.
    const int two = a.sizeHint().height();
    Field one;
    EXPECT_GT(two, one.sizeHint().height());
    a.setText(QStringLiteral("1\n2\n3\n4"));
    EXPECT_GT(a.sizeHint().height(), two);
    EXPECT_EQ(a.keyboard(), KeyboardKind::multiline);
}

TEST(FormParts, LabeledCaptionAbove) {
    Labeled l(QStringLiteral("Name"), new Field());
    auto* cap = l.findChild<KitText*>(QStringLiteral("labeledCaption"));
    ASSERT_NE(cap, nullptr);
    EXPECT_DOUBLE_EQ(cap->style().size, 12.5);
    EXPECT_EQ(cap->style().color.rgba(), NuvTheme::current().ink2);
    // Giving it exactly the height it asks for leaves no spare room that the layout could put
    // between caption and field, where the gap of 2 is measured.
    l.resize(300, l.sizeHint().height());
    l.show();
    auto* field = l.findChild<Field*>();
    EXPECT_EQ(field->y() - (cap->y() + cap->height()), 2);
}

TEST(FormParts, FormRowStacksBelowSixHundredAndFollowsResizing) {
    QWidget window;
    auto* lay = new QVBoxLayout(window.window());
    auto* row = new FormRow(QStringLiteral("Phone"), new Field());
    lay->addWidget(row);
    // The limit is tested from both sides, at 599 and at 600. The width is set on the window; the
    // row gets what the layout's margins leave of it.
    window.resize(599, 300);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(row->stacked());
    auto* label = row->findChild<KitText*>(QStringLiteral("formRowLabel"));
    auto* field = row->findChild<Field*>();
    EXPECT_GT(field->y(), label->y());
    EXPECT_EQ(field->width(), row->width());

    window.resize(600, 300);
    QApplication::processEvents();
    // The switch to one line may leave the row's layout waiting for its next pass. Activating it
    // places label and field now, before their positions are read.
    row->layout()->activate();
    EXPECT_FALSE(row->stacked());
    EXPECT_EQ(label->width(), 110);
    EXPECT_EQ(field->x() - (label->x() + label->width()), 8);

    // Going narrow again shows that the row changes back and does not keep the arrangement it last
    // had.
    window.resize(420, 300);
    QApplication::processEvents();
    EXPECT_TRUE(row->stacked());
}

TEST(DropDown, OutOfRangeIndexShowsTheHint) {
    const QStringList items{"a", "b", "c"};
    // With three items the valid positions are 0 to 2, so 3 is the first one past the end. Each of
    // these leaves nothing chosen, which is when a combo box shows its placeholder.
    for (int index : {-1, 3, 7}) {
        Picker p(items, index, {}, true, QStringLiteral("Choose"));
        EXPECT_EQ(p.shown(), -1);
        EXPECT_EQ(p.combo()->placeholderText(), "Choose");
    }
    Picker p(items, 1, {});
    EXPECT_EQ(p.shown(), 1);
    // The identity is made of the given index, the number of items and the first item. With no
    // items the index stays as given and the last part is empty, as in "5/0/" below.
    EXPECT_EQ(p.identity(), "1/3/a");
    EXPECT_EQ(Picker({}, 5, {}).identity(), "5/0/");
}

TEST(DropDown, ChoosingReportsThePositionOnlyWhenEnabled) {
    // The value -5 is no position in any list, so it shows that the callback has not run.
    int got = -5;
    Picker p({"a", "b", "c"}, 0, [&](int i) { got = i; });
    // QComboBox sends activated when the user picks an entry; emitting it by hand stands for that
    // without opening the list.
    emit p.combo()->activated(2);
    EXPECT_EQ(got, 2);
    got = -5;
    Picker off(
        {"a", "b"}, 0, [&](int i) { got = i; }, false);
    EXPECT_FALSE(off.combo()->isEnabled());
    // Emitting the signal directly goes past the disabled combo box, so what is checked is that
    // the picker itself does not pass the choice on.
    emit off.combo()->activated(1);
    EXPECT_EQ(got, -5);
}

TEST(DropDown, TheOpenedListTakesThePickersTextAndColours) {
    Picker p({"a", "b", "c"}, 0, {});
    p.show();
    EXPECT_EQ(p.combo()->font().pixelSize(), T::reg(14).font().pixelSize());
    EXPECT_EQ(p.combo()->palette().color(QPalette::ButtonText), C::ink());
    // The list has a font and palette of its own, so its values are read once it is open, apart
    // from those of the combo box checked above.
    p.combo()->showPopup();
    QAbstractItemView* list = p.combo()->view();
    EXPECT_EQ(list->font().pixelSize(), T::reg(14).font().pixelSize());
    EXPECT_EQ(list->palette().color(QPalette::Text), C::ink());
    EXPECT_EQ(list->palette().color(QPalette::Highlight), C::accentSoft());
    p.combo()->hidePopup();
}

TEST(DropDown, RebuildsOnlyWhenItsIdentityChanges) {
    Picker p({"a", "b", "c"}, 0, {});
    // The user's own choice stays while the screen's state is the same.
    p.combo()->setCurrentIndex(2);
    // Index, count and first item are the same, so the identity is still "0/3/a" and the choice of
    // 2 survives.
    p.setState({"a", "b", "c"}, 0);
    EXPECT_EQ(p.shown(), 2);
    // A fourth item makes it "0/4/a", and the picker goes back to the index it is given.
    p.setState({"a", "b", "c", "d"}, 0);
    EXPECT_EQ(p.shown(), 0);
    EXPECT_EQ(p.combo()->count(), 4);
    p.combo()->setCurrentIndex(3);
    // Here the count stays at 4 and only the first item differs, "0/4/z", which is also enough for
    // a rebuild.
    p.setState({"z", "b", "c", "d"}, 0);
    EXPECT_EQ(p.shown(), 0);
    EXPECT_EQ(p.combo()->itemText(0), "z");
}

TEST(PointChipRow, WrapsChipsEightApart) {
    QList<Point> points;
    for (int i = 0; i < 6; ++i) points.append({0xE88E, QStringLiteral("Point number %1").arg(i)});
    PointChips chips(points);
    // The height depends on how many runs the chips need at this width, so it is asked for with
    // the same 260 that is set.
    chips.resize(260, chips.heightForWidth(260));
    chips.show();
    const auto list = chips.findChildren<PointChip*>();
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[0]->y(), 0);
    // The last chip must stand lower than the first; if all six fitted in one run, the distance
    // between runs would never be checked below.
    EXPECT_GT(list.back()->y(), 0);
    // Within a run the chips stand 8 apart; runs are 8 apart.
    for (int i = 1; i < list.size(); ++i) {
        // Two neighbours with the same y are in one run and are measured sideways; otherwise the
        // second one starts a new run and is measured from the bottom of the one before.
        if (list[i]->y() == list[i - 1]->y())
            EXPECT_EQ(list[i]->x() - (list[i - 1]->x() + list[i - 1]->width()), 8);
        else
            EXPECT_EQ(list[i]->y() - (list[i - 1]->y() + list[i - 1]->height()), 8);
    }
    const ChipLook l = list[0]->look();
    EXPECT_EQ(l.fill, C::coatShade());
    EXPECT_DOUBLE_EQ(l.iconSize, 17);
    EXPECT_EQ(l.iconColor.rgba(), NuvTheme::current().ink2);
}

TEST(BottomActionBar, PadsBySystemInset) {
    auto make = [] {
        auto* bar = new BottomBar(new Btn(QStringLiteral("Save")), QMargins(16, 10, 16, 10));
        bar->show();
        return bar;
    };
    // This bar is made before an inset source is set, so it shows the bare padding of 10 at the
    // bottom.
    std::unique_ptr<BottomBar> plain(make());
    const int base = plain->layout()->contentsMargins().bottom();
    EXPECT_EQ(base, 10);
    // The source is shared by all bars, not set on one. With an inset of 20 the bottom margin
    // becomes 10 + 20 = 30.
    BottomBar::setInsetSource([](const QWidget*) { return 20; });
    std::unique_ptr<BottomBar> inset(make());
    EXPECT_EQ(inset->layout()->contentsMargins().bottom(), 30);
    // An empty function takes the source away again; left in place, it would add 20 to bars made
    // by later tests.
    BottomBar::setInsetSource({});
}

TEST(Restyling, ARebuildReappliesTextStylesAfterAPaletteChange) {
    ThemeGuard guard;
    // The style is handed over as a function and not as a value. A rebuild can call it again, and
    // T::reg(13) then answers with the ink of the new palette.
    KitText text(QStringLiteral("hello"), [] { return T::reg(13); });
    EXPECT_EQ(text.style().color.rgba(), 0xFF13231Fu);
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    rebuildAll(&text, true);
    EXPECT_EQ(text.style().color.rgba(), 0xFFE6EEECu);
}

namespace {

// How many pixels of the widget's picture are exactly the colour (a glyph's solid inside is).
int pixelsOf(QWidget* w, QColor colour) {
    // The match is exact and ignores alpha, so blended pixels at a glyph's edges are not counted
    // and the number is lower than the glyph's full area.
    const QImage img = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).rgb() == colour.rgb()) ++n;
    return n;
}

}  // namespace

// An icon line made under one palette draws its text and its icon in the next one's colour.
TEST(IconLines, TextAndIconFollowAPaletteChange) {
    ThemeGuard guard;
    // C::muted is passed without being called, so the line can ask for the colour again after the
    // palette has changed.
    IconLine line(0xE88E, QStringLiteral("Only you see these notes"), C::muted, 13);
    line.resize(320, line.sizeHint().height());
    auto* text = line.findChild<KitText*>();
    auto* icon = line.findChild<GlyphBox*>();
    ASSERT_TRUE(text && icon);
    const QColor day = C::muted();
    EXPECT_EQ(text->style().color.rgba(), day.rgba());
    EXPECT_GT(pixelsOf(icon, day), 10);

    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    const QColor night = C::muted();
    // If both palettes had the same muted colour, the checks below could not tell a repainted line
    // from a stale one.
    ASSERT_NE(night.rgb(), day.rgb());
    rebuildAll(&line, true);
    EXPECT_EQ(text->style().color.rgba(), night.rgba());
    EXPECT_GT(pixelsOf(icon, night), 10);
    // Finding the new colour is not enough: no pixel of the old one may be left in the icon or in
    // the text.
    EXPECT_EQ(pixelsOf(icon, day), 0);
    EXPECT_EQ(pixelsOf(text, day), 0);
}

TEST(TextField, FrameFollowsThePalette) {
    ThemeGuard guard;
    // The palette is chosen before the field is made, so no rebuild is needed here.
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    Field f(QStringLiteral("x"));
    f.resize(200, f.sizeHint().height());
    // The field is 200 wide and holds one letter, so the point at x 150 in the middle row shows
    // bare fill, while row 0 shows the frame.
    const QImage img = f.grab().toImage();
    EXPECT_EQ(img.pixel(150, img.height() / 2), 0xFF182624u);  // coat
    EXPECT_EQ(img.pixel(100, 0), 0xFF3A4F4Au);                 // lineStrong
    EXPECT_EQ(f.line()->palette().color(QPalette::Text).rgba(), 0xFFE6EEECu);
}

// The editors take their font and colours from their field, so a field of each kind and size shows
// the field style, and a change of theme reaches the editors with their fields' rebuild.
TEST(TextField, EditorsTakeTheFieldStyleAndFollowATheme) {
    ThemeGuard guard;
    NuvTheme::use(NuvTheme::appDefault());
    FieldOptions small;
    small.fontSize = 13;
    FieldOptions multi;
    multi.maxLines = std::nullopt;
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    // One field with a smaller font, one with the default options and one multi-line field, so
    // both kinds of editor are covered. The layout makes them children of the host, which deletes
    // them.
    const QList<Field*> fields{new Field(QStringLiteral("1"), small), new Field(QStringLiteral("2")),
                               new Field(QStringLiteral("3"), multi)};
    for (Field* f : fields) box->addWidget(f);
    // The wanted font and colours are worked out at each call, from the field's own options and
    // the palette in use, so the same check serves before and after the switch.
    const auto check = [&](const char* when) {
        for (Field* f : fields) {
            SCOPED_TRACE(std::string(when) + " " + f->text().toStdString());
            const QFont want = T::reg(f->options().fontSize).font();
            EXPECT_EQ(f->editor()->font().pixelSize(), want.pixelSize());
            // A font set in pixels reports a point size of -1, so this also notices an editor
            // whose font was sized in points.
            EXPECT_DOUBLE_EQ(f->editor()->font().pointSizeF(), want.pointSizeF());
            EXPECT_EQ(f->editor()->font().family(), want.family());
            const QPalette pal = f->editor()->palette();
            EXPECT_EQ(pal.color(QPalette::Text), C::ink());
            EXPECT_EQ(pal.color(QPalette::Highlight), C::accent());
            EXPECT_EQ(pal.color(QPalette::HighlightedText), C::onAccent());
            // The editor's own background is fully transparent, which leaves the fill painted by
            // the field visible behind the text.
            EXPECT_EQ(pal.color(QPalette::Base).alpha(), 0);
        }
    };
    check("default");
    const QColor dayInk = C::ink();
    NuvTheme::use(NuvTheme::byId(QStringLiteral("night")));
    ASSERT_NE(C::ink(), dayInk);
    // Only the host is passed in; the fields and their editors have to be reached through it.
    rebuildAll(&host, true);
    check("night");
}

// A message with a line break keeps every word: the text after the break starts the next line, in
// both directions, and a last line cut to the room left carries the rest.
TEST(KitTextLines, ALineBreakStartsANewLineAndKeepsTheWordsAfterIt) {
    ThemeGuard guard;
    const QString first = QStringLiteral("Your clinic's code on NUV: K7Q-2M9");
    const QString second = QStringLiteral("Give it to your colleagues");
    struct Case {
        QString text;
        int maxLines;
        int lines;
    };
    // A limit of 0 means as many lines as needed. A carriage return with its line feed counts as
    // one break, giving two lines, while two line feeds leave an empty line between the sentences,
    // giving three. With a limit of 1 the broken text is as high as a single line.
    const Case cases[] = {
        {first, 0, 1},
        {first + u'\n' + second, 0, 2},
        {first + QStringLiteral("\r\n") + second, 0, 2},
        {first + u'\n' + second, 1, 1},
        {first + QStringLiteral("\n\n") + second, 0, 3},
    };
    for (const Case& c : cases) {
        KitText text(c.text, [] { return T::reg(14); });
        text.setMaxLines(c.maxLines);
        const int lineHeight = QFontMetrics(text.style().font()).height();
        // At 420 wide each sentence has to fit on one line, or the counts in the table would not
        // hold. The tolerance of 1 allows for rounding the height to whole pixels.
        EXPECT_NEAR(text.heightForWidth(420), c.lines * lineHeight, 1) << c.text.toStdString();
    }
    for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        KitText text(first + u'\n' + second, [] { return T::reg(14); });
        const QImage img = png_out::render(&text, QSize(420, text.heightForWidth(420)), dir, "text",
                                           QStringLiteral("line-break"));
        // The second line is drawn under the first, not over it.
        const int lineHeight = QFontMetrics(text.style().font()).height();
        int inkBelow = 0;
        // Only rows below the first line's height are searched, and only dark pixels count. Had
        // the second sentence been drawn over the first, hardly any would be found there.
        for (int y = lineHeight; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 0 && qGray(img.pixel(x, y)) < 128) ++inkBelow;
        EXPECT_GT(inkBelow, 100) << int(dir);
    }
}

// A text keeps its measures between layouts; every change of its text, style or breaking is measured
// anew, as a text made with the same settings measures.
TEST(KitTextLines, KeptMeasuresFollowEveryChange) {
    ThemeGuard guard;
    const QString longer = QStringLiteral("Closed · Omar Haddad · J06.9 Acute upper respiratory infection");
    struct Settings {
        QString text = QStringLiteral("Draft");
        double size = 13;
        int maxLines = 0;
        bool wrap = true;
    };
    // Each change is made to the text and noted in the settings, so that a new text can be built
    // from the settings alone. The changes add up: the larger size from the second case still
    // holds in the last one.
    struct Case {
        const char* name;
        std::function<void(Settings&, KitText&)> change;
    };
    const Case cases[] = {
        {"a longer text", [&](Settings& s, KitText& t) { t.setText(s.text = longer); }},
        {"a larger style",
         [](Settings& s, KitText& t) {
             s.size = 18;
             t.setStyle([] { return T::reg(18); });
         }},
        {"at most one line", [](Settings& s, KitText& t) { t.setMaxLines(s.maxLines = 1); }},
        {"no wrapping", [](Settings& s, KitText& t) { t.setWrap(s.wrap = false); }},
        {"wrapping again, two paragraphs",
         [&](Settings& s, KitText& t) {
             t.setWrap(s.wrap = true);
             t.setMaxLines(s.maxLines = 0);
             t.setText(s.text = longer + u'\n' + longer);
         }},
        {"a short text again", [](Settings& s, KitText& t) { t.setText(s.text = QStringLiteral("Closed")); }},
    };
    Settings now;
    KitText kept(now.text, [] { return T::reg(13); });
    const QList<int> widths{90, 200, 2000};
    // Measuring at each width first gives the text something to keep. Without this the later
    // comparisons could not catch a measure left over from before a change.
    for (int w : widths) kept.heightForWidth(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(now, kept);
        // The style function may be called again later, so it holds a copy of the size and does
        // not refer to the settings.
        const double size = now.size;
        KitText fresh(now.text, [size] { return T::reg(size); });
        fresh.setMaxLines(now.maxLines);
        fresh.setWrap(now.wrap);
        EXPECT_EQ(kept.sizeHint(), fresh.sizeHint());
        EXPECT_EQ(kept.minimumSizeHint(), fresh.minimumSizeHint());
        EXPECT_EQ(kept.hasHeightForWidth(), fresh.hasHeightForWidth());
        for (int w : widths) EXPECT_EQ(kept.heightForWidth(w), fresh.heightForWidth(w)) << w;
    }
    const int lineHeight = QFontMetrics(T::reg(13).font()).height();
    KitText wrapped(longer, [] { return T::reg(13); });
    // The comparisons above would also pass if the kept and the new text were wrong in the same
    // way, so these last two checks compare the height with the font's line height.
    EXPECT_GT(wrapped.heightForWidth(90), 2 * lineHeight) << "a narrow width still wraps";
    EXPECT_NEAR(wrapped.heightForWidth(2000), lineHeight, 1) << "a wide one takes one line";
}
