/*
 * Builds the look anew at each call, so a kept copy misses palette changes.
 */
#include "nuv_ui/theme/field_look.h"

#include "nuv_ui/theme/c.h"

FieldLook FieldLook::current() {
    FieldLook l;
    l.fill = C::coat();
    l.border = C::lineStrong();
    l.borderDisabled = C::line();
    l.borderFocused = C::accent();
    l.hint = T::reg(13, C::muted());
    return l;
}
