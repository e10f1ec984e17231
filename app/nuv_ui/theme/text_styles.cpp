#include "nuv_ui/theme/text_styles.h"

#include <QList>
#include <cmath>
#include <utility>

#include "nuv_ui/theme/c.h"

namespace {
std::optional<QString>& familyRef() {
    static std::optional<QString> f;
    return f;
}
std::optional<QStringList>& fallbackRef() {
    static std::optional<QStringList> f;
    return f;
}
}  // namespace

void setLogicalSize(QFont& font, double size) {
    if (size == std::floor(size))
        font.setPixelSize(static_cast<int>(size));
    else
        font.setPointSizeF(size * 72.0 / 96.0);
}

namespace {

// A font made of a style, and what it was made of.
struct TextStyleFontKept {
    double size = 0;
    int weight = 0;
    std::optional<QString> family;
    std::optional<QStringList> fallback;
    QFont font;
};

// Every paint asks for the fonts of the same few styles: the fonts made last are kept per thread,
// while the application's font they start from stays the same.
constexpr qsizetype kTextStyleFontsKept = 16;

struct TextStyleFonts {
    QFont base;
    QList<TextStyleFontKept> kept;
    qsizetype next = 0;
};

QFont textStyleMade(const TextStyle& style) {
    QFont f;
    QStringList families;
    if (style.family) families << *style.family;
    if (style.fallback) families << *style.fallback;
    if (!families.isEmpty()) f.setFamilies(families);
    setLogicalSize(f, style.size);
    f.setWeight(static_cast<QFont::Weight>(style.weight));
    return f;
}

}  // namespace

QFont TextStyle::font() const {
    thread_local TextStyleFonts fonts;
    // A font starts from the application's: when that changes, every kept font is made again.
    const QFont base;
    if (!(base == fonts.base) || base.resolveMask() != fonts.base.resolveMask()) {
        fonts.base = base;
        fonts.kept.clear();
        fonts.next = 0;
    }
    for (const TextStyleFontKept& k : fonts.kept)
        if (k.size == size && k.weight == weight && k.family == family && k.fallback == fallback)
            return k.font;
    TextStyleFontKept made{size, weight, family, fallback, textStyleMade(*this)};
    if (fonts.kept.size() < kTextStyleFontsKept) {
        fonts.kept.append(std::move(made));
        return fonts.kept.last().font;
    }
    // Full: the font made longest ago goes.
    const qsizetype at = std::exchange(fonts.next, (fonts.next + 1) % kTextStyleFontsKept);
    fonts.kept[at] = std::move(made);
    return fonts.kept[at].font;
}

const std::optional<QString>& T::family() {
    return familyRef();
}
const std::optional<QStringList>& T::fallback() {
    return fallbackRef();
}

void T::setFamily(std::optional<QString> family, std::optional<QStringList> fallback) {
    familyRef() = std::move(family);
    fallbackRef() = std::move(fallback);
}

TextStyle T::_s(std::optional<int> weight, QColor color, double size) {
    return {size, weight.value_or(400), color, familyRef(), fallbackRef()};
}
TextStyle T::reg(double size, std::optional<QColor> color) {
    return _s(400, color.value_or(C::ink()), size);
}
TextStyle T::semi(double size, std::optional<QColor> color) {
    return _s(600, color.value_or(C::ink()), size);
}
TextStyle T::bold(double size, std::optional<QColor> color) {
    return _s(700, color.value_or(C::ink()), size);
}
TextStyle T::muted() {
    return _s(400, C::muted(), 12.5);
}
TextStyle T::regular() {
    return _s(400, C::ink(), 14);
}
