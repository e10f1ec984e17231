/*
 * Keeps two JSON catalogues in memory and answers type-ahead searches and allergy checks. A
 * catalogue request returns the kept list when there is one; otherwise a worker reads and parses
 * the file, and the coroutine logs a failure and keeps the result. Parsing tries the flat reader
 * first and falls back to the general JSON parser. Both searches await a catalogue, gather
 * pointers to the matching entries with a rank, sort them stably and copy out the first ones. The
 * allergy check loads nothing: it compares the given drug with a static table of folded class
 * words.
 */
#include "data/store/med_ref.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "core/async/on_worker.h"
#include "core/env/app_assets.h"
#include "core/log/crash.h"
#include "core/text/name_fold.h"
#include "data/local/app_session.h"
#include "data/records/ref_flat_reader.h"
#include "data/store/med_store.h"

namespace {

// The tag is compared exactly, case included, with the entries of a drug's g, so both must be
// spelt alike.
struct RefClassWords {
    QString tag;
    QStringList words;  // folded
};

// English, Arabic and French names of each class and of its best-known members.
const QList<RefClassWords>& refClassWords() {
    // Built at the first call and never changed afterwards, so pointers into it stay valid for the
    // run.
    static const QList<RefClassWords> table = [] {
        QList<RefClassWords> t{
            {"penicillin",
             {"penicillin", "بنسلين", "البنسلين", "amoxicillin", "أموكسيسيلين", "pénicilline",
              "amoxicilline"}},
            {"cephalosporin", {"cephalosporin", "سيفالوسبورين", "السيفالوسبورينات", "céphalosporine"}},
            {"sulfonamide", {"sulfa", "sulfonamide", "سلفا", "السلفا", "سلفوناميد", "sulfamide"}},
            {"macrolide",
             {"macrolide", "ماكروليد", "erythromycin", "azithromycin", "érythromycine", "azithromycine"}},
            {"quinolone", {"quinolone", "كينولون", "ciprofloxacin", "ciprofloxacine"}},
            {"tetracycline", {"tetracycline", "تتراسيكلين", "tétracycline"}},
            {"nsaid",
             {"nsaid", "مضادات الالتهاب", "ibuprofen", "بروفين", "إيبوبروفين", "diclofenac", "ديكلوفيناك",
              "ains", "anti-inflammatoire", "ibuprofène", "diclofénac"}},
            {"salicylate", {"aspirin", "أسبرين", "salicylate", "ساليسيلات", "aspirine"}},
            {"opioid",
             {"opioid", "codeine", "كودئين", "tramadol", "ترامادول", "أفيونات", "opioïde", "codéine"}},
            {"local-anesthetic-amide",
             {"lidocaine", "ليدوكائين", "articaine", "مخدر موضعي", "local anesthetic", "lidocaïne",
              "articaïne", "anesthésique local"}},
            {"iodine", {"iodine", "يود", "اليود", "povidone", "iode"}},
            {"latex", {"latex", "لاتكس"}},
            {"sulfonylurea", {"sulfonylurea", "سلفونيل يوريا", "sulfonylurée"}},
            {"ace-inhibitor",
             {"ace inhibitor", "captopril", "enalapril", "مثبطات الأنزيم", "iec", "inhibiteur de l'enzyme",
              "énalapril"}},
            {"statin", {"statin", "ستاتين", "statine"}},
            {"corticosteroid",
             {"corticosteroid", "cortisone", "كورتيزون", "ستيروئيد", "corticoïde", "corticostéroïde"}},
            {"anticonvulsant",
             {"anticonvulsant", "carbamazepine", "مضادات الاختلاج", "antiépileptique", "carbamazépine"}},
        };
        // The words must go through the same fold as the allergy text, or an accented entry such
        // as "pénicilline" could miss a text that was folded.
        for (RefClassWords& c : t)
            for (QString& w : c.words) w = name_fold::fold(w);
        return t;
    }();
    return table;
}

// Null for a tag the table does not hold; the allergy check skips such a tag.
const RefClassWords* refWordsOf(const QString& tag) {
    for (const RefClassWords& c : refClassWords())
        if (c.tag == tag) return &c;
    return nullptr;
}

// One list for each T. No value means not loaded yet, while an empty list counts as loaded. There
// is no lock, so it is touched outside the worker only.
template <class T>
std::optional<QList<T>>& refKept() {
    static std::optional<QList<T>> list;
    return list;
}

// Carries a failure back from the worker as a value; when failure is set, items is empty.
template <class T>
struct RefLoaded {
    QList<T> items;
    std::exception_ptr failure;
};

// Runs on the worker and uses only its arguments. Whatever opening or parsing throws is caught
// here, so the caller always gets a result to inspect.
template <class T>
RefLoaded<T> readAndParseRef(const QString& path, QList<T> (*parse)(const QByteArray&)) {
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + QFileInfo(path).fileName().toStdString() + ": " +
                                     file.errorString().toStdString());
        return RefLoaded<T>{parse(file.readAll()), nullptr};
    } catch (...) {
        return RefLoaded<T>{{}, std::current_exception()};
    }
}

// Every call before the first load has ended reads the file itself; the last to finish keeps its list.
template <class T>
QCoro::Task<QList<T>> loadRef(QString relative, QList<T> (*parse)(const QByteArray&), QString tag) {
    // Returned through a const reference: the task's promise moves from a plain lvalue, which would
    // empty the kept list.
    if (refKept<T>()) {
        const QList<T>& list = *refKept<T>();
        co_return list;
    }
    const QString path = AppAssets::file(relative);
    // The lambda copies path and parse, so the worker needs nothing from this coroutine's frame.
    QCoro::Task<RefLoaded<T>> reading = onWorker([path, parse] { return readAndParseRef<T>(path, parse); });
    RefLoaded<T> loaded = co_await reading;
    if (loaded.failure) Crash::log(loaded.failure, tag);
    // Stored after a failure too: the empty list fills the optional, and that is what stops later
    // calls from reading the file again.
    refKept<T>() = loaded.items;
    co_return loaded.items;
}

// All or nothing: one entry that is no object, or that read rejects by throwing, discards the
// entries already converted.
template <class T>
QList<T> parseRefArray(const QByteArray& text, T (*read)(const OJson&)) {
    const OJson value = OJson::parse(text.constData(), text.constData() + text.size());
    if (!value.is_array()) throw JsTypeError("the reference file is not a list");
    QList<T> out;
    out.reserve(static_cast<qsizetype>(value.size()));
    for (const OJson& entry : value) {
        if (!entry.is_object()) throw JsTypeError("an entry of the reference file is not an object");
        out.append(read(entry));
    }
    return out;
}

// Whether the allergy text names the synonym. A short Latin abbreviation ("ains") counts only as a
// word of its own: inside longer words ("certains", "graines") it is no name at all.
bool refNamesWord(const QString& allergy, const QString& synonym) {
    // "ains" and "iode" are short and ASCII, so they need word boundaries; "يود" is as short but
    // not ASCII, so it may be found inside a longer word.
    const bool abbreviation = synonym.size() <= 4 && std::all_of(synonym.begin(), synonym.end(),
                                                                 [](QChar c) { return c.unicode() < 0x80; });
    if (!abbreviation) return allergy.contains(synonym);
    // A hit inside a longer word does not end the search. In "certains ains" the match at 4
    // follows a letter and is passed over; the one at 9 follows a space and ends the text, so it
    // counts.
    for (qsizetype at = allergy.indexOf(synonym); at >= 0; at = allergy.indexOf(synonym, at + 1)) {
        const qsizetype end = at + synonym.size();
        // The position tests come first so that neither index leaves the text. Digits and
        // punctuation count as boundaries.
        if ((at == 0 || !allergy[at - 1].isLetter()) && (end == allergy.size() || !allergy[end].isLetter()))
            return true;
    }
    return false;
}

// The suggestion key that keeps one of each name, strength and form.
QString refDrugKey(const DrugItem& d) {
    // The separator keeps the fields apart, so that "ab" with "c" and "a" with "bc" give different
    // keys.
    return (d.name + u'|' + d.st + u'|' + d.f).toLower();
}

}  // namespace

QList<IcdItem> MedRef::_parseIcd(const QByteArray& text) {
    // No value from the quick reader is not yet an error: the general parser then decides, and
    // throws if the text is wrong.
    if (std::optional<QList<IcdItem>> quick = ref_flat_reader::read<IcdItem>(text)) return *std::move(quick);
    return parseRefArray<IcdItem>(text, &IcdItem::fromJson);
}

QList<DrugItem> MedRef::_parseDrugs(const QByteArray& text) {
    if (std::optional<QList<DrugItem>> quick = ref_flat_reader::read<DrugItem>(text))
        return *std::move(quick);
    return parseRefArray<DrugItem>(text, &DrugItem::fromJson);
}

QCoro::Task<QList<IcdItem>> MedRef::icd() {
    return loadRef<IcdItem>(QStringLiteral("ref/icd10.json"), &MedRef::_parseIcd,
                            QStringLiteral("MedRef.icd"));
}

QCoro::Task<QList<DrugItem>> MedRef::drugs() {
    return loadRef<DrugItem>(QStringLiteral("ref/drugs.json"), &MedRef::_parseDrugs,
                             QStringLiteral("MedRef.drugs"));
}

// Clears only what is kept now; a load already under way still stores its list when it ends.
void MedRef::_reset() {
    refKept<IcdItem>().reset();
    refKept<DrugItem>().reset();
}

QStringList MedRef::classKeys() {
    QStringList keys;
    for (const RefClassWords& c : refClassWords()) keys.append(c.tag);
    return keys;
}

QCoro::Task<QList<IcdItem>> MedRef::searchIcd(QString query, QString specialty, int max) {
    QCoro::Task<QList<IcdItem>> loading = icd();
    // This local list must outlive hits, which point into it.
    const QList<IcdItem> all = co_await loading;
    const QString q = query.trimmed();
    const QString qu = q.toUpper();
    const QString ql = q.toLower();

    struct Hit {
        int score;
        const IcdItem* item;
    };
    QList<Hit> hits;
    for (const IcdItem& e : all) {
        const bool codeHit = e.code.toUpper().startsWith(qu);
        if (!codeHit && !e.en.toLower().contains(ql) && !e.ar.contains(q)) continue;
        // Lower is better, and the specialty outweighs the kind of match: a title match within it
        // scores 0 + 1 = 1, ahead of a code match outside it with 2 + 0 = 2.
        hits.append(Hit{(e.specialties.contains(specialty) ? 0 : 2) + (codeHit ? 0 : 1), &e});
    }
    // Stable: equal score and code keep the file's order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.score != b.score) return a.score < b.score;
        return a.item->code < b.item->code;
    });
    QList<IcdItem> out;
    for (const Hit& h : hits) {
        if (out.size() >= max) break;
        out.append(*h.item);
    }
    co_return out;
}

QCoro::Task<QList<DrugItem>> MedRef::searchDrugs(QString query, int max, bool recent) {
    // Folded, so that "ibuprofène" or an Arabic name written without its hamza finds the drug.
    const QString qf = name_fold::fold(query.trimmed());

    QList<DrugItem> recentItems;
    if (recent) {
        QCoro::Task<QList<MedRxLine>> readingRecent = MedStore::recentDrugs(AppSession::clinicScope());
        const QList<MedRxLine> lines = co_await readingRecent;
        // Recent lines are matched by drug name alone and keep the order in which they were read.
        for (const MedRxLine& line : lines)
            if (name_fold::fold(line.Drug).contains(qf))
                recentItems.append(DrugItem(line.Drug, line.Form, line.Strength, {}, line.Dose,
                                            line.Frequency, line.Duration));
    }

    QCoro::Task<QList<DrugItem>> loading = drugs();
    const QList<DrugItem> all = co_await loading;
    struct Match {
        bool starts;
        const DrugItem* item;
    };
    QList<Match> matches;
    for (const DrugItem& d : all) {
        // Only the name decides starts, so a drug found through its Arabic name alone ranks with
        // the names that merely contain the query.
        const QString folded = name_fold::fold(d.name);
        if (folded.contains(qf) || name_fold::fold(d.ar).contains(qf))
            matches.append(Match{folded.startsWith(qf), &d});
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.starts != b.starts) return a.starts;
        return a.item->name < b.item->name;
    });

    // The first catalogue drug of that name, case ignored but not folded; no tags when there is
    // none.
    auto tagsOf = [&all](const QString& name) {
        for (const DrugItem& d : all)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0) return d.g;
        return QStringList();
    };
    QList<DrugItem> out;
    QSet<QString> taken;
    // Takes a copy, so tags can be filled in without touching the catalogue. The first item with a
    // key wins, and repeats do not use up max.
    auto take = [&](DrugItem item) {
        if (out.size() >= max) return;
        const QString key = refDrugKey(item);
        if (taken.contains(key)) return;
        taken.insert(key);
        if (item.g.isEmpty()) item.g = tagsOf(item.name);
        out.append(std::move(item));
    };
    // Recent lines go first, so a prescribed line with its dose displaces the catalogue entry of
    // the same name, strength and form.
    for (const DrugItem& item : recentItems) take(item);
    for (const Match& m : matches) take(*m.item);
    co_return out;
}

QStringList MedRef::allergyHits(const DrugItem& drug, const QStringList& allergies) {
    QStringList names{name_fold::fold(drug.name.trimmed())};
    // The Arabic name too, so that an allergy written in Arabic meets the drug it names.
    if (const QString ar = name_fold::fold(drug.ar.trimmed()); !ar.isEmpty()) names.append(ar);
    QStringList hits;
    for (const QString& allergy : allergies) {
        const QString a = name_fold::fold(allergy.trimmed());
        if (a.size() < 3) continue;
        // Tested both ways: "amoxi" lies within "amoxicillin", and "amoxicillin rash" contains it.
        // An empty name must be left out, since every text contains it.
        bool hit = std::any_of(names.begin(), names.end(), [&a](const QString& n) {
            return !n.isEmpty() && (n.contains(a) || a.contains(n));
        });
        // Class words are tried only while the name has not hit, and the first matching tag ends
        // the loop.
        for (const QString& tag : drug.g) {
            if (hit) break;
            const RefClassWords* c = refWordsOf(tag);
            if (!c) continue;
            // A partial word such as "penicill" hits through the first test, a longer text such as
            // "penicillin rash" through the second. The whole-word rule limits only the second.
            hit = std::any_of(c->words.begin(), c->words.end(),
                              [&a](const QString& s) { return s.contains(a) || refNamesWord(a, s); });
        }
        if (hit) hits.append(allergy);
    }
    return hits;
}
