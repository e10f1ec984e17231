#pragma once
// How the entries of the reference catalogues take their values, from a parsed entry or one by one.
#include <QString>
#include <QStringList>
#include <string_view>

#include "core/text/js.h"

namespace ref_fields {

// The list under a key of a catalogue entry: null gives an empty list; anything but a list of texts
// throws JsTypeError.
QStringList texts(const OJson& value, std::string_view key);

// Fills a record from a parsed entry through its own setters: T::isListKey(key), item.setList(key,
// texts) and item.setText(key, text or null). Every other key is the record's to ignore.
template <class T>
T fill(const OJson& entry) {
    T item;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (T::isListKey(key)) {
            item.setList(key, texts(it.value(), key));
        } else if (it.value().is_null()) {
            item.setText(key, nullptr);
        } else {
            const QString text = Js::textOf(it.value());
            item.setText(key, &text);
        }
    }
    return item;
}

}  // namespace ref_fields
