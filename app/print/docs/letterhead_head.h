#pragma once
// The clinic's letterhead as documents open with it: its shared style rules and the head itself.
#include <QString>

#include "app_export.h"

struct MedLetterhead;

namespace documents {

// Whether the signed-in clinic has a letterhead to print (not MedLetterhead::isEmpty).
NUV_APP_EXPORT bool hasLetterhead();
// The shared rules of classes "lh", "lh-side", "lh-t", "lh-l", "lh-logo" and "lh-doc".
NUV_APP_EXPORT QString letterheadStyle();
// The letterhead head: the doctor's own head of `user` (lower-cased) or the clinic's, or a blank band
// of pre-printed paper; then the document line with the plain `titleText`, the ready `mutedHtml` and
// the plain `dateText`. `user` is empty for a clinic document.
NUV_APP_EXPORT QString lhHead(const QString& user, const QString& titleText, const QString& mutedHtml,
                              const QString& dateText);
// The same head made of the given letterhead instead of the session's.
NUV_APP_EXPORT QString lhHead(const MedLetterhead& letterhead, const QString& user, const QString& titleText,
                              const QString& mutedHtml, const QString& dateText);

}  // namespace documents
