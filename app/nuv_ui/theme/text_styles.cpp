#include "nuv_ui/theme/text_styles.h"

#include <cmath>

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

QFont TextStyle::font() const {
    QFont f;
    QStringList families;
    if (family) families << *family;
    if (fallback) families << *fallback;
    if (!families.isEmpty()) f.setFamilies(families);
    setLogicalSize(f, size);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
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
