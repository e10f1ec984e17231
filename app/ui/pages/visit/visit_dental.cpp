/*
 * Reads and writes the dental part of a visit's JSON values: the state of each tooth under "teeth"
 * and the treatment plan under "plan". For editing, planRows() turns the stored plan into rows of
 * field text and collectPlan() writes them back as a whole. doneRows() reads the stored plan
 * rather than the edited rows, so it sees an edit only after collectPlan() has run. Readers take
 * missing or wrongly typed nodes as empty, while writers create or replace them.
 */
#include "ui/pages/visit/visit_dental.h"

#include <cmath>

#include "core/l10n/l10n.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "core/text/num_text.h"
#include "data/records/med_templates.h"

namespace {

// The text form of a row's entry; empty when it is missing or null.
QString dentalText(const OJson& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    return Js::textOf(*it);
}

// The position in the procedure table, which is also what a plan row's proc holds; -1 for an
// unknown or empty code.
int dentalProcIndex(const QString& code) {
    const auto& all = MedTemplates::procedures();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].key == code) return i;
    return -1;
}

// A cost as the JSON number it is: whole amounts without a fraction, as the plan has always held them.
OJson dentalCost(double value) {
    // The finite check comes first, and the bound stays under 2^53 (about 9.007e15), up to which a
    // double holds whole numbers exactly, so the cast loses nothing: 120.0 is stored as 120, and
    // 120.5 stays a fraction.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9.0e15)
        return static_cast<long long>(value);
    // JSON has no form for NaN or infinity, so these become 0.
    return std::isfinite(value) ? OJson(value) : OJson(0);
}

}  // namespace

// Accepts whatever was stored: an entry that is no object gives a default row instead of failing.
DentalPlanRow DentalPlanRow::of(const OJson& stored) {
    DentalPlanRow row;
    if (!stored.is_object()) return row;
    row.tooth = dentalText(stored, "t");
    const auto c = stored.find("c");
    if (c != stored.end() && c->is_number())
        row.cost = format::fmtNum(c->get<double>());
    else
        row.cost = dentalText(stored, "c");
    const QString code = dentalText(stored, "p");
    const int at = dentalProcIndex(code);
    if (at >= 0) {
        row.proc = at;
    } else if (!code.isEmpty()) {
        // A procedure of a newer version stays as stored rather than becoming an examination.
        row.kept = code;
        // One past the last known index, which is where procedures() appends the kept code: with
        // 10 known procedures, 0 to 9, the kept one is choice 10.
        row.proc = MedTemplates::procedures().size();
    }
    const auto d = stored.find("d");
    // Only a JSON true counts as done; a number or a text does not.
    row.done = d != stored.end() && d->is_boolean() && d->get<bool>();
    return row;
}

QString DentalPlanRow::code() const {
    const auto& all = MedTemplates::procedures();
    // A known choice wins over the kept code, so picking another procedure in the row replaces the
    // unknown one.
    if (proc >= 0 && proc < all.size()) return all[proc].key;
    return kept.isEmpty() ? all.first().key : kept;
}

QStringList DentalPlanRow::procedures() const {
    QStringList out;
    // Same order as the table, since proc is an index into this list.
    for (const MedWord& w : MedTemplates::procedures()) out << MedTemplates::procedureText(w.key);
    if (!kept.isEmpty()) out << kept;
    return out;
}

// visit_charges::planLines() compares this text with the charge rows to tell what is already
// charged. Changing its form would make procedures charged earlier look new.
QString DentalDoneRow::text() const {
    const QString name = MedTemplates::procedureText(code);
    return tooth.isEmpty() ? name : name + QLatin1Char(' ') + tooth;
}

namespace visit_dental {

// Tooth numbers in the FDI scheme, in chart order from the patient's upper right to upper left;
// primary picks the milk teeth.
const QList<int>& upperRow(bool primary) {
    static const QList<int> permanent{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28};
    static const QList<int> milk{55, 54, 53, 52, 51, 61, 62, 63, 64, 65};
    return primary ? milk : permanent;
}

// Runs in the same direction as upperRow(), so equal positions face each other: 18 above 48, 21
// above 31.
const QList<int>& lowerRow(bool primary) {
    static const QList<int> permanent{48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38};
    static const QList<int> milk{85, 84, 83, 82, 81, 71, 72, 73, 74, 75};
    return primary ? milk : permanent;
}

// Replaces anything that is not an object, so the caller can write at once. The reference points
// into values and must not be used after values is reassigned.
OJson& teethNode(OJson& values) {
    if (!values.is_object()) values = OJson::object();
    OJson& teeth = values["teeth"];
    if (!teeth.is_object()) teeth = OJson::object();
    return teeth;
}

QString toothState(const OJson& values, int tooth) {
    const auto teeth = values.is_object() ? values.find("teeth") : values.end();
    if (!values.is_object() || teeth == values.end() || !teeth->is_object()) return QStringLiteral("sound");
    const auto it = teeth->find(std::to_string(tooth));
    // No entry means sound, the counterpart of setToothState(), which erases the entry for that
    // state.
    if (it == teeth->end() || it->is_null()) return QStringLiteral("sound");
    return Js::textOf(*it);
}

void setToothState(OJson& values, int tooth, const QString& state) {
    OJson& teeth = teethNode(values);
    if (state == QLatin1String("sound"))
        teeth.erase(std::to_string(tooth));
    else
        teeth[std::to_string(tooth)] = state.toStdString();
}

QList<DentalPlanRow> planRows(const OJson& values) {
    QList<DentalPlanRow> rows;
    if (!values.is_object()) return rows;
    const auto plan = values.find("plan");
    if (plan == values.end() || !plan->is_array()) return rows;
    // One row per entry, in stored order; an entry that is no object still takes its place as a
    // default row.
    for (const OJson& entry : *plan) rows << DentalPlanRow::of(entry);
    return rows;
}

void collectPlan(const QList<DentalPlanRow>& rows, OJson& values) {
    if (!values.is_object()) values = OJson::object();
    // A visit that never had a plan gets none from only passing the dental template.
    if (rows.isEmpty() && !values.contains("plan")) return;
    // Built anew and swapped in whole: rows removed in the editor vanish, and clearing the last
    // one leaves an empty array.
    OJson plan = OJson::array();
    for (const DentalPlanRow& r : rows) {
        OJson entry = OJson::object();
        entry["t"] = NumText::normalize(r.tooth).toStdString();
        entry["p"] = r.code().toStdString();
        // An unreadable cost is written as 0, after which the typed text is lost; misread() can
        // tell of it only from the rows.
        entry["c"] = dentalCost(AmountText::cents(r.cost).value_or(0));
        entry["d"] = r.done;
        plan.push_back(std::move(entry));
    }
    values["plan"] = std::move(plan);
}

// Reads costs as collectPlan() does, so the sum agrees with the stored plan; blank or unreadable
// ones add 0.
double planTotal(const QList<DentalPlanRow>& rows, bool doneOnly) {
    double total = 0;
    for (const DentalPlanRow& r : rows)
        if (!doneOnly || r.done) total += AmountText::cents(r.cost).value_or(0);
    return total;
}

std::optional<QString> misread(const QList<DentalPlanRow>& rows) {
    for (const DentalPlanRow& r : rows) {
        // Blank is allowed and counts as 0; the first text that is no amount is refused, naming
        // the tooth if there is one.
        if (AmountText::blank(r.cost) || AmountText::read(r.cost)) continue;
        QString field = L::t(QStringLiteral("med.txCost"));
        if (const QString tooth = NumText::normalize(r.tooth); !tooth.isEmpty())
            field += QStringLiteral(" (") + L::t(QStringLiteral("med.txTooth")) + u' ' + tooth + u')';
        return AmountText::refusal(field);
    }
    return std::nullopt;
}

QList<DentalDoneRow> doneRows(const OJson& values) {
    QList<DentalDoneRow> out;
    if (!values.is_object()) return out;
    const auto plan = values.find("plan");
    if (plan == values.end() || !plan->is_array()) return out;
    for (const OJson& entry : *plan) {
        if (!entry.is_object()) continue;
        const auto d = entry.find("d");
        if (d == entry.end() || !d->is_boolean() || !d->get<bool>()) continue;
        DentalDoneRow row;
        row.tooth = dentalText(entry, "t");
        row.code = dentalText(entry, "p");
        const auto c = entry.find("c");
        // collectPlan() writes costs as numbers; with anything else the row keeps its default
        // cost.
        if (c != entry.end() && c->is_number()) row.cost = c->get<double>();
        out << row;
    }
    return out;
}

}  // namespace visit_dental
