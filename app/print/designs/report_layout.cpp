/*
 * Parses the JSON text of a design's layout into bands and elements. ReportLayout::parse() reads
 * the root and hands each entry of "elements" to layoutElement(); both fetch their fields through
 * the typed readers, which find keys through layoutFind(). An absent or null field takes a
 * default, but a field of the wrong type throws ReportLayoutError, so one bad value rejects the
 * whole layout. The small methods then answer questions about the parsed result.
 */
#include "print/designs/report_layout.h"

#include "core/text/bounded_json.h"
#include "core/text/js.h"

namespace {

// JSON null counts as absent, and a later null hides an earlier value: with "X": 1 and then "x":
// null the result is null. The pointer leads into the object and lives no longer than it.
const OJson* layoutFind(const OJson& object, const char* key) {
    const QString wanted = QString::fromLatin1(key).toLower();
    const OJson* found = nullptr;
    // The later of two keys that differ only in case wins, as everywhere replies are read.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (QString::fromStdString(it.key()).toLower() == wanted) found = &it.value();
    return found && !found->is_null() ? found : nullptr;
}

[[noreturn]] void badLayout(const char* key) {
    throw ReportLayoutError(std::string("print design layout: unreadable \"") + key + "\"");
}

QString layoutStr(const OJson& o, const char* key) {
    const OJson* v = layoutFind(o, key);
    if (!v) return {};
    if (!v->is_string()) badLayout(key);
    return QString::fromStdString(v->get<std::string>());
}

// Numbers may also come as text: "12.5" reads as 12.5. An empty text or "12mm" is an error, not 0.
double layoutNum(const OJson& o, const char* key) {
    const OJson* v = layoutFind(o, key);
    if (!v) return 0;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        if (ok) return d;
    }
    badLayout(key);
}

// 90, 90.0 and "90" all give 90; 90.5 and the text "90.0" are errors.
int layoutInt(const OJson& o, const char* key) {
    const OJson* v = layoutFind(o, key);
    if (!v) return 0;
    if (v->is_number_integer()) return static_cast<int>(v->get<long long>());
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (d == static_cast<double>(static_cast<int>(d))) return static_cast<int>(d);
    }
    if (v->is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(v->get<std::string>()).trimmed().toInt(&ok);
        if (ok) return n;
    }
    badLayout(key);
}

// Stricter than the number readers: 1 and "true" are errors. The caller chooses what an absent key
// means, which is true for a band's "visible" and false elsewhere.
bool layoutBool(const OJson& o, const char* key, bool absent) {
    const OJson* v = layoutFind(o, key);
    if (!v) return absent;
    if (!v->is_boolean()) badLayout(key);
    return v->get<bool>();
}

ReportElement layoutElement(const OJson& o) {
    if (!o.is_object()) badLayout("elements");
    ReportElement e;
    e.band = layoutStr(o, "band");
    e.type = layoutStr(o, "type");
    e.x = layoutNum(o, "x");
    e.y = layoutNum(o, "y");
    e.w = layoutNum(o, "w");
    e.h = layoutNum(o, "h");
    e.text = layoutStr(o, "text");
    e.binding = layoutStr(o, "binding");
    e.src = layoutStr(o, "src");
    e.prefix = layoutStr(o, "prefix");
    e.format = layoutStr(o, "format");
    e.align = layoutStr(o, "align");
    e.valign = layoutStr(o, "valign");
    e.back = layoutStr(o, "back");
    e.border = layoutBool(o, "border", false);
    e.borderColor = layoutStr(o, "borderColor");
    e.borderW = layoutNum(o, "borderW");
    e.rotate = layoutInt(o, "rotate");
    // Without a font object e.font stays unset, and the style then sets no font properties.
    if (const OJson* f = layoutFind(o, "font")) {
        if (!f->is_object()) badLayout("font");
        ReportFont font;
        font.size = layoutNum(*f, "size");
        font.bold = layoutBool(*f, "bold", false);
        font.italic = layoutBool(*f, "italic", false);
        font.underline = layoutBool(*f, "underline", false);
        font.color = layoutStr(*f, "color");
        font.family = layoutStr(*f, "family");
        e.font = font;
    }
    return e;
}

}  // namespace

bool ReportElement::isShape() const {
    return type == QLatin1String("box") || type == QLatin1String("line") || type == QLatin1String("vline");
}

// Only quarter turns count; 45, 360 or -90 reads as no rotation.
int ReportElement::rotation() const {
    return rotate == 90 || rotate == 180 || rotate == 270 ? rotate : 0;
}

// A hidden or undefined band takes no height, whatever its stored height says.
double ReportLayout::heightOf(const QString& band) const {
    return shows(band) ? bands.value(band).height : 0;
}

bool ReportLayout::shows(const QString& band) const {
    return bands.contains(band) && bands.value(band).visible;
}

// Absent, blank or JSON null text gives the default layout without an error.
ReportLayout ReportLayout::parse(const std::optional<QString>& text) {
    ReportLayout layout;
    if (!text || text->trimmed().isEmpty()) return layout;
    OJson root;
    try {
        root = bounded_json::parse(text->toStdString());
    } catch (const OJson::exception& e) {
        // Parser errors are rethrown as ReportLayoutError, so callers meet the same type for bad
        // syntax and bad fields.
        throw ReportLayoutError(std::string("print design layout: not JSON: ") + e.what());
    }
    if (root.is_null()) return layout;
    if (!root.is_object()) badLayout("layout");
    const QString lang = layoutStr(root, "lang").trimmed().toLower();
    // Any other language is ignored and leaves the default in place.
    if (lang == QLatin1String("ar") || lang == QLatin1String("en")) layout.lang = lang;
    layout.detailWrap = layoutBool(root, "detailWrap", false);
    layout.bgImg = layoutStr(root, "bgImg");
    layout.bgPrint = layoutBool(root, "bgPrint", false);
    if (const OJson* bands = layoutFind(root, "bands")) {
        if (!bands->is_object()) badLayout("bands");
        for (auto it = bands->begin(); it != bands->end(); ++it) {
            // A null band is never inserted, so shows() reports it as hidden; a band given as {}
            // is visible with height 0.
            if (it.value().is_null()) continue;
            if (!it.value().is_object()) badLayout("bands");
            ReportBand band;
            band.height = layoutNum(it.value(), "height");
            band.visible = layoutBool(it.value(), "visible", true);
            // Band names are kept as written, and shows() compares them exactly, unlike the field
            // names.
            layout.bands.insert(QString::fromStdString(it.key()), band);
        }
    }
    if (const OJson* elements = layoutFind(root, "elements")) {
        if (!elements->is_array()) badLayout("elements");
        for (const auto& e : *elements) layout.elements.append(layoutElement(e));
    }
    return layout;
}
