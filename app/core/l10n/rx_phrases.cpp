/*
 * Translates a whole prescription phrase by looking it up in a fixed table of three-language rows.
 * Each writing in the table is folded into a hash key that points back to its row, so a phrase can
 * arrive in one language and leave in another without the caller saying which one it came in. The
 * hash is built from the table on the first lookup and only read afterwards. Text that matches no
 * row passes through untouched, and so does text that already reads as the requested language's
 * form. The two underscore functions read the table directly and never touch the hash.
 */
#include "core/l10n/rx_phrases.h"

#include <QHash>
#include <iterator>

#include "core/text/name_fold.h"

namespace {

// One phrase in its three languages, as UTF-8 literals. The rows below are filled by position, in
// the order Arabic, English, French; since the three fields have the same type, a row with two of
// them swapped still compiles and would print the wrong language. A row holds a complete phrase
// with its numbers written the way that language writes them, as in "0.25-1 mg SC" beside "0,25-1
// mg en SC". None of the fields may be left out, because the index and the lookup convert all
// three without testing for null.
struct RxPhrase {
    const char* ar;
    const char* en;
    const char* fr;
};

// The words of the drug catalogue's forms, doses, frequencies and durations, and of the sample
// clinic's prescriptions, in the three languages. Amounts and units ("5 ml", "10 mg/kg") read alike in
// all three and are not here.
constexpr RxPhrase kRxPhrases[] = {
    // forms
    {"حاقن ذاتي", "Auto-injector", "Stylo auto-injecteur"},
    {"كبسولة", "Capsule", "Gélule"},
    {"كبسولات", "Capsules", "Gélules"},
    {"قرص قابل للمضغ", "Chewable tablet", "Comprimé à croquer"},
    {"كريم", "Cream", "Crème"},
    {"خرطوشة سنية", "Dental cartridge", "Cartouche dentaire"},
    {"سائل سني", "Dental liquid", "Liquide dentaire"},
    {"معجون سني", "Dental paste", "Pâte dentaire"},
    {"قطرات", "Drops", "Gouttes"},
    {"قطرة أذن", "Ear drops", "Gouttes auriculaires"},
    {"قرص فوار", "Effervescent tablet", "Comprimé effervescent"},
    {"قطرة عين", "Eye drops", "Collyre"},
    {"جل عيني", "Eye gel", "Gel ophtalmique"},
    {"مرهم عيني", "Eye ointment", "Pommade ophtalmique"},
    {"جل", "Gel", "Gel"},
    {"حبيبات", "Granules", "Granulés"},
    {"تسريب وريدي", "Infusion", "Perfusion"},
    {"بخاخ استنشاق", "Inhaler", "Inhalateur"},
    {"حقنة", "Injection", "Injection"},
    {"غسول", "Lotion", "Lotion"},
    {"قرص استحلاب", "Lozenge", "Pastille"},
    {"غسول فم", "Mouthwash", "Bain de bouche"},
    {"قطرة أنف", "Nasal drops", "Gouttes nasales"},
    {"بخاخ أنف", "Nasal spray", "Spray nasal"},
    {"محلول إرذاذ", "Nebuliser solution", "Solution pour nébulisation"},
    {"معلق إرذاذ", "Nebuliser suspension", "Suspension pour nébulisation"},
    {"مرهم", "Ointment", "Pommade"},
    {"جل فموي", "Oral gel", "Gel buccal"},
    {"معجون فموي", "Oral paste", "Pâte buccale"},
    {"محلول للفم", "Oromucosal solution", "Solution buccale"},
    {"محلول شرجي", "Rectal solution", "Solution rectale"},
    {"كيس", "Sachet", "Sachet"},
    {"شامبو", "Shampoo", "Shampooing"},
    {"محلول", "Solution", "Solution"},
    {"بخاخ", "Spray", "Pulvérisateur"},
    {"قرص تحت اللسان", "Sublingual tablet", "Comprimé sublingual"},
    {"تحميلة", "Suppository", "Suppositoire"},
    {"معلق", "Suspension", "Suspension"},
    {"شراب", "Syrup", "Sirop"},
    {"قرص", "Tablet", "Comprimé"},
    {"أقراص", "Tablets", "Comprimés"},
    {"معجون أسنان", "Toothpaste", "Dentifrice"},
    {"محلول موضعي", "Topical solution", "Solution cutanée"},
    {"كبسولة مهبلية", "Vaginal capsule", "Capsule vaginale"},
    {"كريم مهبلي", "Vaginal cream", "Crème vaginale"},
    {"دوش مهبلي", "Vaginal douche", "Douche vaginale"},
    {"جل مهبلي", "Vaginal gel", "Gel vaginal"},
    {"تحميلة مهبلية", "Vaginal suppository", "Ovule"},
    {"قرص مهبلي", "Vaginal tablet", "Comprimé vaginal"},
    {"ورنيش", "Varnish", "Vernis"},
    // doses
    {"0.25-1 mg تحت الجلد", "0.25-1 mg SC", "0,25-1 mg en SC"},
    {"0.5 ml في العضل", "0.5 ml IM", "0,5 ml en IM"},
    {"0.5 ml مع محلول ملحي", "0.5 ml in saline", "0,5 ml dans du sérum physiologique"},
    {"0.6-1.8 mg تحت الجلد", "0.6-1.8 mg SC", "0,6-1,8 mg en SC"},
    {"أمبولة واحدة", "1 ampoule", "1 ampoule"},
    {"أمبولة واحدة في العضل", "1 ampoule IM", "1 ampoule en IM"},
    {"أمبولة واحدة في الوريد", "1 ampoule IV", "1 ampoule en IV"},
    {"مطبق واحد", "1 applicator", "1 applicateur"},
    {"كبسولة واحدة", "1 capsule", "1 gélule"},
    {"خرطوشة واحدة", "1 cartridge", "1 cartouche"},
    {"قطرة واحدة", "1 drop", "1 goutte"},
    {"قطرة واحدة في كل منخر", "1 drop each nostril", "1 goutte dans chaque narine"},
    {"استنشاق واحد", "1 inhalation", "1 inhalation"},
    {"حقنة واحدة في العضل", "1 injection IM", "1 injection en IM"},
    {"قرص استحلاب واحد", "1 lozenge", "1 pastille"},
    {"1 mg في العضل", "1 mg IM", "1 mg en IM"},
    {"1 ml في العضل", "1 ml IM", "1 ml en IM"},
    {"بخة واحدة", "1 puff", "1 bouffée"},
    {"كيس واحد", "1 sachet", "1 sachet"},
    {"كيس واحد في لتر ماء", "1 sachet in 1 litre water", "1 sachet dans 1 litre d'eau"},
    {"بخة واحدة في كل منخر", "1 spray each nostril", "1 pulvérisation dans chaque narine"},
    {"تحميلة واحدة", "1 suppository", "1 suppositoire"},
    {"محقنة واحدة في العضل", "1 syringe IM", "1 seringue en IM"},
    {"محقنة واحدة تحت الجلد", "1 syringe SC", "1 seringue en SC"},
    {"قرص واحد", "1 tablet", "1 comprimé"},
    {"أنبوب واحد", "1 tube", "1 tube"},
    {"قارورة واحدة", "1 vial", "1 flacon"},
    {"قارورة واحدة في العضل", "1 vial IM", "1 flacon en IM"},
    {"قارورة واحدة في الوريد", "1 vial IV", "1 flacon en IV"},
    {"أمبولة إلى أمبولتين", "1-2 ampoules", "1 à 2 ampoules"},
    {"خرطوشة إلى خرطوشتين", "1-2 cartridges", "1 à 2 cartouches"},
    {"بخة إلى بختين", "1-2 puffs", "1 à 2 bouffées"},
    {"بخة إلى بختين رذاذ", "1-2 sprays", "1 à 2 pulvérisations"},
    {"قرص إلى قرصين", "1-2 tablets", "1 à 2 comprimés"},
    {"مضمضة بـ 10 ml", "10 ml rinse", "Bain de bouche de 10 ml"},
    {"مضمضة بـ 10 ml لمدة دقيقة", "10 ml rinse for 1 minute", "Bain de bouche de 10 ml pendant 1 minute"},
    {"مضمضة بـ 15 ml", "15 ml rinse", "Bain de bouche de 15 ml"},
    {"مضمضة بـ 15 ml لمدة 30 ثانية", "15 ml rinse for 30 seconds",
     "Bain de bouche de 15 ml pendant 30 secondes"},
    {"كبسولتان", "2 capsules", "2 gélules"},
    {"كبسولتان في اليوم الأول ثم كبسولة واحدة", "2 capsules day 1 then 1", "2 gélules le 1er jour puis 1"},
    {"كبسولتان ثم كبسولة بعد كل تبرز رخو", "2 capsules then 1 after each loose stool",
     "2 gélules puis 1 après chaque selle liquide"},
    {"قطرتان في كل منخر", "2 drops each nostril", "2 gouttes dans chaque narine"},
    {"2 ml في العضل", "2 ml IM", "2 ml en IM"},
    {"بختان", "2 puffs", "2 bouffées"},
    {"بختان في كل منخر", "2 sprays each nostril", "2 pulvérisations dans chaque narine"},
    {"قرصان", "2 tablets", "2 comprimés"},
    {"4 قطرات", "4 drops", "4 gouttes"},
    {"4 أقراص", "4 tablets", "4 comprimés"},
    {"5 قطرات", "5 drops", "5 gouttes"},
    {"يُدهن", "apply", "Appliquer"},
    {"يُدهن قبل ساعة", "apply 1 hour before", "Appliquer 1 heure avant"},
    {"يُدهن 2.5 ml", "apply 2.5 ml", "Appliquer 2,5 ml"},
    {"يُوضع في القناة", "apply in canal", "Appliquer dans le canal"},
    {"يُوضع في السنخ", "apply in socket", "Appliquer dans l'alvéole"},
    {"يُدهن بطبقة رقيقة", "apply thinly", "Appliquer en couche fine"},
    {"يُدهن على اللثة", "apply to gums", "Appliquer sur les gencives"},
    {"يُدهن على الشعر", "apply to hair", "Appliquer sur les cheveux"},
    {"يُدهن على الأسنان", "apply to teeth", "Appliquer sur les dents"},
    {"يُدهن على القرحة", "apply to ulcer", "Appliquer sur l'ulcération"},
    {"يُدهن على كامل الجسم", "apply whole body", "Appliquer sur tout le corps"},
    {"حسب INR", "as INR", "Selon l'INR"},
    {"حسب الإرشاد", "as directed", "Selon les indications"},
    {"حسب الإرشاد في الوريد", "as directed IV", "Selon les indications en IV"},
    {"حسب الإرشاد تحت الجلد", "as directed SC", "Selon les indications en SC"},
    {"عند اللزوم", "as needed", "Si besoin"},
    {"بجرعات متناقصة حسب العبوة", "as tapering pack", "Selon le schéma dégressif"},
    {"يُفرّش به", "brush", "Brosser"},
    {"حسب الوزن", "per weight", "Selon le poids"},
    // how often
    {"3 مرات يوميًا", "3 times daily", "3 fois par jour"},
    {"3 مرات يوميًا قبل الطعام", "3 times daily before meals", "3 fois par jour avant les repas"},
    {"3 مرات يوميًا مع الطعام", "3 times daily with meals", "3 fois par jour pendant les repas"},
    {"4 مرات يوميًا", "4 times daily", "4 fois par jour"},
    {"5 مرات يوميًا", "5 times daily", "5 fois par jour"},
    {"بعد كل تبرز رخو", "after each loose stool", "Après chaque selle liquide"},
    {"بعد الرضعات", "after feeds", "Après les tétées"},
    {"بعد الطعام", "after meals", "Après les repas"},
    {"بعد الطعام وعند النوم", "after meals and at bedtime", "Après les repas et au coucher"},
    {"عند النوم", "at bedtime", "Au coucher"},
    {"عند بدء الألم", "at onset of pain", "Dès le début de la douleur"},
    {"عند البدء، ويمكن التكرار بعد ساعتين", "at onset, may repeat after 2 hours",
     "Dès le début, à renouveler après 2 heures si besoin"},
    {"قبل كل وجبة رئيسية", "before each main meal", "Avant chaque repas principal"},
    {"قبل الطعام", "before meals", "Avant les repas"},
    {"كل 12 ساعة", "every 12 hours", "Toutes les 12 heures"},
    {"كل ساعتين", "every 2 hours", "Toutes les 2 heures"},
    {"كل 24 ساعة مرتين", "every 24 hours x2", "Toutes les 24 heures, 2 fois"},
    {"كل 3 أشهر", "every 3 months", "Tous les 3 mois"},
    {"كل 4 ساعات", "every 4 hours", "Toutes les 4 heures"},
    {"كل 6 ساعات", "every 6 hours", "Toutes les 6 heures"},
    {"كل 6 ساعات عند اللزوم", "every 6 hours as needed", "Toutes les 6 heures si besoin"},
    {"كل 8 ساعات", "every 8 hours", "Toutes les 8 heures"},
    {"مرة واحدة", "once", "Une fois"},
    {"مرة واحدة عند النوم", "once at bedtime", "Une fois au coucher"},
    {"مرة يوميًا", "once daily", "Une fois par jour"},
    {"مرة يوميًا بعد وجبة", "once daily after a meal", "Une fois par jour après un repas"},
    {"مرة يوميًا ليلًا", "once daily at night", "Une fois par jour le soir"},
    {"مرة يوميًا قبل الفطور", "once daily before breakfast", "Une fois par jour avant le petit-déjeuner"},
    {"مرة يوميًا من اليوم الثاني", "once daily from day 2", "Une fois par jour à partir du 2e jour"},
    {"مرة يوميًا من اليوم الثالث", "once daily from day 3", "Une fois par jour à partir du 3e jour"},
    {"مرة يوميًا صباحًا", "once daily in the morning", "Une fois par jour le matin"},
    {"مرة يوميًا مع الفطور", "once daily with breakfast", "Une fois par jour au petit-déjeuner"},
    {"مرة يوميًا مع العشاء", "once daily with dinner", "Une fois par jour au dîner"},
    {"مرة يوميًا مع الطعام", "once daily with food", "Une fois par jour pendant un repas"},
    {"مرة أسبوعيًا", "once weekly", "Une fois par semaine"},
    {"مرة أسبوعيًا قبل الفطور", "once weekly before breakfast",
     "Une fois par semaine avant le petit-déjeuner"},
    {"مرة واحدة، ويمكن التكرار", "once, may repeat", "Une fois, à renouveler si besoin"},
    {"مرة واحدة، وتُكرر بعد 5 دقائق", "once, repeat after 5 minutes",
     "Une fois, à renouveler après 5 minutes"},
    {"مرة واحدة، وتُكرر بعد 7 أيام", "once, repeat after 7 days", "Une fois, à renouveler après 7 jours"},
    {"في الوريد ببطء", "slow IV", "En IV lente"},
    {"مرتين يوميًا", "twice daily", "Deux fois par jour"},
    {"مرتين يوميًا مع الطعام", "twice daily with meals", "Deux fois par jour pendant les repas"},
    {"مرتين أسبوعيًا", "twice weekly", "Deux fois par semaine"},
    {"حتى 4 مرات يوميًا", "up to 4 times daily", "Jusqu'à 4 fois par jour"},
    {"مع كل تغيير للحفاض", "with each nappy change", "À chaque change"},
    {"مرتين يوميًا بعد الطعام", "Twice daily after meals", "Deux fois par jour après les repas"},
    {"صباحًا", "Mornings", "Le matin"},
    {"مساءً", "Evenings", "Le soir"},
    // how long
    {"شهر واحد", "1 month", "1 mois"},
    {"أسبوع واحد", "1 week", "1 semaine"},
    {"سنة واحدة", "1 year", "1 an"},
    {"10 أيام", "10 days", "10 jours"},
    {"12 يومًا", "12 days", "12 jours"},
    {"12 أسبوعًا", "12 weeks", "12 semaines"},
    {"14 يومًا", "14 days", "14 jours"},
    {"يومان", "2 days", "2 jours"},
    {"جرعتان", "2 doses", "2 doses"},
    {"شهران", "2 months", "2 mois"},
    {"أسبوعان", "2 weeks", "2 semaines"},
    {"21 يومًا ثم 7 أيام توقف", "21 days then 7 days off", "21 jours puis 7 jours d'arrêt"},
    {"3 أيام", "3 days", "3 jours"},
    {"3 أشهر", "3 months", "3 mois"},
    {"3 أسابيع", "3 weeks", "3 semaines"},
    {"30 يومًا", "30 days", "30 jours"},
    {"4 أشهر", "4 months", "4 mois"},
    {"4 أسابيع", "4 weeks", "4 semaines"},
    {"5 أيام", "5 days", "5 jours"},
    {"6 أيام", "6 days", "6 jours"},
    {"6 أشهر", "6 months", "6 mois"},
    {"6 أسابيع", "6 weeks", "6 semaines"},
    {"7 أيام", "7 days", "7 jours"},
    {"8 أسابيع", "8 weeks", "8 semaines"},
    {"قبل الفحص", "before examination", "Avant l'examen"},
    {"قبل الإجراء", "before procedure", "Avant l'intervention"},
    {"بين الزيارات", "between visits", "Entre les consultations"},
    {"مستمر", "continuous", "En continu"},
    {"طوال الحمل", "during pregnancy", "Pendant la grossesse"},
    {"عند الطوارئ", "emergency", "En urgence"},
    {"كل 6 أشهر", "every 6 months", "Tous les 6 mois"},
    {"طويل الأمد", "long term", "Au long cours"},
    {"جرعة واحدة", "single dose", "Dose unique"},
    {"حتى الأسبوع 12 من الحمل", "until 12 weeks of pregnancy", "Jusqu'à 12 semaines de grossesse"},
    {"حتى الأسبوع 36", "until 36 weeks", "Jusqu'à 36 semaines"},
    {"حتى الولادة", "until delivery", "Jusqu'à l'accouchement"},
};

// Every writing of every phrase, folded, to the phrase.
const QHash<QString, const RxPhrase*>& rxPhraseIndex() {
    // Built once, by the first caller, and constant from then on. The language makes the
    // initialisation of a local static wait for one thread to finish it, and later calls only
    // read, which is what lets lookups run on any thread without a lock. Adding to the hash after
    // this point would break that.
    static const QHash<QString, const RxPhrase*> index = [] {
        // The values are plain pointers into the table and own nothing. They stay valid because
        // the table is a constant with static storage, so it lives as long as the program does.
        QHash<QString, const RxPhrase*> out;
        // The row must be taken by reference: its address is stored, and the address of a loop
        // copy would be dead after the iteration. A row gives up to three keys. "Tablet" and
        // "Comprimé" become separate keys for one row, while the row of "Gel" has the same English
        // and French writing, so the second insert replaces the first with the same pointer. If
        // two different rows came to share a folded writing, the later row in the table would win
        // for it, so a new row should be checked against the existing ones.
        for (const RxPhrase& p : kRxPhrases)
            for (const char* text : {p.ar, p.en, p.fr})
                out.insert(name_fold::fold(QString::fromUtf8(text)), &p);
        return out;
    }();
    return index;
}

}  // namespace

namespace rx_phrases {

// Matches the text as a whole and never searches inside it. For French, "1 tablet" finds its row
// and comes back as "1 comprimé", but "1 tablet twice daily" has no row of its own and comes back
// unchanged, although both halves are known phrases. Dose, frequency and duration therefore have
// to be passed one at a time. A translated result has the capitals and punctuation of the table,
// not those of the input: "Deux fois par jour" asked for in English gives "twice daily".
QString in(const QString& lang, const QString& text) {
    // The key has to be made with the same fold as the index keys, or nothing would match.
    // Trimming affects the key only; the original text, with its blanks, is kept for the returns
    // below.
    const QString folded = name_fold::fold(text.trimmed());
    // A missing key yields a null pointer, the default value of the hash's value type, so one
    // lookup answers both whether the phrase is known and which row it is. Empty or blank text
    // takes the same route and needs no test of its own.
    const RxPhrase* p = rxPhraseIndex().value(folded);
    // Amounts such as "5 ml" and freely typed instructions leave here, blanks included. This
    // return also guards the row accesses below, which would otherwise go through a null pointer.
    if (!p) return text;
    // English is the fallback as well as the choice for "en": a code other than exactly "ar" or
    // "fr" selects it, including "FR" or "fr_FR", since the comparison is exact. Callers should
    // pass the short lower-case code.
    const char* shown = lang == QLatin1String("ar") ? p->ar : lang == QLatin1String("fr") ? p->fr : p->en;
    // Already in the language: kept as it was written.
    const QString out = QString::fromUtf8(shown);
    // The comparison is between folded forms, so a difference that folding removes does not count
    // as another language. Asked for French, " Injection " finds the row whose English and French
    // forms are both "Injection"; the folded forms agree and the input returns with its blanks.
    // Asked for Arabic, the same input differs from the Arabic form, and the table's text is
    // returned without those blanks.
    return name_fold::fold(out) == folded ? text : out;
}

// Counts rows, not writings: the hash can hold up to three keys for each of them. The size comes
// from the array itself, so it follows the table when rows are added.
int _count() {
    return int(std::size(kRxPhrases));
}

// The position must be from 0 to _count() - 1, because the array is indexed directly. Positions
// are the order of the rows in the table, so they shift when a row is inserted and should not be
// stored.
QStringList _all(int at) {
    const RxPhrase& p = kRxPhrases[at];
    // The order is the same as in the row, so index 0 is Arabic, 1 English and 2 French.
    return {QString::fromUtf8(p.ar), QString::fromUtf8(p.en), QString::fromUtf8(p.fr)};
}

}  // namespace rx_phrases
