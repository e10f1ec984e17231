#pragma once
// The rules of a visit's diagnosis list: one primary diagnosis, no code twice, and what a pick of
// the diagnosis search or of the doctor's frequent ones adds.
#include <QList>
#include <QString>

#include "app_export.h"
#include "data/records/icd_item.h"
#include "data/records/med_visit.h"

namespace visit_dx {

// Appends the diagnosis unless one with its (non-empty) code is there or, with `sameText`, a
// code-less one with its text; the first of a list is primary. False when nothing was added.
NUV_APP_EXPORT bool add(QList<MedDx>& list, const QString& code, const QString& text, bool sameText);
// Removes the diagnosis at `index`; the first remaining one becomes primary when none is left.
NUV_APP_EXPORT void remove(QList<MedDx>& list, int index);
// The same diagnosis: a non-empty code equal to the other's, or no code on either and one text.
// Exact: letter case and blanks count.
NUV_APP_EXPORT bool same(const MedDx& a, const MedDx& b);
NUV_APP_EXPORT bool has(const QList<MedDx>& list, const MedDx& dx);
// Removes every diagnosis that is the same as `dx` (the first remaining one becomes primary when
// none is left), or else appends it, primary exactly when the list was empty.
NUV_APP_EXPORT void toggle(QList<MedDx>& list, const MedDx& dx);
// The diagnosis at `index` becomes the only primary one.
NUV_APP_EXPORT void makePrimary(QList<MedDx>& list, int index);
// The code, two blanks and the text, or the text alone.
NUV_APP_EXPORT QString label(const MedDx& dx);
// The text a catalogue pick gives: the Arabic one under the Arabic interface when there is one.
NUV_APP_EXPORT QString textOf(const IcdItem& item);

}  // namespace visit_dx
