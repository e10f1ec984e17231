/*
 * Lists the typefaces on offer, loads their files into the toolkit and switches between them.
 * `registerAll` ties the short family names of the list to the names the font files carry. `load`
 * takes the stored id and `choose` stores a new one; both end in `set`, which applies the choice
 * and then notifies. The current choice is kept as a pointer, so the object passed in has to
 * outlive its use, as the entries of `choices` do.
 */
#include "nuv_ui/theme/app_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QSet>

#include "core/env/app_assets.h"
#include "core/env/prefs.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// The weight's spelling is a parameter because file names differ: Source Serif passes "Semibold"
// and gets "SourceSerif4-Semibold.ttf", where the default would give "-SemiBold".
QStringList three(const QString& stem, const QString& semi = QStringLiteral("SemiBold")) {
    return {stem + QStringLiteral("-Regular.ttf"), stem + u'-' + semi + QStringLiteral(".ttf"),
            stem + QStringLiteral("-Bold.ttf")};
}

// Null until the first `set`; `current` then answers with the first entry of the list.
const FontChoice* fontChoiceRef = nullptr;

const QString kPref = QStringLiteral("nuv-font");

}  // namespace

std::optional<QStringList> FontChoice::fallback() const {
    if (!arabicFamily) return std::nullopt;
    return QStringList{*arabicFamily};
}

const QList<FontChoice>& AppFonts::choices() {
    static const QList<FontChoice> list = [] {
        const QStringList plexArabic = three(QStringLiteral("plex-sans-arabic/IBMPlexSansArabic"));
        const QStringList naskh = three(QStringLiteral("noto-naskh-arabic/NotoNaskhArabic"));
        return QList<FontChoice>{
            {"plex", "IBM Plex Sans Arabic", "Plex", std::nullopt, plexArabic, {}, false},
            {"plex-serif", "IBM Plex Serif + IBM Plex Sans Arabic", "PlexSerif", QStringLiteral("Plex"),
             three(QStringLiteral("plex-serif/IBMPlexSerif")), plexArabic, true},
            {"source-serif", "Source Serif 4 + Noto Naskh Arabic", "SourceSerif", QStringLiteral("NotoNaskh"),
             three(QStringLiteral("source-serif-4/SourceSerif4"), QStringLiteral("Semibold")), naskh, true},
            {"noto-serif", "Noto Serif + Noto Naskh Arabic", "NotoSerif", QStringLiteral("NotoNaskh"),
             three(QStringLiteral("noto-serif/NotoSerif")), naskh, true},
            {"noto-sans", "Noto Sans + Noto Sans Arabic", "NotoSans", QStringLiteral("NotoSansArabic"),
             three(QStringLiteral("noto-sans/NotoSans")),
             three(QStringLiteral("noto-sans-arabic/NotoSansArabic")), true},
            {"cairo", "Cairo", "Cairo", std::nullopt, three(QStringLiteral("cairo/Cairo")), {}, true},
        };
    }();
    return list;
}

const FontChoice& AppFonts::byId(const std::optional<QString>& id) {
    if (id) {
        for (const FontChoice& c : choices())
            if (c.id == *id) return c;
    }
    // Reached without an id as well as with one that no entry has, so an outdated preference still
    // gives a usable font.
    return choices().front();
}

const FontChoice& AppFonts::current() {
    return fontChoiceRef ? *fontChoiceRef : choices().front();
}

Notifier* AppFonts::changed() {
    static Notifier* n = new Notifier();
    return n;
}

void AppFonts::set(const FontChoice& choice) {
    // Compared by address, not by content. With nothing set yet, the first entry already counts as
    // current, so loading "plex" at start applies the font but notifies nobody.
    const bool differs = &current() != &choice;
    fontChoiceRef = &choice;
    T::setFamily(choice.family, choice.fallback());
    if (qApp) {
        // Starting from the application's present font keeps its size and weight; only the
        // families are replaced, the main one first and the Arabic one for characters it lacks.
        QFont f = QApplication::font();
        QStringList families{choice.family};
        if (auto fb = choice.fallback()) families += *fb;
        f.setFamilies(families);
        QApplication::setFont(f);
    }
    // Comes last, so that a listener reading `current` or the application font finds the new
    // values.
    if (differs) changed()->notify();
}

QCoro::Task<> AppFonts::load() {
    auto gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    set(byId(prefs->getString(kPref)));
}

// The reference is used again after both waits, so the caller's object must live until the task
// ends.
QCoro::Task<> AppFonts::choose(const FontChoice& choice) {
    auto gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    // Stored before it is applied: if the write throws, the font in use stays as it was.
    auto storing = prefs->setString(kPref, choice.id);
    co_await storing;
    set(choice);
}

QString AppFonts::assetsDir() {
    return AppAssets::file(QStringLiteral("fonts"));
}

int AppFonts::registerAll() {
    const QDir dir(assetsDir());
    int failed = 0;
    QSet<QString> done;
    // The toolkit knows each face by its own family name; the choice's short family names map onto it.
    auto add = [&](const QString& family, const QStringList& files) {
        // Choices share families: "NotoNaskh" serves two of them and "Plex" is both a main and an
        // Arabic family. Each is loaded once, and a missing file is counted once.
        if (done.contains(family)) return;
        done.insert(family);
        QString real;
        for (const QString& file : files) {
            const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
            if (id < 0) {
                ++failed;
                // The remaining weights are still tried, so one bad file does not cost the whole
                // family.
                continue;
            }
            const QStringList fams = QFontDatabase::applicationFontFamilies(id);
            if (real.isEmpty() && !fams.isEmpty()) real = fams.front();
        }
        // Lets a font asked for by its short name resolve to the name in the file. If no file of
        // the family loaded, there is nothing to map to.
        if (!real.isEmpty() && real != family) QFont::insertSubstitution(family, real);
    };
    for (const FontChoice& c : choices()) {
        add(c.family, c.files);
        if (c.arabicFamily) add(*c.arabicFamily, c.arabicFiles);
    }
    add(iconFamily(), {QStringLiteral("nuv_ui/NuvSymbols.ttf")});
    return failed;
}
