/*
 * Looks up interface texts by key in three languages, fills their placeholders, picks plural forms
 * and can lead a shown short text back to its long one. The tables are read from resources on
 * first use and never change afterwards; the current language and the quick flag are process-wide
 * and steer most look-ups. In quick mode a short text wins over the main one. The functions that
 * take a language, and `long_`, use the main table alone. `load` should run early, since Arabic is
 * the language until then.
 */
#include "core/l10n/l10n.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <array>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/env/prefs.h"
#include "core/text/value_text.h"

namespace {

using Triple = std::array<QString, 3>;

// Each Triple holds the Arabic, English and French texts in that order, the order `column` relies
// on.
struct Tables {
    QHash<QString, Triple> main;
    std::map<QString, Triple> shorts;  // ordered by key in UTF-16 code units
};

// A file that cannot be opened is skipped and adds nothing, while malformed content ends the
// process. Parsing is told not to throw: broken JSON comes back as a discarded value, which fails
// the object test.
void readInto(const QString& resource, auto& into) {
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) return;
    const auto doc = nlohmann::ordered_json::parse(f.readAll().toStdString(), nullptr, false);
    if (!doc.is_object()) qFatal("localisation table %s is not valid JSON", qPrintable(resource));
    for (const auto& [k, v] : doc.items()) {
        if (!v.is_array() || v.size() != 3) qFatal("localisation key %s needs three texts", k.c_str());
        Triple t;
        for (int i = 0; i < 3; ++i) t[i] = QString::fromStdString(v[i].template get<std::string>());
        into[QString::fromStdString(k)] = t;
    }
}

const Tables& tables() {
    static const Tables tabs = [] {
        Tables t;
        const QDir dir(QStringLiteral(":/l10n"));
        // Read in name order, so when two main files share a key, the later name wins.
        for (const QString& name : dir.entryList({QStringLiteral("main*.json")}, QDir::Files, QDir::Name))
            readInto(dir.filePath(name), t.main);
        readInto(dir.filePath(QStringLiteral("short.json")), t.shorts);
        return t;
    }();
    return tabs;
}

QString& langRef() {
    static QString lang = QStringLiteral("ar");
    return lang;
}
bool& quickRef() {
    static bool quick = false;
    return quick;
}

// Any code other than "en" or "fr" falls to the Arabic column, so the index is always in range.
int column(const QString& lang) {
    if (lang == QLatin1String("en")) return 1;
    if (lang == QLatin1String("fr")) return 2;
    return 0;
}

QString withApp(QString s) {
    return s.replace(QLatin1String("{app}"), L::appName());
}

// The pointer stays valid for the life of the process, because the tables are constant once built.
const Triple* findMain(const QString& key) {
    const auto& m = tables().main;
    auto it = m.constFind(key);
    return it == m.constEnd() ? nullptr : &*it;
}
const Triple* findShort(const QString& key) {
    const auto& s = tables().shorts;
    auto it = s.find(key);
    return it == s.end() ? nullptr : &it->second;
}

struct ShortPattern {
    QRegularExpression re;
    QString longText;
};

// Builds a pattern that recognises a filled short text and captures its arguments: "{0}/{1}"
// becomes `^(?<a0>.*?)\/(?<a1>.*?)$`. The "a" is there because a group name cannot begin with a
// digit.
QRegularExpression patternOf(const QString& shortText) {
    static const QRegularExpression ph(QStringLiteral("\\{(\\d+)\\}"));
    QString out = QStringLiteral("^");
    QSet<QString> seen;
    qsizetype last = 0;
    for (auto it = ph.globalMatch(shortText); it.hasNext();) {
        const auto m = it.next();
        out += QRegularExpression::escape(shortText.mid(last, m.capturedStart() - last));
        const QString n = m.captured(1);
        // A group name may occur only once in a pattern, so a repeated placeholder matches without
        // a name and the first occurrence supplies the value.
        if (seen.contains(n)) {
            out += QStringLiteral(".*?");
        } else {
            seen.insert(n);
            out += QStringLiteral("(?<a") + n + QStringLiteral(">.*?)");
        }
        last = m.capturedEnd();
    }
    out += QRegularExpression::escape(shortText.mid(last)) + QStringLiteral("$");
    // An argument may hold line breaks, which the dot would not match by default.
    return QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption);
}

// Built once per language with the application's name already filled in, in the key order of the
// short table; that order decides which pattern `longOf` tries first. The cache has no lock, so
// calls belong on one thread.
const QList<ShortPattern>& shortPatterns(const QString& lang) {
    static QHash<QString, QList<ShortPattern>> cache;
    auto it = cache.find(lang);
    if (it != cache.end()) return *it;
    QList<ShortPattern> list;
    const int col = column(lang);
    for (const auto& [key, triple] : tables().shorts) {
        // A short text with no main entry has nothing to lead back to.
        const Triple* longT = findMain(key);
        if (!longT) continue;
        list.push_back({patternOf(withApp(triple[col])), withApp((*longT)[col])});
    }
    return *cache.insert(lang, std::move(list));
}

}  // namespace

QRegularExpression L::shortPattern(const QString& shortText) {
    return patternOf(shortText);
}

// The match is exact: "EN" or "fr-FR" gives "ar".
QString L::normalizeLang(const QString& code) {
    if (code == QLatin1String("en") || code == QLatin1String("fr")) return code;
    return QStringLiteral("ar");
}

QString L::lang() {
    return langRef();
}
bool L::quick() {
    return quickRef();
}
// Does not raise `changed`, so texts already on screen stay until they are asked for again.
void L::setQuick(bool on) {
    quickRef() = on;
}

// Made on first use and never deleted, so listeners can stay connected until the process ends.
Notifier* L::changed() {
    static Notifier* n = new Notifier();
    return n;
}

// An unknown key is returned as its own text, so a gap in the tables shows up on screen instead of
// as a blank.
QString L::t(const QString& key) {
    const Triple* tr = quickRef() ? findShort(key) : nullptr;
    if (!tr) tr = findMain(key);
    if (!tr) return key;
    return withApp((*tr)[column(langRef())]);
}

// One pass from left to right: inserted text is not scanned again, so an argument that contains
// "{0}" stays as it is. With two arguments a and b, "{1}-{0}-{2}" gives "b-a-{2}", since an index
// without an argument is left standing.
QString L::fill(const QString& templ, const QVariantList& args) {
    QString out;
    out.reserve(templ.size());
    const qsizetype n = templ.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = templ[i];
        if (c == u'{') {
            qsizetype j = i + 1;
            while (j < n && templ[j].isDigit() && templ[j].unicode() < 128) ++j;
            // Needs at least one ASCII digit and a closing brace. Otherwise the brace is copied as
            // plain text and the scan goes on with the next character.
            if (j > i + 1 && j < n && templ[j] == u'}') {
                bool ok = false;
                const int idx = templ.mid(i + 1, j - i - 1).toInt(&ok);
                if (ok && idx < args.size()) {
                    out += valueText(args[idx]);
                    i = j + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QString L::f(const QString& key, const QVariantList& args) {
    return fill(t(key), args);
}

// Gives the CLDR category that ends a plural key. Arabic takes 3 to "few" and 11 to "many",
// English takes both to "other"; `nf` then looks up, for example, the key with ".few" added.
QString L::pluralForm(const QString& lang, long long count) {
    // One rule set per language, made once; ICU's rules are immutable and safe to share between threads.
    static const std::array<std::unique_ptr<icu::PluralRules>, 3> rules = [] {
        std::array<std::unique_ptr<icu::PluralRules>, 3> made;
        const char* locales[] = {"ar", "en", "fr"};
        for (int i = 0; i < 3; ++i) {
            UErrorCode status = U_ZERO_ERROR;
            made[i].reset(icu::PluralRules::forLocale(icu::Locale(locales[i]), status));
            if (U_FAILURE(status)) qFatal("no plural rules for %s: %s", locales[i], u_errorName(status));
        }
        return made;
    }();
    const icu::UnicodeString form = rules[column(normalizeLang(lang))]->select(static_cast<double>(count));
    // Copies the characters, because `form` and its buffer end with this call.
    return QString(reinterpret_cast<const QChar*>(form.getBuffer()), form.length());
}

// Without an argument the count itself fills {0}. A given one, such as a number already formatted,
// replaces it in the text while the count still chooses the form.
QString L::n(const QString& key, long long count, const QVariant& arg) {
    return nf(key, count, {arg.isValid() ? arg : QVariant::fromValue(count)});
}

QString L::nf(const QString& key, long long count, const QVariantList& args) {
    return f(key + u'.' + pluralForm(langRef(), count), args);
}

// One language serves both the plural form and the text; mixing two could ask for a category the
// other language's texts lack.
QString L::nIn(const QString& lang, const QString& key, long long count, const QVariantList& args) {
    return fIn(lang, key + u'.' + pluralForm(lang, count), args);
}

QString L::long_(const QString& key) {
    return tIn(langRef(), key);
}

QString L::tIn(const QString& lang, const QString& key) {
    const Triple* tr = findMain(key);
    if (!tr) return key;
    return withApp((*tr)[column(lang)]);
}

QString L::fIn(const QString& lang, const QString& key, const QVariantList& args) {
    return fill(tIn(lang, key), args);
}

bool L::hasShort(const QString& key) {
    return quickRef() && findShort(key) != nullptr;
}

// Works backwards from a shown text. If the short text is "{0} pts" and the long one "{0}
// patients", "12 pts" matches with a0 = "12" and gives "12 patients". The first matching pattern
// decides, even when its long text equals what is shown and the answer is therefore nothing.
std::optional<QString> L::longOf(const QString& shown) {
    if (!quickRef() || shown.isEmpty()) return std::nullopt;
    static const QRegularExpression ph(QStringLiteral("\\{(\\d+)\\}"));
    for (const ShortPattern& p : shortPatterns(langRef())) {
        const auto m = p.re.match(shown);
        if (!m.hasMatch()) continue;
        QString result;
        qsizetype last = 0;
        for (auto it = ph.globalMatch(p.longText); it.hasNext();) {
            const auto pm = it.next();
            result += p.longText.mid(last, pm.capturedStart() - last);
            // A placeholder that only the long text has was never captured and adds an empty text.
            result += m.captured(QStringLiteral("a") + pm.captured(1));
            last = pm.capturedEnd();
        }
        result += p.longText.mid(last);
        if (result == shown) return std::nullopt;
        return result;
    }
    return std::nullopt;
}

QCoro::Task<> L::load() {
    auto gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    // With no stored choice the empty code normalises to Arabic.
    const QString code = normalizeLang(prefs->getString(QStringLiteral("AppLang")).value_or(QString()));
    const bool differs = code != langRef();
    langRef() = code;
    if (differs) changed()->notify();
}

QCoro::Task<> L::setLang(const QString& code) {
    const QString norm = normalizeLang(code);
    auto gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    // Compared after the wait, since the language may have changed meanwhile. A store that fails
    // to open throws before this point and leaves the language alone.
    const bool differs = norm != langRef();
    langRef() = norm;
    // Listeners are told after the language is set, so the texts they fetch are already the new
    // ones. Storing comes last: when it fails, the caller gets the error but the new language
    // stays for this run.
    if (differs) changed()->notify();
    auto storing = prefs->setString(QStringLiteral("AppLang"), norm);
    co_await storing;
}

// In no particular order, as the main table is a hash; `shortKeys` gives its keys sorted.
QStringList L::mainKeys() {
    return tables().main.keys();
}

QStringList L::shortKeys() {
    QStringList keys;
    for (const auto& [k, v] : tables().shorts) keys << k;
    return keys;
}

// The raw texts in table order, with "{app}" and the numbered placeholders still in them.
std::optional<QStringList> L::mainEntry(const QString& key) {
    const Triple* t = findMain(key);
    if (!t) return std::nullopt;
    return QStringList{(*t)[0], (*t)[1], (*t)[2]};
}

std::optional<QStringList> L::shortEntry(const QString& key) {
    const Triple* t = findShort(key);
    if (!t) return std::nullopt;
    return QStringList{(*t)[0], (*t)[1], (*t)[2]};
}
