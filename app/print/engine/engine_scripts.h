#pragma once
// The scripts the print engine evaluates in the view. They run in the engine's own script world: a
// document's own scripts never run in the print view.
#include <QString>

namespace engine_scripts {

// After a load: fits wide pages to the view on every resize (a page wider than the view shrinks on
// screen and prints unshrunk), forces a layout, then waits for the fonts and for every image to load
// or fail; gives 1.
QString settle();
// The first ".page" element's box as {"w","h"} in CSS pixels, or null without one.
QString pageBox();
// Fires a resize (the fit above runs again) and resolves after two frames.
QString refit();
// The lowest bottom edge of the body's elements taller than 0, plus the vertical scroll.
QString contentBottom();
// Puts `rule` into the style element "__tdpage", made in the head when missing.
QString pageRule(const QString& rule);
// Adds the roll footer after the last page (when `footer` is not empty) and gives the capture box
// {"x","y","w","h"} once the fonts are ready.
QString rollBox(const QString& footer, const QString& faces, const QString& stack);
// Removes the roll footer and its font style.
QString rollCleanUp();

}  // namespace engine_scripts
