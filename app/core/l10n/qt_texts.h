#pragma once
// Qt's own texts (the buttons and labels of its dialogs, the print dialog among them) in the language
// the application shows, from the Qt translations installed on the system.
#include <QString>

#include "app_export.h"

class NUV_APP_EXPORT QtTexts {
  public:
    // Installs Qt's translation for the current language now and again after every change of
    // language, before the screens take the new texts. UI thread; once.
    static void follow();
    // Puts Qt's texts in `lang` ("ar", "fr"; "en" is Qt's own); false when the system has no
    // translation for it, and Qt's texts are then English.
    static bool use(const QString& lang);
    // The language Qt's texts are in now ("en" when untranslated).
    static QString lang();
};
