/*
 * Checks the rules that carry a lab result from typed text to display. Typed numbers are
 * normalised and parsed, flags follow from the number and its limits, and the format and render
 * tests turn values into text. Lab::clean joins the first steps for a whole sheet, and the history
 * tests follow one key across dated entries, newest first. Rendering prints the flag stored in the
 * value and does not work it out, so a changed value needs clean() before its flag can be relied
 * on.
 */
#include <gtest/gtest.h>

#include "core/l10n/l10n.h"
#include "data/records/lab.h"
#include "support/async.h"
#include "support/utf8.h"

using testing_support::run;

namespace {

// Leaves k at its default, so the value is judged by its limits, and f empty, so a test that needs
// a stored flag has to set it.
LabValue numeric(const char* v, std::optional<double> lo, std::optional<double> hi,
                 std::optional<double> cl = {}, std::optional<double> ch = {}) {
    LabValue value;
    value.n = QStringLiteral("Glucose");
    value.v = u8(v);
    value.lo = lo;
    value.hi = hi;
    value.cl = cl;
    value.ch = ch;
    return value;
}

// With k at 1 the value is judged against the normal text instead of limits.
LabValue textual(const char* v, const char* normal) {
    LabValue value;
    value.n = QStringLiteral("Protein");
    value.k = 1;
    value.v = u8(v);
    value.nt = u8(normal);
    return value;
}

// An empty id makes the key fall back to the name, so the history tests can cover both kinds of
// key.
LabValue named(const char* id, const char* name, const char* v) {
    LabValue value;
    value.id = u8(id);
    value.n = u8(name);
    value.v = u8(v);
    return value;
}

QDateTime takenAt(int day, int hour = 9) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// Tests that depend on the UI language start and end in Arabic.
class LabWords : public ::testing::Test {
  protected:
    // Setting Arabic here as well as in TearDown keeps a test from depending on which one ran
    // before it.
    void SetUp() override { use("ar"); }
    void TearDown() override { use("ar"); }
    static void use(const char* lang) { run(L::setLang(QString::fromLatin1(lang))); }
};

TEST(LabNumbers, NormalizeMakesDigitsLatinAndSeparatorsPoints) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A comma is taken as a decimal mark and not as a thousands mark, so "1,000" becomes "1.000".
    // Units, signs and words pass through, since this step does not judge whether the text is a
    // number.
    const Case cases[] = {
        {"  ٥٫٦ ", "5.6"},
        {"۱۲", "12"},
        {"1,5", "1.5"},
        {"1,000", "1.000"},
        {"٠١٢٣٤٥٦٧٨٩", "0123456789"},
        {"۰۱۲۳۴۵۶۷۸۹", "0123456789"},
        {"٣ mg/dL", "3 mg/dL"},
        {"< ٥", "< 5"},
        {"", ""},
        {"abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Lab::normalizeNumber(u8(c.in)), u8(c.out));
    }
}

TEST(LabNumbers, NumberReadsTypedValues) {
    struct Case {
        const char* in;
        std::optional<double> value;
    };
    // A leading comparison sign is dropped, so "<= 4" gives 4. The rest must be an optional sign
    // and decimal digits with at most one point; a unit, an exponent, an inner blank or a second
    // point makes the whole text no number instead of a partial read. "1,000" gives 1.0 by the
    // comma rule above.
    const Case cases[] = {
        {"٥٫٦", 5.6}, {"۱۲", 12},  {"1,5", 1.5}, {"1,000", 1.0}, {"< 5", 5},    {"≥10", 10}, {"=7.5", 7.5},
        {"5.", 5},    {".5", 0.5}, {"-3", -3},   {"+2.5", 2.5},  {" 42 ", 42},  {"<= 4", 4}, {"> -1", -1},
        {"≤ ٣", 3},   {"007", 7},  {"0", 0},     {"5 mg", {}},   {"1e3", {}},   {"", {}},    {"   ", {}},
        {"abc", {}},  {".", {}},   {"-", {}},    {"1 000", {}},  {"1.2.3", {}}, {"--5", {}}, {"५", {}},
        {"5-", {}},   {"<", {}},   {"~5", {}},   {"5\n6", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Lab::number(u8(c.in)), c.value);
    }
}

TEST(LabFlags, NumberFlagsAtAndAroundTheLimits) {
    struct Case {
        const char* v;
        const char* flag;
    };
    // The ordinary range includes its ends, so 70 and 110 have no flag, while a critical limit
    // counts as soon as it is reached: 400 is HH and 40 is LL. "< 40" is judged as 40, and text
    // that gives no number gets no flag.
    const Case cases[] = {
        {"110", ""},   {"110.5", "H"}, {"70", ""},   {"69", "L"},   {"69.99", "L"}, {"400", "HH"},
        {"401", "HH"}, {"399.9", "H"}, {"40", "LL"}, {"39", "LL"},  {"40.1", "L"},  {"95", ""},
        {"", ""},      {"   ", ""},    {"5 mg", ""}, {"٤٠٠", "HH"}, {"< 40", "LL"}, {"high", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Lab::flagOf(numeric(c.v, 70, 110, 40, 400)), u8(c.flag));
    }
}

TEST(LabFlags, SingleLimitsAndOverlapsTakeTheFirstRuleThatHolds) {
    struct Case {
        LabValue value;
        const char* flag;
    };
    // A missing limit switches off just its own rule. Crossed limits make two rules hold at once:
    // with critical low 10 and critical high 5, the value 7 meets both 7 >= 5 and 7 <= 10, so the
    // order of the rules decides.
    const Case cases[] = {
        {numeric("10", {}, {}, {}, 10), "HH"},
        {numeric("11", {}, {}, {}, 10), "HH"},
        {numeric("9.9", {}, {}, {}, 10), ""},
        {numeric("-100", {}, {}, {}, 10), ""},
        {numeric("2", {}, {}, 2, {}), "LL"},
        {numeric("2.1", {}, {}, 2, {}), ""},
        {numeric("200", {}, 200, {}, {}), ""},
        {numeric("201", {}, 200, {}, {}), "H"},
        {numeric("3.5", 3.5, {}, {}, {}), ""},
        {numeric("3.4", 3.5, {}, {}, {}), "L"},
        // critical high below critical low: HH is tried first
        {numeric("7", {}, {}, 10, 5), "HH"},
        {numeric("3", {}, {}, 10, 5), "LL"},
        {numeric("10", {}, {}, 10, 5), "HH"},
        // high end below low end: H is tried before L
        {numeric("7", 10, 5, {}, {}), "H"},
        {numeric("4", 10, 5, {}, {}), "L"},
        {numeric("5", {}, {}, {}, {}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.v.toStdString() + " expect " + c.flag);
        EXPECT_EQ(Lab::flagOf(c.value), u8(c.flag));
    }
}

TEST(LabFlags, TextValuesAreAbnormalWhenTheyDifferFromTheNormalText) {
    struct Case {
        const char* v;
        const char* normal;
        const char* flag;
    };
    // Both texts are trimmed and compared without regard to case. If either is blank there is
    // nothing to compare, so the flag is empty and not A.
    const Case cases[] = {
        {"Negative", "Negative", ""},  {"negative", "Negative", ""}, {"  NEGATIVE ", " negative ", ""},
        {"Positive", "Negative", "A"}, {"سلبي", "سلبي", ""},         {"إيجابي", "سلبي", "A"},
        {"Positive", "", ""},          {"Positive", "   ", ""},      {"", "Negative", ""},
        {"  ", "Negative", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Lab::flagOf(textual(c.v, c.normal)), u8(c.flag));
    }
    // Ranges do not apply to text values.
    LabValue text = textual("999", "");
    text.hi = 5;
    text.ch = 10;
    // 999 is above both limits, so a range check would have given HH.
    EXPECT_EQ(Lab::flagOf(text), QString());
}

TEST(LabFormat, FmtWritesAtMostFourDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    // A result that rounds to zero loses its sign, so -0.00001 gives "0". An exact half moves away
    // from zero: 0.03125 gives 0.0313. Decimals such as 2.00005 have no exact double, and the
    // stored value decides: this one gives 2, while 1.00005 gives 1.0001.
    const Case cases[] = {
        {3.5, "3.5"},
        {10, "10"},
        {0.125, "0.125"},
        {2.00004, "2"},
        {-0.00001, "0"},
        {0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {1.23456, "1.2346"},
        {0.03125, "0.0313"},
        {-0.03125, "-0.0313"},
        {2.00005, "2"},
        {1.00005, "1.0001"},
        {9.99995, "10"},
        {99999.99995, "99999.9999"},
        {0.00005, "0.0001"},
        {123456789.5, "123456789.5"},
        {1e21, "1e+21"},
        {-400, "-400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lab::fmt(c.value), QString::fromLatin1(c.text));
    }
}

TEST(LabFormat, RangeText) {
    struct Case {
        LabValue value;
        const char* text;
    };
    // Bounds go through the same four-decimal form, so 10.00001 shows as 10. Critical limits alone
    // give no range. For a text value the normal text comes back untouched, blanks included.
    const Case cases[] = {
        {numeric("", {}, 200), "< 200"},    {numeric("", 3.5, {}), "> 3.5"},
        {numeric("", 3.5, 5), "3.5 – 5"},   {numeric("", 0.125, 10.00001), "0.125 – 10"},
        {numeric("", {}, {}, 40, 400), ""}, {textual("", "Negative"), "Negative"},
        {textual("", " nil "), " nil "},    {textual("", ""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lab::rangeText(c.value), u8(c.text));
    }
}

TEST(LabFormat, MarksAndCriticalFlags) {
    struct Case {
        const char* flag;
        const char* mark;
        bool critical;
    };
    // Flags match exactly, so lower-case "h" and the unknown "X" get no mark and are not critical.
    const Case cases[] = {{"H", "↑", false}, {"L", "↓", false}, {"HH", "↑↑", true}, {"LL", "↓↓", true},
                          {"A", "*", false}, {"", "", false},   {"h", "", false},   {"X", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(Lab::flagMark(u8(c.flag)), u8(c.mark));
        EXPECT_EQ(Lab::critical(u8(c.flag)), c.critical);
    }
}

TEST_F(LabWords, FlagTextIsArabicUnderArabicAndEnglishOtherwise) {
    struct Case {
        const char* flag;
        const char* arabic;
        const char* english;
    };
    // The four number flags repeat their mark before the word, but A goes without its star. An
    // unknown flag gives an empty text.
    const Case cases[] = {{"H", "↑ مرتفع", "↑ high"},
                          {"L", "↓ منخفض", "↓ low"},
                          {"HH", "↑↑ حرج", "↑↑ critical"},
                          {"LL", "↓↓ حرج", "↓↓ critical"},
                          {"A", "غير طبيعي", "abnormal"},
                          {"", "", ""},
                          {"Q", "", ""}};
    // "fr" shows that a language other than Arabic gets the English words, not the Arabic that the
    // fixture starts with.
    for (const char* lang : {"ar", "en", "fr"}) {
        use(lang);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(lang) + " " + c.flag);
            EXPECT_EQ(Lab::flagText(u8(c.flag)), u8(std::string(lang) == "ar" ? c.arabic : c.english));
        }
    }
}

TEST_F(LabWords, RenderWritesOneLinePerValueThenTheNote) {
    use("en");
    // The flag is set by hand below because render() prints the stored one. n is filled too, yet
    // the expected line shows just the display name.
    LabValue high = numeric("120", 70, 110, 40, 400);
    high.ne = QStringLiteral("Glucose");
    high.n = QStringLiteral("سكر");
    high.u = QStringLiteral("mg/dL");
    high.f = QStringLiteral("H");
    EXPECT_EQ(Lab::render({{high}, {}}), QStringLiteral("Glucose: 120 mg/dL  (70 – 110)  ↑ high"));

    LabValue plain = named("", "ESR", "12");
    LabValue text = textual("Positive", "Negative");
    text.f = QStringLiteral("A");
    // 2.5 is under the critical limit of 2.8 as well as the low limit of 3.5, but the expected
    // range shows the ordinary limits only.
    LabValue critical = numeric("2.5", 3.5, 5, 2.8);
    critical.n = QStringLiteral("K");
    critical.u = QStringLiteral("mmol/L");
    critical.f = QStringLiteral("LL");
    // Empty parts leave no trace: ESR has no unit, range or flag, so its line ends after the
    // number. Two blanks set off the range and the flag words, and one empty line comes before the
    // note.
    EXPECT_EQ(Lab::render({{high, plain, text, critical}, QStringLiteral("Repeat in a week.")}),
              QStringLiteral("Glucose: 120 mg/dL  (70 – 110)  ↑ high\n"
                             "ESR: 12\n"
                             "Protein: Positive  (Negative)  abnormal\n"
                             "K: 2.5 mmol/L  (3.5 – 5)  ↓↓ critical\n"
                             "\n"
                             "Repeat in a week."));
}

TEST_F(LabWords, RenderEdgeCases) {
    struct Case {
        LabSheet sheet;
        const char* text;
    };
    LabValue stale = numeric("900", 70, 110, 40, 400);  // out of range, but the stored flag is empty
    LabValue arabic = numeric("60", 70, 110);
    arabic.f = QStringLiteral("L");
    LabValue spaced = named("", "Note", "x  ");
    // The end of the text is trimmed but not its start, so the note keeps its leading blanks. A
    // blank note adds neither text nor an empty line.
    const Case cases[] = {
        {{{}, {}}, ""},
        {{{}, QStringLiteral("only a note")}, "only a note"},
        {{{}, QStringLiteral("  note with spaces \n")}, "  note with spaces"},
        {{{stale}, {}}, "Glucose: 900  (70 – 110)"},
        {{{arabic}, {}}, "Glucose: 60  (70 – 110)  ↓ منخفض"},
        {{{spaced}, {}}, "Note: x"},
        {{{spaced}, QStringLiteral(" ")}, "Note: x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lab::render(c.sheet), u8(c.text));
    }
}

TEST(LabClean, DropsEmptyAndNamelessValuesNormalisesAndFlagsAgain) {
    // Once its digits are read, this is 400 against a critical high of 400, so HH is expected. The
    // stray nt must go because this is a number value.
    LabValue arabicDigits = numeric(" ٤٠٠ ", 70, 110, 40, 400);
    arabicDigits.nt = QStringLiteral("stray");
    LabValue staleFlag = numeric("95", 70, 110);
    staleFlag.f = QStringLiteral("HH");
    // 5 would be above the high limit of 2, but with the unit the text is no number, so the stored
    // H has to be cleared.
    LabValue withUnit = numeric("5 mg", 1, 2);
    withUnit.f = QStringLiteral("H");
    LabValue blankValue = numeric("   ", 70, 110);
    // Both names must be blank for a value to be dropped; englishOnly below has just ne and stays.
    LabValue nameless = numeric("5", 1, 2);
    nameless.n = QStringLiteral("  ");
    nameless.ne = QString();
    LabValue text = textual("  positive ", "Negative");
    // All four limits are set to check that cleaning removes them from a text value.
    text.lo = 1;
    text.hi = 2;
    text.cl = 0;
    text.ch = 3;
    LabValue englishOnly = numeric("1,5", 1, 2);
    englishOnly.n.clear();
    englishOnly.ne = QStringLiteral("TSH");

    const LabSheet input{{arabicDigits, blankValue, staleFlag, nameless, withUnit, text, englishOnly},
                         QStringLiteral("  fasting sample \n")};
    const LabSheet before = input;
    const LabSheet out = Lab::clean(input);
    EXPECT_EQ(input, before);  // the argument is left as it was

    // Two of the seven values go, the blank one and the nameless one, and the rest keep their
    // order: 0 is arabicDigits, 1 staleFlag, 2 withUnit, 3 text and 4 englishOnly. The count must
    // hold before the list is indexed.
    ASSERT_EQ(out.values.size(), 5);
    EXPECT_EQ(out.values[0].v, QStringLiteral("400"));
    EXPECT_EQ(out.values[0].f, QStringLiteral("HH"));
    EXPECT_EQ(out.values[0].nt, QString());
    EXPECT_EQ(out.values[0].ch, 400.0);
    EXPECT_EQ(out.values[1].v, QStringLiteral("95"));
    EXPECT_EQ(out.values[1].f, QString());
    EXPECT_EQ(out.values[2].v, QStringLiteral("5 mg"));  // kept as typed, with no number and no flag
    EXPECT_EQ(out.values[2].f, QString());
    EXPECT_EQ(out.values[3].v, QStringLiteral("positive"));
    EXPECT_EQ(out.values[3].f, QStringLiteral("A"));
    EXPECT_FALSE(out.values[3].lo || out.values[3].hi || out.values[3].cl || out.values[3].ch);
    EXPECT_EQ(out.values[3].nt, QStringLiteral("Negative"));
    // "1,5" is read as 1.5, which lies between 1 and 2, hence no flag on the next line.
    EXPECT_EQ(out.values[4].v, QStringLiteral("1.5"));
    EXPECT_EQ(out.values[4].f, QString());
    EXPECT_EQ(out.note, QStringLiteral("fasting sample"));

    // Cleaning a cleaned sheet changes nothing.
    const LabSheet again = Lab::clean(out);
    EXPECT_EQ(again, out);
    EXPECT_EQ(again.encode(), out.encode());
}

// A normal text does not save a value whose own text is blank.
TEST(LabClean, SheetWithOnlyBlankValuesBecomesEmpty) {
    const LabSheet out = Lab::clean({{numeric("", 1, 2), textual(" ", "Negative")}, QStringLiteral("   ")});
    EXPECT_TRUE(out.values.isEmpty());
    EXPECT_EQ(out.note, QString());
    EXPECT_TRUE(out.isEmpty());
}

TEST(LabHistory, SeriesFollowEachKeyInTheOrderFirstMet) {
    // Newest first, as the store builds it.
    const QList<LabEntry> history = {
        {QStringLiteral("a3"),
         takenAt(20),
         {{named("t1", "Glucose", "130"), named("", "Ferritin", "40")}, {}}},
        {QStringLiteral("a2"), takenAt(10), {{named("t2", "HbA1c", "7.1"), named("t1", "سكر", "150")}, {}}},
        {QStringLiteral("a1"),
         takenAt(1),
         {{named("", "FERRITIN", "35"), named("t1", "Glucose", "170")}, {}}},
    };
    // Order follows first appearance: t1 and n:ferritin come from the newest entry. t2 is met in
    // the second one, so it is last although it stands before t1 there.
    const QList<LabSeries> series = Lab::series(history);
    ASSERT_EQ(series.size(), 3);

    // latest is the first reading met, which is the newest only because the history runs newest
    // first.
    EXPECT_EQ(series[0].latest.key(), QStringLiteral("t1"));
    EXPECT_EQ(series[0].latest.v, QStringLiteral("130"));
    ASSERT_EQ(series[0].points.size(), 3);
    EXPECT_EQ(series[0].points[0], (LabPoint{takenAt(20), named("t1", "Glucose", "130")}));
    // The name differs in this entry, but the shared id keeps it in the same series.
    EXPECT_EQ(series[0].points[1], (LabPoint{takenAt(10), named("t1", "سكر", "150")}));
    EXPECT_EQ(series[0].points[2].first, takenAt(1));

    // A test without an id is followed by its lower-cased name.
    EXPECT_EQ(series[1].latest.key(), QStringLiteral("n:ferritin"));
    ASSERT_EQ(series[1].points.size(), 2);
    EXPECT_EQ(series[1].points[1].second.v, QStringLiteral("35"));

    EXPECT_EQ(series[2].latest.key(), QStringLiteral("t2"));
    EXPECT_EQ(series[2].points.size(), 1);

    EXPECT_TRUE(Lab::series({}).isEmpty());
}

TEST(LabHistory, PreviousIsTheLatestEarlierReadingOfAnotherAppointment) {
    // The t1 readings differ in what should rule them out: the appointment, the instant or a blank
    // value. "older" holds the key twice, and the first of the two, 150, is the one to be found.
    const QList<LabEntry> history = {
        {QStringLiteral("now"), takenAt(20), {{named("t1", "Glucose", "130")}, {}}},
        {QStringLiteral("same-time"), takenAt(15), {{named("t1", "Glucose", "140")}, {}}},
        {QStringLiteral("blank"),
         takenAt(12),
         {{named("t1", "Glucose", "  "), named("t2", "HbA1c", "7")}, {}}},
        {QStringLiteral("older"),
         takenAt(10),
         {{named("t1", "Glucose", "150"), named("t1", "Glucose", "151")}, {}}},
        {QStringLiteral("oldest"), takenAt(1), {{named("t1", "Glucose", "170")}, {}}},
    };
    struct Case {
        const char* key;
        QDateTime time;
        const char* appt;
        std::optional<const char*> value;
    };
    // In the first row day 20 is the excluded appointment, day 15 is not strictly earlier and day
    // 12 is blank, which leaves day 10. In the third, 10:00 is after the 09:00 entry of the same
    // day, so that entry counts. In the fifth, 01:00 is before it, so 170 is next.
    const Case cases[] = {
        {"t1", takenAt(15), "now", "150"},    // the same instant and the blank reading are passed over
        {"t1", takenAt(20), "now", "140"},    // entries of the same appointment never count
        {"t1", takenAt(20, 10), "x", "130"},  // strictly earlier than the time
        {"t1", takenAt(10), "x", "170"},      // a result created at the same instant does not count
        {"t1", takenAt(10, 1), "older", "170"}, {"t1", takenAt(1), "x", {}},
        {"t2", takenAt(20), "now", "7"},        {"t3", takenAt(20), "now", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.time.toString(Qt::ISODate).toStdString() + " " + c.appt);
        const auto found = Lab::previous(history, u8(c.key), c.time, u8(c.appt));
        // Both sides must agree on presence before they are dereferenced below.
        ASSERT_EQ(found.has_value(), c.value.has_value());
        if (found) {
            EXPECT_EQ(found->second.v, u8(*c.value));
            EXPECT_LT(found->first, c.time);
        }
    }
}

TEST(LabHistory, TrendComparesTheNumbers) {
    struct Case {
        const char* now;
        const char* earlier;
        int trend;
    };
    // The result is the sign of now minus earlier on the parsed numbers: "< 5" against "6" is 5 -
    // 6, hence -1. It is also 0 when either side is no number, so 0 does not prove that the
    // readings are equal.
    const Case cases[] = {{"7", "7.0", 0},  {"8", "7", 1},    {"6.9", "7", -1}, {"٨", "7", 1},
                          {"< 5", "6", -1}, {"7", "high", 0}, {"", "7", 0},     {"7", "", 0},
                          {"5 mg", "1", 0}, {"1,5", "1.4", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " vs " + c.earlier);
        EXPECT_EQ(Lab::trend(numeric(c.now, {}, {}), numeric(c.earlier, {}, {})), c.trend);
    }
}

}  // namespace
