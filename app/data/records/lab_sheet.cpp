/*
 * Writes lab sheets as JSON text and reads them back. encode() builds the tree with toJson() and
 * prints it with its own writer, which controls how doubles are spelled. parse() runs the other
 * way through LabValue::fromJson, whose LabValueError for a bad kind or limit makes it give up the
 * whole sheet. Flags pass through both ways as they are stored.
 */
#include "data/records/lab_sheet.h"

#include <cmath>
#include <string>

#include "core/text/value_text.h"

namespace {

OJson text(const QString& s) {
    return OJson(s.toStdString());
}

// A limit: a JSON number, or a text spelling one; blank text and other kinds count as absent.
std::optional<double> readLimit(const Js& js, const char* key) {
    // Three outcomes for text: "4.5" gives 4.5, blank gives none, and "abc" or "inf" throws, so
    // that a damaged limit is not mistaken for a missing one.
    const OJson raw = js[QString::fromLatin1(key)];
    if (raw.is_number()) return raw.get<double>();
    if (!raw.is_string()) return std::nullopt;
    const QString t = QString::fromStdString(raw.get<std::string>()).trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw LabValueError("the lab limit \"" + std::string(key) + "\" is not a number");
    return d;
}

int readKind(const Js& js) {
    const OJson raw = js[QStringLiteral("k")];
    if (raw.is_null()) return 0;
    if (!raw.is_number()) throw LabValueError("the lab value kind is not a number");
    // Fractions are cut before the test, so 1.0 and 1.9 are both kind 1 while 2.0 is kind 0. Any
    // number other than 1 falls back to 0.
    if (raw.is_number_float()) return std::trunc(raw.get<double>()) == 1.0 ? 1 : 0;
    if (raw.is_number_unsigned()) return raw.get<unsigned long long>() == 1 ? 1 : 0;
    return raw.get<long long>() == 1 ? 1 : 0;
}

// An absent limit writes no key at all, and readLimit reads a missing key back as none.
void putLimit(OJson& out, const char* key, const std::optional<double>& limit) {
    if (limit) out[key] = *limit;
}

// Compact JSON text whose doubles take their shortest round-trip form ("70.0", "0.00001").
void write(const OJson& value, std::string& out) {
    // Objects and arrays are walked here because doubles may sit at any depth; the library's own
    // dump would spell those its own way.
    switch (value.type()) {
        case OJson::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : value.items()) {
                if (!first) out += ',';
                first = false;
                // Dumping the key as a JSON string supplies its quotes and escapes.
                out += OJson(k).dump(-1, ' ', false, OJson::error_handler_t::replace);
                out += ':';
                write(v, out);
            }
            out += '}';
            return;
        }
        case OJson::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& v : value) {
                if (!first) out += ',';
                first = false;
                write(v, out);
            }
            out += ']';
            return;
        }
        case OJson::value_t::number_float: {
            const double d = value.get<double>();
            // JSON has no spelling for these; the standard writer's choice is kept.
            out += std::isfinite(d) ? shortestDouble(d).toStdString() : std::string("null");
            return;
        }
        // Strings, integers, booleans and null need no special spelling. Invalid UTF-8 is replaced
        // instead of throwing.
        default:
            out += value.dump(-1, ' ', false, OJson::error_handler_t::replace);
    }
}

}  // namespace

QString LabValue::displayName() const {
    return ne.isEmpty() ? n : ne;
}

QString LabValue::key() const {
    // The prefix keeps a typed name from matching a catalogue id: "Glucose" without an id becomes
    // "n:glucose". Changing this form would split a test's history wherever keys are compared.
    return id.isEmpty() ? QStringLiteral("n:") + displayName().toLower() : id;
}

QString LabValue::subtitle() const {
    return !ne.isEmpty() && !n.isEmpty() && n != ne ? n : QString();
}

OJson LabValue::toJson() const {
    OJson out = OJson::object();
    out["id"] = text(id);
    out["n"] = text(n);
    out["ne"] = text(ne);
    out["g"] = text(g);
    out["u"] = text(u);
    out["k"] = k;
    out["v"] = text(v);
    putLimit(out, "lo", lo);
    putLimit(out, "hi", hi);
    putLimit(out, "cl", cl);
    putLimit(out, "ch", ch);
    out["nt"] = text(nt);
    out["f"] = text(f);
    return out;
}

LabValue LabValue::fromJson(const OJson& object) {
    const Js js(object);
    LabValue out;
    out.id = js.s(QStringLiteral("id"));
    out.n = js.s(QStringLiteral("n"));
    out.ne = js.s(QStringLiteral("ne"));
    out.g = js.s(QStringLiteral("g"));
    out.u = js.s(QStringLiteral("u"));
    out.k = readKind(js);
    out.v = js.s(QStringLiteral("v"));
    out.lo = readLimit(js, "lo");
    out.hi = readLimit(js, "hi");
    out.cl = readLimit(js, "cl");
    out.ch = readLimit(js, "ch");
    out.nt = js.s(QStringLiteral("nt"));
    out.f = js.s(QStringLiteral("f"));
    return out;
}

OJson LabSheet::toJson() const {
    OJson list = OJson::array();
    for (const LabValue& value : values) list.push_back(value.toJson());
    OJson out = OJson::object();
    out["v"] = std::move(list);
    out["note"] = text(note);
    return out;
}

QString LabSheet::encode() const {
    std::string out;
    write(toJson(), out);
    return QString::fromStdString(out);
}

std::optional<LabSheet> LabSheet::parse(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const OJson decoded = OJson::parse(text.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) return std::nullopt;
    const Js js(decoded);
    const OJson list = js[QStringLiteral("v")];
    // A sheet may hold only a note, so a missing or null list is accepted; any other kind makes
    // the text unreadable.
    if (!list.is_null() && !list.is_array()) return std::nullopt;
    LabSheet sheet;
    try {
        if (list.is_array()) {
            for (const OJson& element : list) {
                // An element that is not an object is skipped, but an object that cannot be read
                // rejects the sheet, so a caller does not get one with a value silently missing.
                if (element.is_object()) sheet.values.append(LabValue::fromJson(element));
            }
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    sheet.note = js.s(QStringLiteral("note"));
    return sheet;
}

// The JSON library finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as LabValue.
void to_json(OJson& out, const LabValue& value) {
    out = value.toJson();
}

void to_json(OJson& out, const LabSheet& sheet) {
    out = sheet.toJson();
}
