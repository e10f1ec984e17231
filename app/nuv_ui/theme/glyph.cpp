#include "nuv_ui/theme/glyph.h"

#include <QHash>
#include <QPaintDevice>
#include <QStaticText>

#include "nuv_ui/theme/app_fonts.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// A glyph as drawn: the code point shown, the size and the device's resolution.
struct GlyphLaidKey {
    int code;
    double size;
    int dpi;
    bool operator==(const GlyphLaidKey&) const = default;
};

size_t qHash(const GlyphLaidKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.code, k.size, k.dpi);
}
// Enough for every icon of the screens at their sizes; pictures of arbitrary sizes only refill it.
constexpr qsizetype kGlyphLaidMost = 512;

// Icons named by code points of the newer symbol set that the bundled icon font does not have,
// each with the bundled glyph that plays the same role.
const QHash<int, int>& substitutes() {
    static const QHash<int, int> table{
        {58984, 0xE5CA},  // tick → check
        {57497, 0xE92C},  // body_system → accessibility_new
        {57500, 0xEAA2},  // cardiology → monitor_heart
        {57510, 0xE7F2},  // dentistry → mood
        {57511, 0xEF4E},  // dermatology → face_retouching_natural
        {57513, 0xE6DD},  // endocrinology → bubble_chart
        {57514, 0xE023},  // ent → hearing
        {57585, 0xE56C},  // gastroenterology → restaurant
        {57588, 0xE590},  // gynecology → female
        {57590, 0xEFE4},  // hematology → bloodtype
        {57605, 0xEA4B},  // labs → science
        {57612, 0xF221},  // microbiology → coronavirus
        {57613, 0xE798},  // nephrology → water_drop
        {57614, 0xE9F4},  // neurology → hub
        {57616, 0xEACC},  // nutrition → egg
        {57620, 0xE1D5},  // oncology → health_and_safety
        {57621, 0xE8F4},  // ophthalmology → visibility
        {57629, 0xEB41},  // pediatrics → child_care
        {57630, 0xE934},  // physical_therapy → accessible_forward
        {57631, 0xF033},  // pill → medication
        {57635, 0xEA4A},  // psychiatry → psychology
        {57636, 0xEFD8},  // pulmonology → air
        {57637, 0xF04E},  // radiology → radar
        {57649, 0xE14E},  // surgical → content_cut
        {57651, 0xE138},  // syringe → vaccines
        {57655, 0xE63D},  // urology → wc
        {57660, 0xE53A},  // ward → hotel
        {58528, 0xEFE4},  // glucose → bloodtype
        {58553, 0xE88A},  // home_health → home
        {58958, 0xE545},  // allergy → local_florist
        {58960, 0xEAA2},  // vital_signs → monitor_heart
        {59462, 0xE1FF},  // thermometer → device_thermostat
        {62961, 0xE91E},  // pregnant_woman → pregnant_woman
        {63209, 0xEAA2},  // ecg_heart → monitor_heart
        {63214, 0xE417},  // eyeglasses → remove_red_eye
        {63493, 0xE548},  // stethoscope → local_hospital
        {63503, 0xEB66},  // ecg → ssid_chart
        {63639, 0xE6DA},  // orthopedics → personal_injury
        {63641, 0xE92C},  // skeleton → accessibility_new
    };
    return table;
}

}  // namespace

int glyph::shown(int codePoint) {
    return substitutes().value(codePoint, codePoint);
}

QFont glyph::font(double size) {
    QFont f(AppFonts::iconFamily());
    setLogicalSize(f, size);
    return f;
}

QString glyph::text(int codePoint) {
    const char32_t c = static_cast<char32_t>(shown(codePoint));
    return QString::fromUcs4(&c, 1);
}

void glyph::paint(QPainter& p, const QRectF& rect, int codePoint, double size, const QColor& color) {
    // The same few icons are drawn on every card and button, again on every repaint: each is shaped
    // once per size and device resolution, then only placed. Per thread: pictures are also drawn on
    // background workers.
    thread_local QHash<GlyphLaidKey, QStaticText> laid;
    const QFont f = font(size);
    const GlyphLaidKey key{shown(codePoint), size, p.device() ? p.device()->logicalDpiY() : 0};
    auto found = laid.find(key);
    if (found == laid.end()) {
        if (laid.size() >= kGlyphLaidMost) laid.clear();
        QStaticText t(text(codePoint));
        t.setTextFormat(Qt::PlainText);
        QTextOption opt;
        opt.setTextDirection(Qt::LeftToRight);
        t.setTextOption(opt);
        t.setPerformanceHint(QStaticText::AggressiveCaching);
        t.prepare(QTransform(), f);
        found = laid.insert(key, t);
    }
    p.save();
    p.setFont(f);
    p.setPen(color);
    const QSizeF box = found->size();
    p.drawStaticText(QPointF(rect.center().x() - box.width() / 2, rect.center().y() - box.height() / 2),
                     *found);
    p.restore();
}
