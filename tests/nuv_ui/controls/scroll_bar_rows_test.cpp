/*
 * Compares the scroll bar picture made by scroll_bar_rows with the same bar drawn in one go by the
 * style, pixel by pixel. A table of cases is turned into style options by sbrOption, and both
 * drawings take the same option and widget, so a difference can only come from how the picture is
 * made. A second test uses a style with a translucent groove, for which the result must be a null
 * image.
 */
#include "nuv_ui/controls/scroll_bar_rows.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <memory>
#include <string>

namespace {

// A scroll bar's look the way the style's own paint asks for it.
class SbrBar : public QScrollBar {
  public:
    using QScrollBar::initStyleOption;
    using QScrollBar::QScrollBar;
};

struct SbrCase {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int maximum;
    int value;
    Qt::LayoutDirection dir;
    bool enabled;
    QStyle::State lit;  // hovered or pressed
};

// With the page step of 600 set in sbrOption, Qt's common style gives the slider 600 / (maximum +
// 600) of the groove. A maximum of 2000 gives about 23%, 10 gives about 98%, and 100000 gives
// under 1%, where the style's least length takes over.
const SbrCase kSbrCases[] = {
    {"a long page's bar at the top", Qt::Vertical, QSize(14, 761), 2000, 0, Qt::LeftToRight, true, {}},
    {"scrolled a little", Qt::Vertical, QSize(14, 761), 2000, 37, Qt::LeftToRight, true, {}},
    {"in the middle", Qt::Vertical, QSize(14, 761), 2000, 900, Qt::LeftToRight, true, {}},
    {"at the end", Qt::Vertical, QSize(14, 761), 2000, 2000, Qt::LeftToRight, true, {}},
    {"right to left", Qt::Vertical, QSize(14, 400), 2000, 1400, Qt::RightToLeft, true, {}},
    {"a slider almost the whole groove", Qt::Vertical, QSize(14, 300), 10, 4, Qt::LeftToRight, true, {}},
    {"a slider at its least length", Qt::Vertical, QSize(16, 300), 100000, 50000, Qt::LeftToRight, true, {}},
    {"nothing to scroll", Qt::Vertical, QSize(14, 200), 0, 0, Qt::LeftToRight, true, {}},
    {"too short for its slider", Qt::Vertical, QSize(14, 30), 2000, 500, Qt::LeftToRight, true, {}},
    {"disabled", Qt::Vertical, QSize(14, 300), 2000, 300, Qt::LeftToRight, false, {}},
    {"slider hovered", Qt::Vertical, QSize(14, 500), 2000, 800, Qt::LeftToRight, true,
     QStyle::State_MouseOver},
    {"slider pressed", Qt::Vertical, QSize(14, 500), 2000, 800, Qt::LeftToRight, true, QStyle::State_Sunken},
    {"across", Qt::Horizontal, QSize(500, 14), 2000, 700, Qt::LeftToRight, true, {}},
    {"across, right to left", Qt::Horizontal, QSize(500, 14), 2000, 700, Qt::RightToLeft, true, {}},
    {"across at the start, right to left",
     Qt::Horizontal,
     QSize(320, 15),
     2000,
     0,
     Qt::RightToLeft,
     true,
     {}},
};

// Puts the case on the bar and returns the option a paint event would hand to the style. The bar
// is changed too, because the style also receives it as the widget.
QStyleOptionSlider sbrOption(SbrBar& bar, const SbrCase& c) {
    bar.setOrientation(c.orientation);
    bar.setLayoutDirection(c.dir);
    // The range goes before the value: a new bar ends at 99, so a value of 900 set first would be
    // clamped to 99.
    bar.setRange(0, c.maximum);
    bar.setPageStep(600);
    bar.setValue(c.value);
    bar.setEnabled(c.enabled);
    bar.resize(c.size);
    QStyleOptionSlider o;
    bar.initStyleOption(&o);
    // QScrollBar sets these two fields in its paint event and not in initStyleOption, so they are
    // filled in here. A lit state applies to the slider alone.
    o.subControls = QStyle::SC_All;
    o.activeSubControls = c.lit ? QStyle::SC_ScrollBarSlider : QStyle::SC_None;
    o.state |= c.lit;
    return o;
}

// The style drawing the whole bar at once, as the toolkit's bar does.
QImage sbrDrawnWhole(const QStyle& style, const QStyleOptionSlider& o, const QWidget* w, int dpr) {
    // The image holds device pixels while the painter works in the bar's own units: a 14 by 761
    // bar at ratio 2 fills 28 by 1522 pixels. The ratio must be set before the painter opens.
    QImage out(o.rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    style.drawComplexControl(QStyle::CC_ScrollBar, &o, &p, w);
    p.end();
    return out.convertToFormat(QImage::Format_RGB32);
}

// Where two pictures of one size first differ, to tell which row or column of the bar went wrong.
std::string sbrFirstDifference(const QImage& a, const QImage& b) {
    // Goes row by row, so the topmost difference is reported, and the leftmost within its row.
    // Both pictures must have the same size, which the caller asserts first. Equal pictures give
    // an empty string.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       QString::number(a.pixel(x, y), 16).toStdString() + " for " +
                       QString::number(b.pixel(x, y), 16).toStdString();
    return {};
}

}  // namespace

TEST(ScrollBarRows, GiveThePixelsOfTheStylesOwnDrawing) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle* style :
         {static_cast<const QStyle*>(fusion.get()), static_cast<const QStyle*>(QApplication::style())}) {
        for (const SbrCase& c : kSbrCases) {
            for (const int dpr : {1, 2}) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpr) + " in " +
                             style->name().toStdString());
                SbrBar bar(c.orientation);
                // setStyle takes no ownership, so the style has to outlive the bar. The cast is
                // there because setStyle wants a non-const pointer.
                bar.setStyle(const_cast<QStyle*>(style));
                const QStyleOptionSlider o = sbrOption(bar, c);
                const QImage made = scroll_bar_rows::picture(*style, o, &bar, dpr);
                ASSERT_FALSE(made.isNull());
                EXPECT_EQ(made.devicePixelRatio(), dpr);
                const QImage drawn = sbrDrawnWhole(*style, o, &bar, dpr);
                ASSERT_EQ(made.size(), drawn.size());
                EXPECT_EQ(sbrFirstDifference(made, drawn), "");
            }
        }
    }
}

// A style whose bar lets what lies behind it show through where its slider is not.
class SbrGlassStyle : public QProxyStyle {
  public:
    // QProxyStyle takes ownership of the Fusion style it is given.
    SbrGlassStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                            const QWidget* w) const override {
        if (control != CC_ScrollBar) return QProxyStyle::drawComplexControl(control, option, p, w);
        // The groove is filled at alpha 90 and only the slider is opaque, so on a transparent
        // image the pixels beside the slider stay translucent.
        p->fillRect(option->rect, QColor(40, 40, 40, 90));
        p->fillRect(subControlRect(control, option, SC_ScrollBarSlider, w), QColor(90, 90, 90));
    }
};

// The case at index 2 has its slider in the middle, which leaves groove showing both above and
// below it. Reordering the table changes which case is used here.
TEST(ScrollBarRows, RefuseALookWithSeeThroughPixels) {
    SbrGlassStyle glass;
    SbrBar bar(Qt::Vertical);
    bar.setStyle(&glass);
    const QStyleOptionSlider o = sbrOption(bar, kSbrCases[2]);
    EXPECT_TRUE(scroll_bar_rows::picture(glass, o, &bar, 1).isNull());
    EXPECT_TRUE(scroll_bar_rows::picture(glass, o, &bar, 2).isNull());
}
