#pragma once
// One pass over a reference file (a JSON array of flat objects) straight into records, without the
// document tree a full parse builds.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/text/js.h"

namespace ref_flat_reader {

// Reads the entries into records T, in file order, through the record's setters (as ref_fields::fill
// does): item.setText(key, text) for a single value (the text form of a string, whole number or
// true/false; null for null) and item.setList(key, texts) for a list under a key that T::isListKey.
// Throws std::runtime_error for bad JSON and JsTypeError when the text is not an array of objects or a
// list holds anything but texts (the setters may throw too). None when an entry holds a value this pass
// leaves to the full parse (a nested object, a list under another key, a fractional number): the
// caller then reads the file that way.
template <class T>
std::optional<QList<T>> read(const QByteArray& text);

namespace detail {

struct Bail {};  // a value for the full parse; ends the pass

template <class T>
class Sax : public nlohmann::json_sax<nlohmann::json> {
  public:
    QList<T> items;

    bool null() override {
        if (depth_ == 3) throw JsTypeError("a list of the reference file holds something other than texts");
        return place(nullptr);
    }
    bool boolean(bool v) override { return scalar(v ? QStringLiteral("true") : QStringLiteral("false")); }
    bool number_integer(number_integer_t v) override { return scalar(QString::number(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(QString::number(v)); }
    bool number_float(number_float_t, const string_t&) override { throw Bail{}; }
    bool binary(binary_t&) override { throw Bail{}; }
    bool string(string_t& v) override {
        const QString s = QString::fromUtf8(v.data(), qsizetype(v.size()));
        if (depth_ == 3) {
            list_.append(s);
            return true;
        }
        return scalar(s);
    }
    bool start_object(std::size_t) override {
        if (depth_ == 0) throw JsTypeError("the reference file is not a list");
        if (depth_ == 1) {
            items.append(T{});
            depth_ = 2;
            return true;
        }
        if (depth_ == 3) throw JsTypeError("a list of the reference file holds an object");
        throw Bail{};
    }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override {
        depth_ = 1;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        if (depth_ == 1) throw JsTypeError("an entry of the reference file is not an object");
        if (depth_ == 3) throw JsTypeError("a list of the reference file holds a list");
        if (!T::isListKey(key_)) throw Bail{};
        depth_ = 3;
        return true;
    }
    bool end_array() override {
        if (depth_ == 3) {
            items.back().setList(key_, std::move(list_));
            list_ = QStringList();
            depth_ = 2;
        } else {
            depth_ = 0;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        throw std::runtime_error(e.what());
    }

  private:
    bool scalar(const QString& v) {
        if (depth_ == 3) throw JsTypeError("a list of the reference file holds something other than texts");
        return place(&v);
    }
    bool place(const QString* v) {
        if (depth_ == 0) throw JsTypeError("the reference file is not a list");
        if (depth_ == 1) throw JsTypeError("an entry of the reference file is not an object");
        items.back().setText(key_, v);
        return true;
    }
    int depth_ = 0;  // 0 outside, 1 in the list, 2 in an entry, 3 in a list of an entry
    std::string key_;
    QStringList list_;
};

}  // namespace detail

template <class T>
std::optional<QList<T>> read(const QByteArray& text) {
    detail::Sax<T> sax;
    try {
        nlohmann::json::sax_parse(text.constData(), text.constData() + text.size(), &sax);
    } catch (const detail::Bail&) {
        return std::nullopt;
    }
    return std::move(sax.items);
}

}  // namespace ref_flat_reader
