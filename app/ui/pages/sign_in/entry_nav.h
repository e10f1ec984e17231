#pragma once
// How the entry screens (sign-in, PIN, account switch) find their navigator and give way to the
// next screen: a page that has already left the stack moves nothing.
#include <QWidget>

#include "app_export.h"

class Nav;

namespace entry_nav {
// The navigator holding the page, or null.
NUV_APP_EXPORT Nav* of(const QWidget* page);
// Whether the page is still on a navigator's stack (a page outside any navigator counts as shown).
NUV_APP_EXPORT bool shown(const QWidget* page);
// Replaces the whole stack of the page's navigator by `next` while the page is shown; otherwise
// `next` is dropped. True when it moved.
NUV_APP_EXPORT bool replaceAllFrom(QWidget* page, QWidget* next);
}  // namespace entry_nav
