#pragma once
// The CSS of one design element, built only from values that passed their checks, so that no design
// field can leave the style attribute or load anything.
#include <QString>

struct ReportElement;

namespace report_style {

// The style text (not yet attribute-encoded) of an element; `growing` when its band wraps.
QString of(const ReportElement& e, bool arabic, bool growing);
// A CSS colour: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb()/rgba()/hsl()/hsla() of numbers, or a colour name.
bool isColour(const QString& text);
// Only pictures carried in the document itself: data URLs of PNG, JPEG, GIF or WebP in Base64.
bool isSafeImage(const QString& src);

}  // namespace report_style
