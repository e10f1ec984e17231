/*
 * Turns a static table of regions into a list with an index by code, built once at first use, and
 * answers lookups from it. Codes are looked up through the index. Free text is reduced to a key by
 * normalize, as are the stored names, and the first region of the country with an equal key wins.
 * References and pointers handed out lead into the shared index, which does not change after it is
 * built.
 */
#include "core/rules/med_regions.h"

#include <QHash>
#include <initializer_list>

namespace {

// Code, Arabic name, English name, then other spellings and the names of the main towns.
const std::initializer_list<const char16_t*> kTable[] = {
    {u"SY-DI", u"دمشق", u"Damascus", u"الشام", u"Dimashq", u"Sham"},
    {u"SY-RD",          u"ريف دمشق", u"Rif Dimashq", u"Damascus Countryside",
     u"Rural Damascus", u"دوما",     u"Douma",       u"جرمانا",
     u"Jaramana",       u"داريا",    u"Darayya",     u"التل",
     u"الزبداني",       u"Zabadani", u"قطنا",        u"Qatana",
     u"يبرود",          u"Yabroud",  u"النبك",       u"Nabek",
     u"صحنايا",         u"Sahnaya",  u"حرستا",       u"Harasta",
     u"المعضمية",       u"قدسيا",    u"Qudsaya",     u"الكسوة",
     u"Kiswah",         u"عربين",    u"ببيلا",       u"صيدنايا",
     u"Saydnaya",       u"معلولا",   u"القطيفة"},
    {u"SY-HL", u"حلب", u"Aleppo", u"Halab", u"منبج", u"Manbij", u"اعزاز", u"Azaz", u"الباب", u"Al-Bab",
     u"عفرين", u"Afrin", u"السفيرة", u"جرابلس", u"Jarabulus", u"عين العرب", u"كوباني", u"Kobani"},
    {u"SY-HM", u"حماة", u"Hama", u"Hamah", u"سلمية", u"Salamiyah", u"مصياف", u"Masyaf", u"محردة", u"Mhardeh",
     u"السقيلبية", u"Suqaylabiyah", u"صوران", u"طيبة الإمام", u"كفرنبودة"},
    {u"SY-HI", u"حمص", u"Homs", u"Hims", u"تدمر", u"Palmyra", u"Tadmur", u"القصير", u"Qusayr", u"الرستن",
     u"Rastan", u"تلكلخ", u"Talkalakh", u"تلبيسة", u"المخرم", u"القريتين"},
    {u"SY-ID", u"إدلب", u"Idlib", u"Idleb", u"معرة النعمان", u"Maarat al-Numan", u"أريحا", u"Ariha",
     u"جسر الشغور", u"Jisr al-Shughur", u"سراقب", u"Saraqib", u"حارم", u"Harem", u"خان شيخون", u"سرمدا",
     u"الدانا", u"كفرنبل"},
    {u"SY-LA", u"اللاذقية", u"Latakia", u"Lattakia", u"Al-Ladhiqiyah", u"جبلة", u"Jableh", u"القرداحة",
     u"Qardaha", u"الحفة", u"Haffa", u"كسب", u"Kessab"},
    {u"SY-TA", u"طرطوس", u"Tartus", u"Tartous", u"بانياس", u"Baniyas", u"صافيتا", u"Safita", u"الدريكيش",
     u"Dreikish", u"الشيخ بدر", u"القدموس", u"Qadmus", u"مشتى الحلو", u"أرواد"},
    {u"SY-QU", u"القنيطرة", u"Quneitra", u"Al-Qunaytirah", u"خان أرنبة", u"Khan Arnabah", u"فيق"},
    {u"SY-DR", u"درعا", u"Daraa", u"Dara'a", u"إزرع", u"Izra", u"الصنمين", u"Sanamayn", u"نوى", u"Nawa",
     u"بصرى الشام", u"Bosra", u"طفس", u"جاسم", u"انخل", u"المزيريب"},
    {u"SY-SU", u"السويداء", u"As-Suwayda", u"Sweida", u"Suwayda", u"شهبا", u"Shahba", u"صلخد", u"Salkhad",
     u"القريا"},
    {u"SY-DY", u"دير الزور", u"Deir ez-Zor", u"Deir Ezzor", u"Dayr az-Zawr", u"الميادين", u"Mayadin",
     u"البوكمال", u"Abu Kamal", u"Albukamal"},
    {u"SY-RA", u"الرقة", u"Raqqa", u"Ar-Raqqah", u"الطبقة", u"Tabqa", u"الثورة", u"تل أبيض", u"Tell Abyad"},
    {u"SY-HA", u"الحسكة", u"Al-Hasakah", u"Hasakah", u"Hasaka", u"القامشلي", u"Qamishli", u"رأس العين",
     u"Ras al-Ayn", u"المالكية", u"Derik", u"عامودا", u"Amuda", u"الدرباسية", u"الشدادي"},
    {u"SA-01",         u"الرياض",    u"Riyadh",  u"Ar Riyad", u"الخرج",        u"Al Kharj",
     u"الدوادمي",      u"Dawadmi",   u"المجمعة", u"Majmaah",  u"وادي الدواسر", u"Wadi ad-Dawasir",
     u"الزلفي",        u"Zulfi",     u"شقراء",   u"Shaqra",   u"القويعية",     u"Quwayiyah",
     u"عفيف",          u"Afif",      u"الأفلاج", u"Aflaj",    u"الدرعية",      u"Diriyah",
     u"حوطة بني تميم", u"المزاحمية", u"الدلم",   u"السليل"},
    {u"SA-02", u"مكة المكرمة", u"Makkah", u"Mecca",   u"Makkah al-Mukarramah",
     u"مكة",   u"جدة",         u"Jeddah", u"Jiddah",  u"الطائف",
     u"Taif",  u"رابغ",        u"Rabigh", u"القنفذة", u"Qunfudhah",
     u"الليث", u"Al Lith",     u"الجموم", u"خليص",    u"الخرمة",
     u"رنية",  u"تربة"},
    {u"SA-03", u"المدينة المنورة", u"Madinah", u"Medina", u"Al Madinah", u"المدينة", u"ينبع", u"Yanbu",
     u"العلا", u"AlUla", u"Al-Ula", u"بدر", u"Badr", u"خيبر", u"Khaybar", u"مهد الذهب", u"الحناكية"},
    {u"SA-04",
     u"المنطقة الشرقية",
     u"Eastern Province",
     u"Ash Sharqiyah",
     u"Eastern Region",
     u"الشرقية",
     u"الدمام",
     u"Dammam",
     u"الخبر",
     u"Khobar",
     u"Al Khobar",
     u"الظهران",
     u"Dhahran",
     u"الأحساء",
     u"الاحساء",
     u"Al Ahsa",
     u"Al-Hasa",
     u"الهفوف",
     u"Hofuf",
     u"المبرز",
     u"Mubarraz",
     u"الجبيل",
     u"Jubail",
     u"القطيف",
     u"Qatif",
     u"حفر الباطن",
     u"Hafar Al-Batin",
     u"رأس تنورة",
     u"Ras Tanura",
     u"الخفجي",
     u"Khafji",
     u"بقيق",
     u"Abqaiq",
     u"النعيرية",
     u"سيهات",
     u"صفوى"},
    {u"SA-05", u"القصيم", u"Al-Qassim", u"Qassim", u"Al Qasim", u"بريدة", u"Buraydah", u"Buraidah", u"عنيزة",
     u"Unaizah", u"الرس", u"Ar Rass", u"البكيرية", u"المذنب", u"البدائع"},
    {u"SA-06", u"حائل", u"Ha'il", u"Hail", u"Hayil", u"بقعاء", u"الشنان", u"الغزالة"},
    {u"SA-07", u"تبوك", u"Tabuk", u"ضباء", u"Duba", u"الوجه", u"Al Wajh", u"تيماء", u"Tayma", u"أملج",
     u"Umluj", u"حقل", u"Haql", u"نيوم", u"NEOM"},
    {u"SA-08", u"الحدود الشمالية", u"Northern Borders", u"Al Hudud ash Shamaliyah", u"عرعر", u"Arar",
     u"رفحاء", u"Rafha", u"طريف", u"Turaif", u"العويقيلة"},
    {u"SA-09", u"جازان", u"Jazan", u"Jizan", u"جيزان", u"صبيا", u"Sabya", u"أبو عريش", u"Abu Arish", u"صامطة",
     u"Samtah", u"بيش", u"الدرب", u"فرسان", u"Farasan", u"العارضة"},
    {u"SA-10", u"نجران", u"Najran", u"شرورة", u"Sharurah", u"حبونا", u"بدر الجنوب"},
    {u"SA-11", u"الباحة", u"Al-Bahah", u"Baha", u"Al Baha", u"بلجرشي", u"Baljurashi", u"المندق", u"المخواة",
     u"قلوة"},
    {u"SA-12", u"الجوف", u"Al-Jawf", u"Al Jouf", u"Jouf", u"سكاكا", u"Sakaka", u"القريات", u"Qurayyat",
     u"دومة الجندل", u"Dumat al-Jandal", u"طبرجل"},
    {u"SA-14", u"عسير", u"Asir", u"Aseer", u"أبها", u"Abha", u"خميس مشيط", u"Khamis Mushait", u"بيشة",
     u"Bisha", u"النماص", u"Namas", u"محايل عسير", u"Muhayil", u"سراة عبيدة", u"أحد رفيدة", u"ظهران الجنوب",
     u"رجال ألمع", u"تثليث"},
    {u"AE-AZ", u"أبوظبي", u"Abu Dhabi", u"أبو ظبي", u"Abu Zaby", u"العين", u"Al Ain", u"الظفرة", u"Al Dhafra",
     u"مدينة زايد", u"Madinat Zayed", u"الرويس", u"Ruwais", u"مصفح", u"Musaffah", u"الشهامة", u"بني ياس"},
    {u"AE-DU", u"دبي", u"Dubai", u"حتا", u"Hatta", u"جبل علي", u"Jebel Ali", u"ديرة", u"Deira", u"بر دبي",
     u"Bur Dubai"},
    {u"AE-SH", u"الشارقة", u"Sharjah", u"Ash Shariqah", u"خورفكان", u"Khor Fakkan", u"كلباء", u"Kalba",
     u"دبا الحصن", u"Dibba Al-Hisn", u"الذيد", u"Dhaid", u"مليحة"},
    {u"AE-AJ", u"عجمان", u"Ajman", u"مصفوت", u"Masfout", u"المنامة"},
    {u"AE-UQ", u"أم القيوين", u"Umm Al Quwain", u"Umm al-Qaiwain", u"UAQ", u"فلج المعلا"},
    {u"AE-RK", u"رأس الخيمة", u"Ras Al Khaimah", u"RAK", u"Ras al-Khaimah", u"الرمس", u"Rams", u"خت", u"شعم",
     u"الجزيرة الحمراء"},
    {u"AE-FU", u"الفجيرة", u"Fujairah", u"Al Fujayrah", u"دبا الفجيرة", u"Dibba Al-Fujairah", u"مسافي",
     u"Masafi", u"البدية", u"قدفع"},
};

// These characters are removed wherever they stand in a name, not only at its ends, so "Ha'il" and
// "Hail" share the key "hail", and "Al-Ula" and "AlUla" share another. Both the straight and the
// curly apostrophe count, as does the backtick.
bool isNameFiller(char16_t c) {
    return (c >= 0x0009 && c <= 0x000D) || c == u' ' || c == 0x00A0 || c == u'\'' || c == u'-' || c == u'.' ||
           c == u'_' || c == 0x0060 || c == 0x2019;
}

// The list owns the regions and the hash stores positions in it. Positions stay right while the
// list grows, whereas pointers taken during the build could be left dangling.
struct Index {
    QList<MedRegion> all;
    QHash<QString, qsizetype> byCode;  // lower-cased code -> position in `all`
};

const Index& index() {
    // The language runs this initializer once, even when several threads arrive together;
    // afterwards the index is only read.
    static const Index idx = [] {
        Index i;
        // A row must have at least a code, an Arabic name and an English name, in this order,
        // because the fixed positions below rely on it. Whatever follows becomes an alias, and a
        // row may have none.
        for (const auto& row : kTable) {
            QStringList texts;
            for (const char16_t* t : row) texts << QString::fromUtf16(t);
            MedRegion r;
            r.code = texts.at(0);
            // Taken from the code, so the two cannot disagree: "SY-DI" gives "SY".
            r.country = r.code.left(2);
            r.arName = texts.at(1);
            r.enName = texts.at(2);
            r.aliases = texts.mid(3);
            // The size before the append is the position this region is about to take, so the
            // insert must come first. Codes must be unique: a repeated one would replace the
            // earlier position here, while both regions stayed in the list.
            i.byCode.insert(r.code.toLower(), i.all.size());
            i.all << r;
        }
        return i;
    }();
    return idx;
}

// Compares the whole country code without regard to case. An empty country matches no region,
// since each stored one has two letters.
bool sameCountry(const MedRegion& r, const QString& country) {
    return r.country.compare(country, Qt::CaseInsensitive) == 0;
}

}  // namespace

const QList<MedRegion>& MedRegions::all() {
    return index().all;
}

// Returns copies, so the caller may change the result freely; an unknown country gives an empty
// list.
QList<MedRegion> MedRegions::of(const QString& country) {
    QList<MedRegion> out;
    for (const MedRegion& r : all())
        if (sameCountry(r, country)) out << r;
    return out;
}

const MedRegion* MedRegions::find(const QString& code) {
    if (code.isEmpty()) return nullptr;
    const Index& idx = index();
    // The index holds lower-cased codes, so the key must be lower-cased the same way; a lookup for
    // "SY-DI" as written would find nothing.
    const auto it = idx.byCode.constFind(code.toLower());
    return it == idx.byCode.constEnd() ? nullptr : &idx.all.at(*it);
}

// A known code is not enough, the country has to agree too: "SA-01" with the country "SY" is
// false. The null test comes first because find returns null for an empty or unknown code.
bool MedRegions::isValid(const QString& country, const QString& code) {
    const MedRegion* r = find(code);
    return r && sameCountry(*r, country);
}

// Keys must be equal as a whole, so "Dam" does not find Damascus. The country limits the search,
// and a town known only under another country gives nothing.
std::optional<QString> MedRegions::match(const QString& country, const QString& typed) {
    const QString key = normalize(typed);
    // Text made up of fillers and marks, such as "--", has an empty key and names no region.
    if (key.isEmpty()) return std::nullopt;
    // Table order decides between equal keys: an alias in an earlier row wins over the proper name
    // of a later one. Keep this in mind when adding a town name that another region of the same
    // country already has.
    for (const MedRegion& r : all()) {
        if (!sameCountry(r, country)) continue;
        if (normalize(r.arName) == key || normalize(r.enName) == key) return r.code;
        for (const QString& alias : r.aliases)
            if (normalize(alias) == key) return r.code;
    }
    return std::nullopt;
}

// The result is meant for comparison, not for display. Both sides of a comparison must pass
// through here, because a key may lose letters that belong to the name. Fillers have to go before
// the articles, as the length limits and the beginnings below are tested on the joined text.
QString MedRegions::normalize(const QString& text) {
    // Lower case is needed for the Latin articles, which are compared in lower case below.
    const QString t = text.trimmed().toLower();
    QString out;
    // Each character is either dropped or replaced by one other, so the key never outgrows this
    // reservation.
    out.reserve(t.size());
    for (const QChar ch : t) {
        char16_t c = ch.unicode();
        if ((c >= 0x064B && c <= 0x0652) || c == 0x0640) continue;  // vowel marks, tatweel
        // The alef forms with hamza, madda or wasla become a plain alef, so "الأحساء" and
        // "الاحساء" get one key. After that teh marbuta becomes heh and alef maqsura becomes yeh,
        // letters that are often typed for each other at the end of a word.
        if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671)
            c = 0x0627;
        else if (c == 0x0629)
            c = 0x0647;
        else if (c == 0x0649)
            c = 0x064A;
        if (isNameFiller(c)) continue;
        out += QChar(c);
    }
    // Articles, each rule on the result of the one before.
    if (out.size() > 3 && out.startsWith(u"\u0627\u0644")) out.remove(0, 2);
    // "Al Ain" is "alain" by now and becomes "ain". The two letters need not be a real article:
    // "Aleppo" turns into "eppo", which does no harm since the typed name is cut the same way.
    if (out.size() > 4 && out.startsWith(u"al")) out.remove(0, 2);
    // "Ar Rass" gives "rass", while a word that begins with "ara" keeps its letters. The length
    // limit leaves the four letters of "Arar" whole as well.
    if (out.size() > 4 && out.startsWith(u"ar") && !out.startsWith(u"ara")) out.remove(0, 2);
    // "As-Suwayda" gives "suwayda", the same key as "Suwayda". "Aseer" is kept by the "ase"
    // exception and "Asir" by its length.
    if (out.size() > 4 && out.startsWith(u"as") && !out.startsWith(u"ase")) out.remove(0, 2);
    return out;
}
