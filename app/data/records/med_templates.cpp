/*
 * Holds the fixed tables behind the visit forms and turns their stored keys into words and
 * colours. The tables are function-local statics, built at first use and only read afterwards, so
 * references and pointers into them stay good while the program runs. The display functions ask
 * for the current language on each call, so a language switch needs no rebuild. forSpecialty
 * normalises a free text, looks it up whole in a hash made from the templates and the localisation
 * entries, and tries word stems only after that. The body-mass and date functions at the end use
 * none of the tables.
 */
#include "data/records/med_templates.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/l10n/l10n.h"

namespace {

// Decides the language of the words shown from these tables. Only "ar" selects Arabic, so a third
// interface language gets the English words.
bool templateWordsInArabic() {
    return L::lang() == QLatin1String("ar");
}

// The literals hold Arabic text as UTF-8, hence fromUtf8. A choice field passes nullopt for the
// unit just to reach the last parameter.
MedField templateField(const char* id, const char* label, const char* labelEn, MedFieldKind kind,
                       std::optional<QString> unit = std::nullopt,
                       std::optional<QStringList> choices = std::nullopt) {
    return MedField{QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(labelEn), kind,
                    std::move(unit),       std::move(choices)};
}

// Template and field ids are saved with visits, so renaming one cuts off the values stored under
// the old id. The "general" entry must stay, because forSpecialty falls back to it. A new choice
// key also needs an entry in choiceWords, or choiceText shows the bare key.
QList<MedTemplate> builtInTemplates() {
    using K = MedFieldKind;
    const auto unit = [](const char* u) { return std::optional<QString>(QString::fromUtf8(u)); };
    const auto choices = [](QStringList c) { return std::optional<QStringList>(std::move(c)); };
    return {
        {QStringLiteral("general"),
         QStringLiteral("عام / باطنية"),
         QStringLiteral("General / internal"),
         false,
         {templateField("glucose", "سكر الدم", "Blood glucose", K::number, unit("mg/dL")),
          templateField("glucoseWhen", "توقيت السكر", "Glucose timing", K::choice, std::nullopt,
                        choices({"fasting", "random", "postprandial"})),
          templateField("hba1c", "السكر التراكمي", "HbA1c", K::number, unit("%")),
          templateField("chronicNote", "متابعة الأمراض المزمنة", "Chronic disease follow-up", K::longText)}},
        {QStringLiteral("dental"),
         QStringLiteral("طب الأسنان"),
         QStringLiteral("Dentistry"),
         true,
         {templateField("oralHygiene", "صحة الفم", "Oral hygiene", K::choice, std::nullopt,
                        choices({"good", "fair", "poor"})),
          templateField("gums", "اللثة", "Gums", K::choice, std::nullopt,
                        choices({"healthy", "gingivitis", "periodontitis"})),
          templateField("anesthesia", "التخدير", "Anesthesia", K::text)}},
        {QStringLiteral("peds"),
         QStringLiteral("أطفال"),
         QStringLiteral("Pediatrics"),
         false,
         {templateField("headCirc", "محيط الرأس", "Head circumference", K::number, unit("cm")),
          templateField("feeding", "التغذية", "Feeding", K::choice, std::nullopt,
                        choices({"breast", "formula", "mixed", "solids"})),
          templateField("vaccine", "اللقاح المعطى اليوم", "Vaccine given today", K::text),
          templateField("vaccineNext", "موعد اللقاح القادم", "Next vaccine date", K::date),
          templateField("development", "النمو والتطور", "Development", K::longText)}},
        {QStringLiteral("obgyn"),
         QStringLiteral("نسائية وتوليد"),
         QStringLiteral("Obstetrics & gynecology"),
         false,
         {templateField("lmp", "تاريخ آخر دورة", "Last menstrual period", K::date),
          templateField("gravida", "عدد الحمول (G)", "Gravida", K::number),
          templateField("para", "عدد الولادات (P)", "Para", K::number),
          templateField("abortions", "الإسقاطات (A)", "Abortions", K::number),
          templateField("fhr", "نبض الجنين", "Fetal heart rate", K::number, unit("bpm")),
          templateField("fundal", "ارتفاع قاع الرحم", "Fundal height", K::number, unit("cm")),
          templateField("presentation", "المجيء", "Presentation", K::choice, std::nullopt,
                        choices({"cephalic", "breech", "transverse"})),
          templateField("ultrasound", "الإيكو", "Ultrasound", K::longText)}},
        {QStringLiteral("eye"),
         QStringLiteral("عينية"),
         QStringLiteral("Ophthalmology"),
         false,
         {templateField("vaR", "حدة البصر يمين", "Visual acuity right", K::text),
          templateField("vaL", "حدة البصر يسار", "Visual acuity left", K::text),
          templateField("iopR", "ضغط العين يمين", "IOP right", K::number, unit("mmHg")),
          templateField("iopL", "ضغط العين يسار", "IOP left", K::number, unit("mmHg")),
          templateField("refR", "القياس يمين (Sph/Cyl×Axis)", "Refraction right (Sph/Cyl×Axis)", K::text),
          templateField("refL", "القياس يسار (Sph/Cyl×Axis)", "Refraction left (Sph/Cyl×Axis)", K::text),
          templateField("fundus", "قاع العين", "Fundus", K::longText)}},
    };
}

MedWord templateWord(const char* key, const char* ar, const char* en) {
    return MedWord{QString::fromUtf8(key), QString::fromUtf8(ar), QString::fromUtf8(en)};
}

// A linear search, stopping at the first match. An unknown key comes back unchanged, so a saved
// value that has left the table is still shown rather than blank.
QString templateWordOf(const QList<MedWord>& table, const QString& key) {
    for (const MedWord& w : table) {
        if (w.key == key) return templateWordsInArabic() ? w.ar : w.en;
    }
    return key;
}

// Trimmed, case-folded, inner white space runs folded to one space.
QString specialtyKey(const QString& text) {
    // Both sides of the lookup pass through here, the hash keys and the text being searched, so "
    // General /  INTERNAL" and "General / internal" both become "general / internal".
    return text.toCaseFolded().simplified();
}

// The specialty keys of the clinic's own list and the template each one takes.
const QList<std::pair<const char*, const char*>>& specialtyTemplates() {
    // Several specialties have no template of their own and are listed with "general". Being
    // listed makes them match whole, so they never reach the stem rules.
    static const QList<std::pair<const char*, const char*>> keys{
        {"med.spGeneral", "general"}, {"med.spDental", "dental"}, {"med.spPeds", "peds"},
        {"med.spObgyn", "obgyn"},     {"med.spEye", "eye"},       {"med.spInternal", "general"},
        {"med.spDerm", "general"},    {"med.spEnt", "general"},   {"med.spOrtho", "general"},
        {"med.spCardio", "general"},  {"med.spOther", "general"}};
    return keys;
}

// Known specialty texts → template id. Built at first use, once the tables are loaded.
const QHash<QString, QString>& knownSpecialties() {
    // The lambda runs once, and what mainEntry gives on that first call is kept for good. A
    // localised text that is not available then can later be matched by the stem rules alone.
    static const QHash<QString, QString> known = [] {
        QHash<QString, QString> out;
        for (const MedTemplate& t : MedTemplates::all()) {
            for (const QString& text : {t.id, t.name, t.nameEn}) out.insert(specialtyKey(text), t.id);
        }
        // Runs after the templates because insert replaces the value of an existing key: where a
        // localised text equals a template's name, this list decides.
        for (const auto& [key, id] : specialtyTemplates()) {
            const std::optional<QStringList> texts = L::mainEntry(QString::fromLatin1(key));
            if (!texts) continue;
            for (const QString& text : *texts) out.insert(specialtyKey(text), QString::fromLatin1(id));
        }
        return out;
    }();
    return known;
}

// An Arabic word without the article and the one-letter particles that join it ("والأسنان",
// "للأطفال"), so that a stem can be matched at the start of the word itself.
QString arabicStem(QString word) {
    static const QString article = QStringLiteral("ال");
    // The conjunction must go first because it stands before the article: "والأسنان" loses one
    // letter here and the article on the next line, leaving "أسنان". The size tests make sure that
    // stripping leaves at least two letters.
    if (word.size() > 3 && (word.startsWith(u'و') || word.startsWith(u'ف'))) word.remove(0, 1);
    if (word.size() > 3 && word.startsWith(article)) return word.mid(2);
    // After the particle "ل" the article is written without its alef, so the pair "لل" needs its
    // own test: "للأطفال" gives "أطفال".
    if (word.size() > 3 && word.startsWith(QStringLiteral("لل"))) return word.mid(2);
    // Here the article is still whole behind the particle, so three letters go: "بالعين" gives
    // "عين". Without the article the first letter stays, since it may belong to the word itself.
    if (word.size() > 4 && (word.startsWith(u'ب') || word.startsWith(u'ك') || word.startsWith(u'ل')) &&
        word.mid(1).startsWith(article))
        return word.mid(3);
    return word;
}

bool opensAWord(const QStringList& words, const QStringList& stems) {
    for (const QString& w : words) {
        for (const QString& stem : stems) {
            // The untouched word is tried first, which is enough for Latin words, as arabicStem
            // returns them unchanged. The stem has to open the word: "dent" matches "dentistry"
            // but not "student".
            if (w.startsWith(stem) || arabicStem(w).startsWith(stem)) return true;
        }
    }
    return false;
}

}  // namespace

// With no default label, a compiler can warn when a new kind lacks its case. The empty result is
// left for a value outside the enumeration.
QString medFieldKindText(MedFieldKind kind) {
    switch (kind) {
        case MedFieldKind::text:
            return QStringLiteral("MedFieldKind.text");
        case MedFieldKind::number:
            return QStringLiteral("MedFieldKind.number");
        case MedFieldKind::date:
            return QStringLiteral("MedFieldKind.date");
        case MedFieldKind::choice:
            return QStringLiteral("MedFieldKind.choice");
        case MedFieldKind::longText:
            return QStringLiteral("MedFieldKind.longText");
    }
    return {};
}

QString MedField::shownLabel() const {
    return templateWordsInArabic() ? label : labelEn;
}

QString MedTemplate::shownName() const {
    return templateWordsInArabic() ? name : nameEn;
}

const QList<MedTemplate>& MedTemplates::all() {
    static const QList<MedTemplate> templates = builtInTemplates();
    return templates;
}

// Ids are compared exactly, including case. The caller must test for null and must not delete the
// result, which points into the list kept by all().
const MedTemplate* MedTemplates::byId(const QString& id) {
    for (const MedTemplate& t : all()) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

// Tries the surest match first: empty text, whole text, word stems, then "general". Each id
// returned here belongs to a built-in template, so byId finds it.
QString MedTemplates::forSpecialty(const QString& specialty) {
    const QString text = specialtyKey(specialty);
    if (text.isEmpty()) return QStringLiteral("general");
    // Both calls return the same static hash, so the iterator and the end it is compared with
    // belong to one container.
    const auto known = knownSpecialties().constFind(text);
    if (known != knownSpecialties().constEnd()) return *known;

    static const QRegularExpression gaps(QStringLiteral("[^\\p{L}\\p{N}]+"));
    // Anything that is neither a letter nor a digit separates words: "ob/gyn" becomes "ob" and
    // "gyn", and the second meets the "gyn" stem.
    const QStringList words = text.split(gaps, Qt::SkipEmptyParts);
    // In this order: a specialty naming both children and teeth is a dentist's.
    static const QList<std::pair<QStringList, QString>> rules{
        {{QStringLiteral("أسنان"), QStringLiteral("dent")}, QStringLiteral("dental")},
        {{QStringLiteral("أطفال"), QStringLiteral("pedi")}, QStringLiteral("peds")},
        {{QStringLiteral("نسائية"), QStringLiteral("gyn"), QStringLiteral("obst")}, QStringLiteral("obgyn")},
        {{QStringLiteral("عين"), QStringLiteral("ophth")}, QStringLiteral("eye")}};
    // The first rule that matches wins, so "pediatric dentistry", which meets both "pedi" and
    // "dent", gives "dental".
    for (const auto& [stems, id] : rules) {
        if (opensAWord(words, stems)) return id;
    }
    return QStringLiteral("general");
}

// One table serves the choice fields of all templates, so a key used by two fields shows the same
// words in both and must mean the same thing.
const QList<MedWord>& MedTemplates::choiceWords() {
    static const QList<MedWord> words{
        templateWord("fasting", "صائم", "Fasting"),
        templateWord("random", "عشوائي", "Random"),
        templateWord("postprandial", "بعد الطعام", "After meal"),
        templateWord("good", "جيدة", "Good"),
        templateWord("fair", "متوسطة", "Fair"),
        templateWord("poor", "سيئة", "Poor"),
        templateWord("healthy", "سليمة", "Healthy"),
        templateWord("gingivitis", "التهاب لثة", "Gingivitis"),
        templateWord("periodontitis", "التهاب دواعم", "Periodontitis"),
        templateWord("breast", "طبيعية", "Breast"),
        templateWord("formula", "صناعية", "Formula"),
        templateWord("mixed", "مختلطة", "Mixed"),
        templateWord("solids", "أطعمة صلبة", "Solids"),
        templateWord("cephalic", "رأسي", "Cephalic"),
        templateWord("breech", "مقعدي", "Breech"),
        templateWord("transverse", "مستعرض", "Transverse"),
    };
    return words;
}

// toothStateText and toothStateColor both search this list, so a state's words and its colour are
// added or removed together.
const QList<MedToothState>& MedTemplates::toothStates() {
    static const QList<MedToothState> states{
        {templateWord("sound", "سليم", "Sound"), QStringLiteral("#ffffff")},
        {templateWord("caries", "نخر", "Caries"), QStringLiteral("#f6c453")},
        {templateWord("filled", "محشو", "Filled"), QStringLiteral("#7fb3e6")},
        {templateWord("missing", "مفقود", "Missing"), QStringLiteral("#c9ced6")},
        {templateWord("crown", "تاج", "Crown"), QStringLiteral("#d9a6e8")},
        {templateWord("rct", "معالجة لبية", "Root canal"), QStringLiteral("#f08f6c")},
        {templateWord("implant", "زرعة", "Implant"), QStringLiteral("#6cc3b5")},
        {templateWord("bridge", "جسر", "Bridge"), QStringLiteral("#b8a4f0")},
        {templateWord("fractured", "مكسور", "Fractured"), QStringLiteral("#e36b77")},
        {templateWord("extract", "للقلع", "To extract"), QStringLiteral("#a83a46")},
    };
    return states;
}

// Some keys, such as "rct" and "crown", also stand among the tooth states, but others differ:
// "filling" here is "filled" there. A key must be looked up in its own table.
const QList<MedWord>& MedTemplates::procedures() {
    static const QList<MedWord> words{
        templateWord("exam", "فحص", "Examination"),      templateWord("scaling", "تقليح وتنظيف", "Scaling"),
        templateWord("filling", "حشوة", "Filling"),      templateWord("rct", "معالجة لبية", "Root canal"),
        templateWord("extraction", "قلع", "Extraction"), templateWord("crown", "تاج", "Crown"),
        templateWord("implant", "زرعة", "Implant"),      templateWord("bridge", "جسر", "Bridge"),
        templateWord("whitening", "تبييض", "Whitening"), templateWord("denture", "طقم", "Denture"),
        templateWord("ortho", "تقويم", "Orthodontics"),  templateWord("xray", "صورة شعاعية", "X-ray"),
    };
    return words;
}

QString MedTemplates::choiceText(const QString& key) {
    return templateWordOf(choiceWords(), key);
}

// Has its own loop because the words sit inside MedToothState, while templateWordOf takes a plain
// list of MedWord.
QString MedTemplates::toothStateText(const QString& key) {
    for (const MedToothState& s : toothStates()) {
        if (s.word.key == key) return templateWordsInArabic() ? s.word.ar : s.word.en;
    }
    return key;
}

QString MedTemplates::procedureText(const QString& key) {
    return templateWordOf(procedures(), key);
}

// The fallback is also the colour of "sound", so colour alone does not tell an unknown key from a
// sound tooth.
QString MedTemplates::toothStateColor(const QString& key) {
    for (const MedToothState& s : toothStates()) {
        if (s.word.key == key) return s.color;
    }
    return QStringLiteral("#ffffff");
}

// Works in tenths so that rounding acts on a whole number: 70 kg at 175 cm gives 228.57 tenths,
// rounded to 229 and returned as 22.9.
double MedTemplates::bmi(double weightKg, double heightCm) {
    // Written as a negated comparison so that NaN is rejected too, along with zero and negative
    // values; this also keeps the division below from dividing by zero.
    if (!(weightKg > 0) || !(heightCm > 0)) return 0;
    const double metres = heightCm / 100;
    const double tenths = weightKg / (metres * metres) * 10;
    double whole = std::floor(tenths);
    const double fraction = tenths - whole;
    // An exact half moves up only from an odd tenth. At 200 cm, 81 kg gives 202.5 and stays at
    // 20.2, while 83 kg gives 207.5 and becomes 20.8.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
    return whole / 10;
}

// The 280 days are 40 weeks: 1 January of a common year gives 8 October. An invalid date gives an
// invalid date.
QDate MedTemplates::edd(const QDate& lmp) {
    return lmp.addDays(280);
}

// A visit 100 days after the period gives 14 weeks and 2 days. Clamping before the division
// matters, since a visit dated earlier would otherwise yield negative weeks or days. An invalid
// date on either side counts as 0 days.
std::pair<int, int> MedTemplates::gestationalAge(const QDate& lmp, const QDate& visit) {
    // Calendar days, not elapsed time: a clock change between the two dates must not cost a day.
    const qint64 days = std::max<qint64>(0, lmp.daysTo(visit));
    return {static_cast<int>(days / 7), static_cast<int>(days % 7)};
}
