#pragma once
// One ICD-10 diagnosis of the shipped reference catalogue.
#include <QString>
#include <QStringList>
#include <string_view>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT IcdItem {
    QString code;  // for example "I10" or "E11.9"
    QString en;
    QString ar;               // empty when the catalogue has no Arabic title
    QStringList specialties;  // visit template ids ("general", "dental", ...)

    // An entry of the catalogue file ("c", "en", "ar", "s"); throws JsTypeError when "s" holds
    // anything but texts.
    static IcdItem fromJson(const OJson& entry);
    // The file's keys one by one: "s" is the one list; other keys are ignored. A text (null: none)
    // under "s" throws JsTypeError.
    static bool isListKey(std::string_view key) { return key == "s"; }
    void setText(std::string_view key, const QString* text);
    void setList(std::string_view key, QStringList texts);
    // The code, two spaces and the title in the interface's language (English when no Arabic title).
    QString label() const;
};
