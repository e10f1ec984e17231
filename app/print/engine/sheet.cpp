/*
 * Writes a sheet's size as text, whatever the user's locale.
 */
#include "print/engine/sheet.h"

QString Sheet::text() const {
    return QString::number(widthMm, 'f', 1) + u'x' + QString::number(heightMm, 'f', 1) + QStringLiteral("mm");
}
