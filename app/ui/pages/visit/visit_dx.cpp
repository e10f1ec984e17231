/*
 * Edits a visit's diagnosis list in place and gives the texts shown for it. Additions mark the new
 * entry primary when the list was empty, and removals end in dxKeepPrimary, so a list that still
 * has entries is not left without a primary one. The has and toggle functions share the equality
 * test in same, while add applies its own duplicate test.
 */
#include "ui/pages/visit/visit_dx.h"

#include <algorithm>

#include "core/l10n/l10n.h"

namespace {

// A list that lost its primary diagnosis makes its first one primary.
void dxKeepPrimary(QList<MedDx>& list) {
    const bool primary = std::any_of(list.begin(), list.end(), [](const MedDx& d) { return d.IsPrimary; });
    if (!list.isEmpty() && !primary) list.first().IsPrimary = true;
}

}  // namespace

namespace visit_dx {

bool add(QList<MedDx>& list, const QString& code, const QString& text, bool sameText) {
    for (const MedDx& d : list) {
        // An equal code refuses the entry even when the texts differ.
        if (!code.isEmpty() && d.Code == code) return false;
        if (sameText && d.Code.isEmpty() && d.Text == text) return false;
    }
    list.append(MedDx{code, text, list.isEmpty()});
    return true;
}

void remove(QList<MedDx>& list, int index) {
    if (index < 0 || index >= list.size()) return;
    list.removeAt(index);
    dxKeepPrimary(list);
}

bool same(const MedDx& a, const MedDx& b) {
    if (!a.Code.isEmpty()) return a.Code == b.Code;
    return b.Code.isEmpty() && a.Text == b.Text;
}

bool has(const QList<MedDx>& list, const MedDx& dx) {
    return std::any_of(list.begin(), list.end(), [&dx](const MedDx& d) { return same(d, dx); });
}

void toggle(QList<MedDx>& list, const MedDx& dx) {
    // A count of 0 means the diagnosis was not there, so the call falls through to the append.
    if (list.removeIf([&dx](const MedDx& d) { return same(d, dx); }) > 0) {
        dxKeepPrimary(list);
        return;
    }
    list.append(MedDx{dx.Code, dx.Text, list.isEmpty()});
}

void makePrimary(QList<MedDx>& list, int index) {
    // The index must lie inside the list: with any other, no row matches and every flag is
    // cleared.
    for (int i = 0; i < list.size(); ++i) list[i].IsPrimary = i == index;
}

QString label(const MedDx& dx) {
    return dx.Code.isEmpty() ? dx.Text : dx.Code + QStringLiteral("  ") + dx.Text;
}

QString textOf(const IcdItem& item) {
    return L::lang() == QLatin1String("ar") && !item.ar.isEmpty() ? item.ar : item.en;
}

}  // namespace visit_dx
