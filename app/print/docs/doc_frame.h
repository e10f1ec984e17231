#pragma once
// The frame every built-in document shares: language and direction, the opening and closing of the
// HTML text, and the small encoders that put values into it.
#include <QString>

#include "app_export.h"

namespace documents {

// "rtl" when the interface language is Arabic, else "ltr".
NUV_APP_EXPORT QString dirAttr();
// The doctype, the html element with `lang` and `dir`, the head with the charset and one style element
// holding `css` followed, when `withLetterhead`, by the shared letterhead rules; then the opened body.
NUV_APP_EXPORT QString frameOpen(const QString& lang, const QString& dir, const QString& css,
                                 bool withLetterhead, const QString& headExtra = {});
// The closing body and html tags and a line break.
NUV_APP_EXPORT QString frameClose();
// format::htmlEncode, named short for the document bodies.
NUV_APP_EXPORT QString enc(const QString& text);
// The encoded text in a left-to-right span.
NUV_APP_EXPORT QString ltr(const QString& text);
// The localised text of `key` with `value` as a left-to-right island where its "{0}" stands.
NUV_APP_EXPORT QString ltrIn(const QString& key, const QString& value);
// The label of a key in the interface language, encoded.
NUV_APP_EXPORT QString lbl(const QString& key);
// Whether a data URL is a PNG picture that documents may show.
NUV_APP_EXPORT bool isPngDataUrl(const QString& url);

}  // namespace documents
