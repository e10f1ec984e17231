/*
 * Checks the text tables behind L, the main one and the short one, in three languages. One half
 * looks at the entries themselves: key shape, empty texts, placeholders, plural families and
 * wording. The other half scans the application's sources for calls to L, cuts the literal keys
 * out of their arguments and looks each one up in the main table. Most tests gather their faults
 * in a list and compare it with empty at the end, so one run reports them all.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "core/l10n/l10n.h"

namespace {

// The last segment of a counted text's key is one of these; the checks and the source scan share
// the list so that they agree on what a family is.
const QStringList& pluralForms() {
    static const QStringList forms = {"zero", "one", "two", "few", "many", "other"};
    return forms;
}

// The placeholders of a text ("{0}".."{9}", "{app}"), sorted, with repeats kept.
QStringList placeholdersOf(const QString& text) {
    // Only the part inside the braces is captured. Sorting makes texts with different word order
    // comparable: "{1} by {app}, {0}" gives 0, 1, app.
    static const QRegularExpression ph(QStringLiteral("\\{(\\d+|app)\\}"));
    QStringList found;
    for (auto it = ph.globalMatch(text); it.hasNext();) found << it.next().captured(1);
    found.sort();
    return found;
}

// Leaves out "app" and repeats, so that two texts are compared by their numbers alone: "{1} {app}
// {0} {1}" gives 0, 1.
QStringList numberedOf(const QString& text) {
    QStringList numbered = placeholdersOf(text);
    numbered.removeAll(QStringLiteral("app"));
    numbered.removeDuplicates();
    return numbered;
}

// The faults of one entry of either table, as readable lines.
QStringList faultsOf(const QString& key, const QStringList& texts) {
    static const char* langs[] = {"ar", "en", "fr"};
    QStringList faults;
    // Returns at once, because the code below indexes three texts.
    if (texts.size() != 3) return {key + QStringLiteral(": not three texts")};
    for (int i = 0; i < 3; ++i) {
        if (texts[i].trimmed().isEmpty())
            faults << key + QStringLiteral(": empty ") + QLatin1String(langs[i]);
        const QStringList ph = placeholdersOf(texts[i]);
        // A set drops repeats, so "{0} of {0}" gives one element against a list of two.
        if (QSet<QString>(ph.begin(), ph.end()).size() != ph.size())
            faults << key + QStringLiteral(": a placeholder repeats in ") + QLatin1String(langs[i]);
        for (const QString& p : ph)
            if (p != QLatin1String("app") && p.toInt() > 4)
                faults << key + QStringLiteral(": placeholder {") + p + QStringLiteral("} beyond {4}");
    }
    // A plural form may write its count out in words ("one drug", "two drugs"): there a language
    // may leave "{0}" out while the others keep it.
    const bool pluralFormKey = pluralForms().contains(key.mid(key.lastIndexOf(u'.') + 1));
    // For a key ending in a plural form the count is taken out of all three texts: "One box in
    // {1}" and "{0} box in {1}" both come down to 1.
    const auto comparable = [pluralFormKey](const QString& text) {
        QStringList ph = placeholdersOf(text);
        if (pluralFormKey) ph.removeAll(QStringLiteral("0"));
        return ph;
    };
    // The first text serves as the reference; when both others equal it, all three agree.
    const QStringList ar = comparable(texts[0]);
    if (comparable(texts[1]) != ar || comparable(texts[2]) != ar)
        faults << key + QStringLiteral(": the languages disagree on placeholders");
    return faults;
}

TEST(L10nTables, MainTableEntriesAreWellFormed) {
    // Allows one to three segments parted by dots, the first starting with a small letter: "a.b.c"
    // fits, "a.b.c.d" and "A.b" do not.
    static const QRegularExpression keyShape(
        QStringLiteral("^[a-z][A-Za-z0-9]*(\\.[A-Za-z0-9][A-Za-z0-9_-]*){0,2}$"));
    QStringList faults;
    const QStringList keys = L::mainKeys();
    ASSERT_FALSE(keys.isEmpty());
    for (const QString& key : keys) {
        if (!keyShape.match(key).hasMatch()) faults << key + QStringLiteral(": not an area and a name");
        faults << faultsOf(key, *L::mainEntry(key));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(L10nTables, ShortTableHasItsKeysWellFormed) {
    const QStringList keys = L::shortKeys();
    // An exact count, so a key that is added or lost fails here until the number is changed with
    // it.
    EXPECT_EQ(keys.size(), 163);
    QStringList faults;
    for (const QString& key : keys) faults << faultsOf(key, *L::shortEntry(key));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Each short wording keeps the numbered placeholders of its long wording and is a different text,
// so that the long wording can be rebuilt from what is on screen.
TEST(L10nTables, ShortKeysHaveLongWordings) {
    QStringList faults;
    for (const QString& key : L::shortKeys()) {
        const auto longTexts = L::mainEntry(key);
        if (!longTexts) {
            faults << key + QStringLiteral(": not in the main table");
            // Without a long wording there is nothing to compare, so the key is reported once and
            // skipped.
            continue;
        }
        const QStringList shortTexts = *L::shortEntry(key);
        for (int i = 0; i < 3; ++i) {
            // numberedOf() is used here so that a short wording may leave out "{app}" or a repeat,
            // but not a number.
            if (numberedOf(shortTexts[i]) != numberedOf((*longTexts)[i]))
                faults << key + QStringLiteral(": short and long placeholders differ");
            if (shortTexts[i] == (*longTexts)[i])
                faults << key + QStringLiteral(": short text equals the long one");
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The program runs on Linux: no wording tells of another system's printers, drivers or settings, and
// the printers' help names the print service this system has.
TEST(L10nTables, WordingsNameThisSystemAndItsPrintService) {
    QStringList faults;
    // Looks for the exact spelling anywhere in a text, upper and lower case told apart.
    auto look = [&faults](const QString& key, const QStringList& texts) {
        for (const QString& text : texts)
            for (const char* foreign : {"Windows", "Generic / Text Only"})
                if (text.contains(QLatin1String(foreign)))
                    faults << key + QStringLiteral(": says ") + QLatin1String(foreign);
    };
    for (const QString& key : L::mainKeys()) look(key, *L::mainEntry(key));
    for (const QString& key : L::shortKeys()) look(key, *L::shortEntry(key));
    for (const char* key : {"win.listHint", "win.noPrinters", "win.rawFail"}) {
        // A missing key becomes an empty list, which is reported on the next line and gives the
        // loop below it nothing to do.
        const QStringList texts = L::mainEntry(QString::fromLatin1(key)).value_or(QStringList());
        if (texts.isEmpty()) faults << QString::fromLatin1(key) + QStringLiteral(": not in the table");
        for (const QString& text : texts)
            if (!text.contains(QLatin1String("CUPS")))
                faults << QString::fromLatin1(key) + QStringLiteral(": no CUPS in ") + text;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(L10nTables, MainTableHasEveryKey) {
    // Must be changed together with the table whenever a key is added or removed.
    EXPECT_EQ(L::mainKeys().size(), 1894);
}

TEST(L10nTables, CountedFamiliesHaveAllSixForms) {
    const QStringList keys = L::mainKeys();
    const QSet<QString> all(keys.begin(), keys.end());
    // A family is a prefix with two or more of the forms (a lone "used.other" is a plain key).
    QHash<QString, int> formsSeen;
    for (const QString& key : keys) {
        const qsizetype dot = key.lastIndexOf(u'.');
        // Splits at the last dot: "users.n.one" counts one form for the family "users.n". The test
        // for a dot above 0 passes over keys without a dot or with nothing before it.
        if (dot > 0 && pluralForms().contains(key.mid(dot + 1))) ++formsSeen[key.left(dot)];
    }
    QSet<QString> families;
    for (auto it = formsSeen.cbegin(); it != formsSeen.cend(); ++it)
        if (it.value() >= 2) families.insert(it.key());
    // Shows that families were found at all; with an empty set the loop below would pass without
    // checking anything.
    EXPECT_TRUE(families.contains(QStringLiteral("users.n")));
    QStringList missing;
    for (const QString& family : families)
        for (const QString& form : pluralForms())
            if (!all.contains(family + u'.' + form)) missing << family + u'.' + form;
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

// --- Keys that the code asks for ---------------------------------------------------------------

// The text of the balanced parentheses that open at `open`, without them.
QString argumentsAt(const QString& text, qsizetype open) {
    // The scan starts on the opening bracket itself, which raises the depth to 1, and ends at the
    // bracket that brings it back to 0: "(a, f(b))" gives "a, f(b)". Brackets inside string
    // literals do not count. Text that ends before the bracket closes gives an empty result.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the literal.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"')
            inString = true;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return text.mid(open + 1, i - open - 1);
    }
    return {};
}

// The top-level argument at `index` of an argument list.
QString argumentAt(const QString& args, int index) {
    // Commas split only at depth 0 and outside literals: in "lang, f(a, b), n" the argument at 1
    // is " f(a, b)", leading space included. An index past the last argument gives an empty
    // string.
    int depth = 0, at = 0;
    bool inString = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= args.size(); ++i) {
        // One step past the end a comma is made up, so that the last argument is closed like the
        // others.
        const QChar c = i < args.size() ? args[i] : QChar(u',');
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"')
            inString = true;
        else if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']')
            --depth;
        else if (c == u',' && depth == 0) {
            if (at == index) return args.mid(start, i - start);
            ++at;
            start = i + 1;
        }
    }
    return {};
}

// Literal keys inside one argument (covers QStringLiteral("k"), "k" and both sides of a ?: choice).
QStringList literalKeysIn(const QString& argument) {
    // A literal counts only when it starts with a letter and goes on with letters, digits, dots or
    // hyphens; one with a space or a bracket in it is passed over.
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z][A-Za-z0-9.\\-]*)\""));
    QStringList keys;
    for (auto it = literal.globalMatch(argument); it.hasNext();) {
        const QString key = it.next().captured(1);
        // A prefix completed at run time ("theme." + id) is not a key of its own.
        if (!key.endsWith(u'.')) keys << key;
    }
    return keys;
}

// A key asked for in several files keeps the file scanned last, as each insert replaces the one
// before; that is enough to find a call.
struct AskedKeys {
    QSet<QString> keys;
    QHash<QString, QString> askedIn;  // key -> a file that asks for it
};

// A counted text asks for the six keys of its family.
QStringList wantedKeys(const QString& fn, const QString& key) {
    // The three counting calls turn "s.count" into "s.count.zero" to "s.count.other"; the other
    // calls ask for the key as written.
    if (fn != QLatin1String("n") && fn != QLatin1String("nf") && fn != QLatin1String("nIn")) return {key};
    QStringList forms;
    for (const QString& form : pluralForms()) forms << key + u'.' + form;
    return forms;
}

AskedKeys keysAskedByTheCode(const QString& appDir) {
    // The bracket that must follow the name makes the match exact: "tIn(" is first tried as "t",
    // fails on the "I" and is then matched as "tIn". The word boundary keeps out longer names that
    // merely end in L.
    static const QRegularExpression call(
        QStringLiteral("\\bL::(t|f|n|nf|nIn|tIn|fIn|long_|hasShort)\\s*\\("));
    AskedKeys asked;
    QDirIterator files(appDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String("/core/l10n.h")) || path.endsWith(QLatin1String("/core/l10n.cpp")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = call.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString fn = m.captured(1);
            // The match ends just past the opening bracket, so one step back is where
            // argumentsAt() has to start.
            const QString args = argumentsAt(text, m.capturedEnd() - 1);
            // The calls ending in "In" take the language first, which moves the key to the second
            // argument.
            const int keyArg =
                (fn == QLatin1String("tIn") || fn == QLatin1String("fIn") || fn == QLatin1String("nIn")) ? 1
                                                                                                         : 0;
            // Only the key's own argument is searched, so literals among the values to be filled
            // in are not taken for keys.
            for (const QString& key : literalKeysIn(argumentAt(args, keyArg))) {
                for (const QString& k : wantedKeys(fn, key)) {
                    asked.keys.insert(k);
                    asked.askedIn.insert(k, QDir(appDir).relativeFilePath(path));
                }
            }
        }
    }
    return asked;
}

TEST(L10nTables, CodeAsksOnlyForKeysOfTheTable) {
    // The scan reads source text and not the built program, so the environment has to say where
    // the sources lie.
    const QString source = qEnvironmentVariable("NUV_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty()) << "NUV_SOURCE_DIR is not set";
    const AskedKeys asked = keysAskedByTheCode(source + QStringLiteral("/app"));
    // The scan must see the code's calls, or the check below would pass on nothing.
    ASSERT_TRUE(asked.keys.contains(QStringLiteral("login.timeout")));
    ASSERT_TRUE(asked.keys.contains(QStringLiteral("rep.details")));  // one side of a ?: choice

    QStringList missing;
    for (const QString& key : asked.keys)
        if (!L::mainEntry(key)) missing << key + QStringLiteral(" (") + asked.askedIn.value(key) + u')';
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "keys missing from the table:\n" << missing.join(u'\n').toStdString();
}

// Runs the scan on a small made-up source with known calls, so that a fault in the scan is told
// apart from a key missing in the table.
TEST(L10nTables, ScanFindsKeysInEveryFormOfCall) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("ui/pages"));
    QFile file(dir.filePath(QStringLiteral("ui/pages/sample.cpp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two lines are there to mislead the scan: "not.a.key" stands among the values and must not be
    // found, and the lone bracket in quotes must not upset the depth count.
    file.write(R"(
        label->setText(L::t(QStringLiteral("s.plain")));
        auto a = L::f(QStringLiteral("s.format"), {x(1), QStringLiteral("not.a.key")});
        auto b = L::n("s.count", rows.size());
        auto c = L::tIn(lang, QStringLiteral("s.inLang"));
        auto d = L::fIn(QStringLiteral("fr"), "s.fInLang", {QStringLiteral("(")});
        auto e = L::t(db ? QStringLiteral("s.yes") : QStringLiteral("s.no"));
        auto g = L::long_(QStringLiteral("s.long")) + L::hasShort("s.short");
        auto h = L::nf(QStringLiteral("s.rows"), n, {n, pages});
        auto i = L::nIn(lang, QStringLiteral("s.age"), n, {n});
    )");
    // Closed before the scan so that the buffered text is in the file when it is read back.
    file.close();

    const AskedKeys asked = keysAskedByTheCode(dir.path());
    QStringList keys(asked.keys.begin(), asked.keys.end());
    keys.sort();
    // Eight plain keys, and with six forms for each of the three counted families 26 in all; both
    // lists are sorted because a set has no order.
    QStringList expected = {"s.fInLang", "s.format", "s.inLang", "s.long",
                            "s.no",      "s.plain",  "s.short",  "s.yes"};
    for (const char* family : {"s.age", "s.count", "s.rows"})
        for (const QString& form : pluralForms()) expected << QLatin1String(family) + u'.' + form;
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(asked.askedIn.value(QStringLiteral("s.plain")), "ui/pages/sample.cpp");
}

}  // namespace
