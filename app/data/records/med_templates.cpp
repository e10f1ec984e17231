#include "data/records/med_templates.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/l10n/l10n.h"

namespace {

bool arabicUi() {
    return L::lang() == QLatin1String("ar");
}

MedField field(const char* id, const char* label, const char* labelEn, MedFieldKind kind,
               std::optional<QString> unit = std::nullopt,
               std::optional<QStringList> choices = std::nullopt) {
    return MedField{QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(labelEn), kind,
                    std::move(unit),       std::move(choices)};
}

QList<MedTemplate> makeTemplates() {
    using K = MedFieldKind;
    const auto unit = [](const char* u) { return std::optional<QString>(QString::fromUtf8(u)); };
    const auto choices = [](QStringList c) { return std::optional<QStringList>(std::move(c)); };
    return {
        {QStringLiteral("general"),
         QStringLiteral("عام / باطنية"),
         QStringLiteral("General / internal"),
         false,
         {field("glucose", "سكر الدم", "Blood glucose", K::number, unit("mg/dL")),
          field("glucoseWhen", "توقيت السكر", "Glucose timing", K::choice, std::nullopt,
                choices({"fasting", "random", "postprandial"})),
          field("hba1c", "السكر التراكمي", "HbA1c", K::number, unit("%")),
          field("chronicNote", "متابعة الأمراض المزمنة", "Chronic disease follow-up", K::longText)}},
        {QStringLiteral("dental"),
         QStringLiteral("طب الأسنان"),
         QStringLiteral("Dentistry"),
         true,
         {field("oralHygiene", "صحة الفم", "Oral hygiene", K::choice, std::nullopt,
                choices({"good", "fair", "poor"})),
          field("gums", "اللثة", "Gums", K::choice, std::nullopt,
                choices({"healthy", "gingivitis", "periodontitis"})),
          field("anesthesia", "التخدير", "Anesthesia", K::text)}},
        {QStringLiteral("peds"),
         QStringLiteral("أطفال"),
         QStringLiteral("Pediatrics"),
         false,
         {field("headCirc", "محيط الرأس", "Head circumference", K::number, unit("cm")),
          field("feeding", "التغذية", "Feeding", K::choice, std::nullopt,
                choices({"breast", "formula", "mixed", "solids"})),
          field("vaccine", "اللقاح المعطى اليوم", "Vaccine given today", K::text),
          field("vaccineNext", "موعد اللقاح القادم", "Next vaccine date", K::date),
          field("development", "النمو والتطور", "Development", K::longText)}},
        {QStringLiteral("obgyn"),
         QStringLiteral("نسائية وتوليد"),
         QStringLiteral("Obstetrics & gynecology"),
         false,
         {field("lmp", "تاريخ آخر دورة", "Last menstrual period", K::date),
          field("gravida", "عدد الحمول (G)", "Gravida", K::number),
          field("para", "عدد الولادات (P)", "Para", K::number),
          field("abortions", "الإسقاطات (A)", "Abortions", K::number),
          field("fhr", "نبض الجنين", "Fetal heart rate", K::number, unit("bpm")),
          field("fundal", "ارتفاع قاع الرحم", "Fundal height", K::number, unit("cm")),
          field("presentation", "المجيء", "Presentation", K::choice, std::nullopt,
                choices({"cephalic", "breech", "transverse"})),
          field("ultrasound", "الإيكو", "Ultrasound", K::longText)}},
        {QStringLiteral("eye"),
         QStringLiteral("عينية"),
         QStringLiteral("Ophthalmology"),
         false,
         {field("vaR", "حدة البصر يمين", "Visual acuity right", K::text),
          field("vaL", "حدة البصر يسار", "Visual acuity left", K::text),
          field("iopR", "ضغط العين يمين", "IOP right", K::number, unit("mmHg")),
          field("iopL", "ضغط العين يسار", "IOP left", K::number, unit("mmHg")),
          field("refR", "القياس يمين (Sph/Cyl×Axis)", "Refraction right (Sph/Cyl×Axis)", K::text),
          field("refL", "القياس يسار (Sph/Cyl×Axis)", "Refraction left (Sph/Cyl×Axis)", K::text),
          field("fundus", "قاع العين", "Fundus", K::longText)}},
    };
}

MedWord word(const char* key, const char* ar, const char* en) {
    return MedWord{QString::fromUtf8(key), QString::fromUtf8(ar), QString::fromUtf8(en)};
}

QString wordOf(const QList<MedWord>& table, const QString& key) {
    for (const MedWord& w : table) {
        if (w.key == key) return arabicUi() ? w.ar : w.en;
    }
    return key;
}

// Trimmed, case-folded, inner white space runs folded to one space.
QString normalized(const QString& text) {
    return text.toCaseFolded().simplified();
}

// The specialty keys of the clinic's own list and the template each one takes.
const QList<std::pair<const char*, const char*>>& specialtyKeys() {
    static const QList<std::pair<const char*, const char*>> keys{
        {"med.spGeneral", "general"}, {"med.spDental", "dental"}, {"med.spPeds", "peds"},
        {"med.spObgyn", "obgyn"},     {"med.spEye", "eye"},       {"med.spInternal", "general"},
        {"med.spDerm", "general"},    {"med.spEnt", "general"},   {"med.spOrtho", "general"},
        {"med.spCardio", "general"},  {"med.spOther", "general"}};
    return keys;
}

// Known specialty texts → template id. Built at first use, once the tables are loaded.
const QHash<QString, QString>& knownSpecialties() {
    static const QHash<QString, QString> known = [] {
        QHash<QString, QString> out;
        for (const MedTemplate& t : MedTemplates::all()) {
            for (const QString& text : {t.id, t.name, t.nameEn}) out.insert(normalized(text), t.id);
        }
        for (const auto& [key, id] : specialtyKeys()) {
            const std::optional<QStringList> texts = L::mainEntry(QString::fromLatin1(key));
            if (!texts) continue;
            for (const QString& text : *texts) out.insert(normalized(text), QString::fromLatin1(id));
        }
        return out;
    }();
    return known;
}

// An Arabic word without the article and the one-letter particles that join it ("والأسنان",
// "للأطفال"), so that a stem can be matched at the start of the word itself.
QString arabicStem(QString word) {
    static const QString article = QStringLiteral("ال");
    if (word.size() > 3 && (word.startsWith(u'و') || word.startsWith(u'ف'))) word.remove(0, 1);
    if (word.size() > 3 && word.startsWith(article)) return word.mid(2);
    if (word.size() > 3 && word.startsWith(QStringLiteral("لل"))) return word.mid(2);
    if (word.size() > 4 && (word.startsWith(u'ب') || word.startsWith(u'ك') || word.startsWith(u'ل')) &&
        word.mid(1).startsWith(article))
        return word.mid(3);
    return word;
}

bool opensAWord(const QStringList& words, const QStringList& stems) {
    for (const QString& w : words) {
        for (const QString& stem : stems) {
            if (w.startsWith(stem) || arabicStem(w).startsWith(stem)) return true;
        }
    }
    return false;
}

}  // namespace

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
    return arabicUi() ? label : labelEn;
}

QString MedTemplate::shownName() const {
    return arabicUi() ? name : nameEn;
}

const QList<MedTemplate>& MedTemplates::all() {
    static const QList<MedTemplate> templates = makeTemplates();
    return templates;
}

const MedTemplate* MedTemplates::byId(const QString& id) {
    for (const MedTemplate& t : all()) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

QString MedTemplates::forSpecialty(const QString& specialty) {
    const QString text = normalized(specialty);
    if (text.isEmpty()) return QStringLiteral("general");
    const auto known = knownSpecialties().constFind(text);
    if (known != knownSpecialties().constEnd()) return *known;

    static const QRegularExpression gaps(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList words = text.split(gaps, Qt::SkipEmptyParts);
    // In this order: a specialty naming both children and teeth is a dentist's.
    static const QList<std::pair<QStringList, QString>> rules{
        {{QStringLiteral("أسنان"), QStringLiteral("dent")}, QStringLiteral("dental")},
        {{QStringLiteral("أطفال"), QStringLiteral("pedi")}, QStringLiteral("peds")},
        {{QStringLiteral("نسائية"), QStringLiteral("gyn"), QStringLiteral("obst")}, QStringLiteral("obgyn")},
        {{QStringLiteral("عين"), QStringLiteral("ophth")}, QStringLiteral("eye")}};
    for (const auto& [stems, id] : rules) {
        if (opensAWord(words, stems)) return id;
    }
    return QStringLiteral("general");
}

const QList<MedWord>& MedTemplates::choiceWords() {
    static const QList<MedWord> words{
        word("fasting", "صائم", "Fasting"),
        word("random", "عشوائي", "Random"),
        word("postprandial", "بعد الطعام", "After meal"),
        word("good", "جيدة", "Good"),
        word("fair", "متوسطة", "Fair"),
        word("poor", "سيئة", "Poor"),
        word("healthy", "سليمة", "Healthy"),
        word("gingivitis", "التهاب لثة", "Gingivitis"),
        word("periodontitis", "التهاب دواعم", "Periodontitis"),
        word("breast", "طبيعية", "Breast"),
        word("formula", "صناعية", "Formula"),
        word("mixed", "مختلطة", "Mixed"),
        word("solids", "أطعمة صلبة", "Solids"),
        word("cephalic", "رأسي", "Cephalic"),
        word("breech", "مقعدي", "Breech"),
        word("transverse", "مستعرض", "Transverse"),
    };
    return words;
}

const QList<MedToothState>& MedTemplates::toothStates() {
    static const QList<MedToothState> states{
        {word("sound", "سليم", "Sound"), QStringLiteral("#ffffff")},
        {word("caries", "نخر", "Caries"), QStringLiteral("#f6c453")},
        {word("filled", "محشو", "Filled"), QStringLiteral("#7fb3e6")},
        {word("missing", "مفقود", "Missing"), QStringLiteral("#c9ced6")},
        {word("crown", "تاج", "Crown"), QStringLiteral("#d9a6e8")},
        {word("rct", "معالجة لبية", "Root canal"), QStringLiteral("#f08f6c")},
        {word("implant", "زرعة", "Implant"), QStringLiteral("#6cc3b5")},
        {word("bridge", "جسر", "Bridge"), QStringLiteral("#b8a4f0")},
        {word("fractured", "مكسور", "Fractured"), QStringLiteral("#e36b77")},
        {word("extract", "للقلع", "To extract"), QStringLiteral("#a83a46")},
    };
    return states;
}

const QList<MedWord>& MedTemplates::procedures() {
    static const QList<MedWord> words{
        word("exam", "فحص", "Examination"),      word("scaling", "تقليح وتنظيف", "Scaling"),
        word("filling", "حشوة", "Filling"),      word("rct", "معالجة لبية", "Root canal"),
        word("extraction", "قلع", "Extraction"), word("crown", "تاج", "Crown"),
        word("implant", "زرعة", "Implant"),      word("bridge", "جسر", "Bridge"),
        word("whitening", "تبييض", "Whitening"), word("denture", "طقم", "Denture"),
        word("ortho", "تقويم", "Orthodontics"),  word("xray", "صورة شعاعية", "X-ray"),
    };
    return words;
}

QString MedTemplates::choiceText(const QString& key) {
    return wordOf(choiceWords(), key);
}

QString MedTemplates::toothStateText(const QString& key) {
    for (const MedToothState& s : toothStates()) {
        if (s.word.key == key) return arabicUi() ? s.word.ar : s.word.en;
    }
    return key;
}

QString MedTemplates::procedureText(const QString& key) {
    return wordOf(procedures(), key);
}

QString MedTemplates::toothStateColor(const QString& key) {
    for (const MedToothState& s : toothStates()) {
        if (s.word.key == key) return s.color;
    }
    return QStringLiteral("#ffffff");
}

double MedTemplates::bmi(double weightKg, double heightCm) {
    if (!(weightKg > 0) || !(heightCm > 0)) return 0;
    const double metres = heightCm / 100;
    const double tenths = weightKg / (metres * metres) * 10;
    double whole = std::floor(tenths);
    const double fraction = tenths - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
    return whole / 10;
}

QDate MedTemplates::edd(const QDate& lmp) {
    return lmp.addDays(280);
}

std::pair<int, int> MedTemplates::gestationalAge(const QDate& lmp, const QDate& visit) {
    // Calendar days, not elapsed time: a clock change between the two dates must not cost a day.
    const qint64 days = std::max<qint64>(0, lmp.daysTo(visit));
    return {static_cast<int>(days / 7), static_cast<int>(days % 7)};
}
