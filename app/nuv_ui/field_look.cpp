/*
 * Picks the look of input fields at each call, from the function given to `setSource` or, while
 * there is none, from the application's palette.
 */
#include "nuv_ui/field_look.h"

#include <QApplication>
#include <QPalette>

namespace {
// A local static is built on first use, whatever the initialisation order of other files.
std::function<FieldLook()>& source() {
    static std::function<FieldLook()> s;
    return s;
}

FieldLook toolkitLook() {
    const QPalette pal = QApplication::palette();
    FieldLook l;
    l.fill = pal.color(QPalette::Base);
    l.border = pal.color(QPalette::Mid);
    l.borderDisabled = pal.color(QPalette::Midlight);
    l.borderFocused = pal.color(QPalette::Highlight);
    l.hint = T::reg(13, pal.color(QPalette::PlaceholderText));
    return l;
}
}  // namespace

FieldLook FieldLook::current() {
    return source() ? source()() : toolkitLook();
}
void FieldLook::setSource(std::function<FieldLook()> s) {
    source() = std::move(s);
}
