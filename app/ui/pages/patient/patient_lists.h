#pragma once
// The patient editor's fixed pickers: countries, identity document types and blood types, and the
// way a stored value maps onto a picker position.
#include <QString>
#include <QStringList>

#include "app_export.h"

namespace patient_lists {

// In picker order; the positions are what the editor keeps.
NUV_APP_EXPORT const QStringList& countries();
NUV_APP_EXPORT const QList<int>& idTypes();
NUV_APP_EXPORT const QStringList& bloodTypes();

// The position of the value; a value outside the list reads as the first entry.
NUV_APP_EXPORT int countryIx(const QString& code);
NUV_APP_EXPORT int typeIx(int type);
NUV_APP_EXPORT int bloodIx(const QString& blood);

// The entry at a position, clamped into the list.
NUV_APP_EXPORT QString countryAt(int ix);
NUV_APP_EXPORT int typeAt(int ix);
NUV_APP_EXPORT QString bloodAt(int ix);

// "Syria (SY)" from the "cty." texts; the bare code when there is no such text.
NUV_APP_EXPORT QString countryName(const QString& code);
// The localised names of the document types, in list order.
NUV_APP_EXPORT QStringList typeNames();

}  // namespace patient_lists
