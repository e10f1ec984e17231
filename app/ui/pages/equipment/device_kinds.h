#pragma once
// The kinds of medical device the equipment form offers, by their codes, and how a kind is labelled.
#include <QString>
#include <QStringList>

#include "app_export.h"

namespace device_kinds {

// "ct", "mri", "echo", "xray", "us", "laser-eye", "laser-skin", "ecg", "endo", "other", in the order
// the form offers them.
NUV_APP_EXPORT const QStringList& codes();
// The text of "dev.kind." and the code; a code the program does not know shows as its key.
NUV_APP_EXPORT QString label(const QString& code);
// The position of the code among codes(); -1 when it is none of them.
NUV_APP_EXPORT int indexOf(const QString& code);

}  // namespace device_kinds
