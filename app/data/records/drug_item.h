#pragma once
// One drug of the shipped reference catalogue, or a drug made from an earlier prescription line.
#include <QString>
#include <QStringList>
#include <string_view>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT DrugItem {
    QString name;
    QString f;   // pharmaceutical form
    QString st;  // strength
    QString ar;  // Arabic name
    QString dose, freq, dur;
    QStringList g;  // class tags, read by the allergy check

    DrugItem() = default;
    explicit DrugItem(QString name, QString f = {}, QString st = {}, QString ar = {}, QString dose = {},
                      QString freq = {}, QString dur = {}, QStringList g = {})
        : name(std::move(name)),
          f(std::move(f)),
          st(std::move(st)),
          ar(std::move(ar)),
          dose(std::move(dose)),
          freq(std::move(freq)),
          dur(std::move(dur)),
          g(std::move(g)) {}

    // An entry of the catalogue file ("n", "f", "st", "ar", "dose", "freq", "dur", "g"; "ped" is
    // ignored); throws JsTypeError when "g" holds anything but texts.
    static DrugItem fromJson(const OJson& entry);
    // The file's keys one by one: "g" is the one list; other keys ("ped" too) are ignored. A text
    // (null: none) under "g" throws JsTypeError.
    static bool isListKey(std::string_view key) { return key == "g"; }
    void setText(std::string_view key, const QString* text);
    void setList(std::string_view key, QStringList texts);
    // Name, strength and form as "Name 500 mg · Tablet", trimmed at both ends only.
    QString label() const;
};
