/*
 * Holds the picker lists and turns a stored registration back into positions in them. The form
 * keeps only a position, so the texts are built by walking the same key and code lists in the same
 * order. Both lookups fall back to position 0, which makes the first entry of each list its
 * default.
 */
#include "ui/pages/register/registration_choices.h"

#include "core/l10n/l10n.h"
#include "session/onboard_state.h"

namespace registration_choices {

const QStringList& specialtyKeys() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const QStringList keys{
        QStringLiteral("med.spGeneral"), QStringLiteral("med.spDental"), QStringLiteral("med.spPeds"),
        QStringLiteral("med.spObgyn"),   QStringLiteral("med.spEye"),    QStringLiteral("med.spInternal"),
        QStringLiteral("med.spDerm"),    QStringLiteral("med.spEnt"),    QStringLiteral("med.spOrtho"),
        QStringLiteral("med.spCardio"),  QStringLiteral("med.spOther")};
    return keys;
}

const QStringList& countryCodes() {
    static const QStringList codes{QStringLiteral("SY"), QStringLiteral("SA"), QStringLiteral("AE"),
                                   QStringLiteral("KW"), QStringLiteral("QA"), QStringLiteral("BH"),
                                   QStringLiteral("OM"), QStringLiteral("LB"), QStringLiteral("JO"),
                                   QStringLiteral("IQ"), QStringLiteral("TR"), QStringLiteral("EG")};
    return codes;
}

QStringList specialtyTexts() {
    QStringList out;
    for (const QString& key : specialtyKeys()) out << L::t(key);
    return out;
}

QString countryName(const QString& code) {
    const QString key = QStringLiteral("cty.") + code;
    const QString name = L::t(key);
    // A key without text comes back as the key itself.
    if (name.isEmpty() || name == key) return code;
    return name + QStringLiteral(" (") + code + u')';
}

QStringList countryTexts() {
    QStringList out;
    for (const QString& code : countryCodes()) out << countryName(code);
    return out;
}

int specialtyOf(const OnboardState& record) {
    const int byKey = specialtyKeys().indexOf(record.specialtyKey);
    if (byKey >= 0) return byKey;
    // Records written before the key was kept hold only the text, in the language of their day.
    for (const QString& lang : {L::lang(), QStringLiteral("ar"), QStringLiteral("en"), QStringLiteral("fr")})
        for (int i = 0; i < specialtyKeys().size(); ++i)
            if (L::tIn(lang, specialtyKeys()[i]) == record.specialty) return i;
    return 0;
}

int countryOf(const OnboardState& record) {
    // An unlisted code such as "FR" gives -1, which is raised to 0; the cast gives std::max two
    // arguments of one type.
    return std::max(0, static_cast<int>(countryCodes().indexOf(record.country)));
}

}  // namespace registration_choices
