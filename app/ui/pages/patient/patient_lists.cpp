/*
 * Builds three fixed lists, once each on first use, and converts between a stored value and its
 * position in the list. A value that is not found becomes position 0 and a position outside the
 * list is clamped, so neither direction can fail, but an unknown value does not survive the round
 * trip. Display names are looked up at each call and so follow the language in use.
 */
#include "ui/pages/patient/patient_lists.h"

#include <algorithm>

#include "core/l10n/l10n.h"

namespace patient_lists {

namespace {

int listPos(qsizetype found) {
    return found < 0 ? 0 : int(found);
}

}  // namespace

const QStringList& countries() {
    static const QStringList list{QStringLiteral("SY"), QStringLiteral("SA"), QStringLiteral("AE"),
                                  QStringLiteral("KW"), QStringLiteral("QA"), QStringLiteral("BH"),
                                  QStringLiteral("OM"), QStringLiteral("LB"), QStringLiteral("JO"),
                                  QStringLiteral("IQ"), QStringLiteral("TR"), QStringLiteral("EG")};
    return list;
}

const QList<int>& idTypes() {
    // Types and positions differ: type 1 is at position 0, and type 9 is at position 5.
    static const QList<int> list{1, 2, 3, 4, 5, 9};
    return list;
}

const QStringList& bloodTypes() {
    // The blank entry has to stay first, because the patient page shows a dash in place of
    // position 0.
    static const QStringList list{QString(),
                                  QStringLiteral("A+"),
                                  QStringLiteral("A-"),
                                  QStringLiteral("B+"),
                                  QStringLiteral("B-"),
                                  QStringLiteral("AB+"),
                                  QStringLiteral("AB-"),
                                  QStringLiteral("O+"),
                                  QStringLiteral("O-")};
    return list;
}

int countryIx(const QString& code) {
    return listPos(countries().indexOf(code));
}

int typeIx(int type) {
    return listPos(idTypes().indexOf(type));
}

int bloodIx(const QString& blood) {
    return listPos(bloodTypes().indexOf(blood));
}

QString countryAt(int ix) {
    // With twelve countries, -1 gives "SY" and 12 gives "EG".
    return countries().at(std::clamp(ix, 0, int(countries().size()) - 1));
}

int typeAt(int ix) {
    return idTypes().at(std::clamp(ix, 0, int(idTypes().size()) - 1));
}

QString bloodAt(int ix) {
    return bloodTypes().at(std::clamp(ix, 0, int(bloodTypes().size()) - 1));
}

QString countryName(const QString& code) {
    const QString key = QStringLiteral("cty.") + code;
    const QString name = L::t(key);
    // The table hands the key back when it has no text for it.
    if (name == key) return code;
    return name + QStringLiteral(" (") + code + QLatin1Char(')');
}

QStringList typeNames() {
    QStringList out;
    for (int type : idTypes()) out << L::t(QStringLiteral("idt.") + QString::number(type));
    return out;
}

}  // namespace patient_lists
