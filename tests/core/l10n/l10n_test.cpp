/*
 * Checks the text lookup of L from a key to the words shown: the plural form, the language's
 * column, the placeholders and the short or long wording. L keeps the language and the quick mode
 * as shared state, so the fixture puts both back around each test and a test may leave them
 * changed. A counted text goes from a family and a count to a composed key such as "users.n.few",
 * and then to a text filled with the values. The expected texts are full wordings, so rewording a
 * tested entry means changing it here too.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "support/async.h"

using testing_support::run;

namespace {

// Every test starts and ends in Arabic with the quick mode off.
class L10nTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    // GoogleTest calls this even when an ASSERT has cut the body short, so a failed test does not
    // pass its language or quick mode on.
    void TearDown() override { reset(); }
    static void reset() {
        L::setQuick(false);
        run(L::setLang(QStringLiteral("ar")));
    }
    // run carries the asynchronous setLang to its end, so the next line already reads texts in the
    // new language.
    static void use(const char* lang) { run(L::setLang(QString::fromLatin1(lang))); }
};

struct PluralCase {
    long long count;
    const char* form;
};

TEST_F(L10nTest, ArabicPluralFormsFollowTheCountModulo100) {
    // 0, 1 and 2 are matched as whole numbers, so 101 and 102 give "other" although they end in 01
    // and 02. From 3 on the last two digits decide: 110 leaves 10 and gives "few", 199 leaves 99
    // and gives "many", 100 leaves 0 and gives "other".
    const PluralCase cases[] = {{0, "zero"},    {1, "one"},     {2, "two"},     {3, "few"},   {11, "many"},
                                {100, "other"}, {101, "other"}, {102, "other"}, {110, "few"}, {199, "many"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const QString form = QString::fromLatin1(c.form);
        // A family that is not in the table shows the composed key, which names the form chosen.
        EXPECT_EQ(L::n(QStringLiteral("x"), c.count), QStringLiteral("x.") + form);
        // A family that is in the table gives that form's text filled with the count.
        const QString text = L::n(QStringLiteral("users.n"), c.count);
        EXPECT_EQ(text, L::f(QStringLiteral("users.n.") + form, {c.count}));
        // Guards the check above: with the entry missing, both calls would return the key and
        // agree without any text being found.
        EXPECT_NE(text, QStringLiteral("users.n.") + form);
    }
}

TEST_F(L10nTest, EnglishAndFrenchFollowTheirOwnPluralRules) {
    struct Case {
        const char* lang;
        long long count;
        const char* form;
    };
    // English: one for 1 alone; French: one for 0 and 1, many for whole millions.
    const Case cases[] = {{"en", 0, "other"},      {"en", 1, "one"},        {"en", 2, "other"},
                          {"en", 21, "other"},     {"en", 101, "other"},    {"fr", 0, "one"},
                          {"fr", 1, "one"},        {"fr", 2, "other"},      {"fr", 21, "other"},
                          {"fr", 1000000, "many"}, {"fr", 1000001, "other"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.count));
        // Asked before the switch below, so the answer has to come from the language given: in the
        // first row the screen is still in Arabic.
        EXPECT_EQ(L::pluralForm(QString::fromLatin1(c.lang), c.count), QString::fromLatin1(c.form));
        use(c.lang);
        EXPECT_EQ(L::n(QStringLiteral("x"), c.count), QStringLiteral("x.") + QString::fromLatin1(c.form));
    }
}

// What a user reads for a count, in each language.
TEST_F(L10nTest, CountedTextsAgreeWithTheirNumber) {
    struct Case {
        const char* lang;
        const char* key;
        long long count;
        const char* text;
    };
    // Zero is where the languages part: English takes "other" ("0 drugs"), French takes "one" ("0
    // médicament") and Arabic has a wording without a number. Arabic also says 1 and 2 in words,
    // while 3, 11 and 100 keep their digits and change the noun.
    const Case cases[] = {
        {"en", "qk.drugsN", 1, "1 drug"},
        {"en", "qk.drugsN", 2, "2 drugs"},
        {"en", "qk.drugsN", 0, "0 drugs"},
        {"fr", "qk.drugsN", 0, "0 médicament"},
        {"fr", "qk.drugsN", 1, "1 médicament"},
        {"fr", "qk.drugsN", 2, "2 médicaments"},
        {"ar", "qk.drugsN", 0, "لا أدوية"},
        {"ar", "qk.drugsN", 1, "دواء واحد"},
        {"ar", "qk.drugsN", 2, "دواءان"},
        {"ar", "qk.drugsN", 3, "3 أدوية"},
        {"ar", "qk.drugsN", 11, "11 دواءً"},
        {"ar", "qk.drugsN", 100, "100 دواء"},
        {"en", "qk.oldestFirst", 1, "1 patient · oldest paid first"},
        {"en", "qk.oldestFirst", 4, "4 patients · oldest paid first"},
        {"fr", "qk.oldestFirst", 1, "1 patient · le plus ancien payé d'abord"},
        {"ar", "qk.oldestFirst", 1, "مريض واحد · يُسدَّد الأقدم أولًا"},
        {"en", "med.tdDuePatients", 1, "Owed by 1 patient"},
        {"en", "med.tdDuePatients", 3, "Owed by 3 patients"},
        {"fr", "med.tdDuePatients", 1, "Dû par 1 patient"},
        {"ar", "med.tdDuePatients", 2, "مستحق على مريضَين"},
        {"ar", "med.tdDuePatients", 5, "مستحق على 5 مرضى"},
        {"en", "pin.wrong", 1, "Wrong PIN. 1 try left."},
        {"fr", "pin.wrong", 3, "Code PIN erroné. Il reste 3 essais."},
        {"fr", "users.n", 0, "0 utilisateur"},
        {"en", "users.n", 0, "0 users"},
        {"fr", "consent.uses", 0, "Utilisé 0 fois"},
        {"en", "svc.syncSent", 1, "1 transaction posted to the server and cleared from the device"},
        {"en", "svc.syncSent", 2, "2 transactions posted to the server and cleared from the device"},
        {"fr", "svc.syncSent", 1, "1 opération envoyée au serveur et retirée de l'appareil"},
        {"fr", "svc.syncSent", 5, "5 opérations envoyées au serveur et retirées de l'appareil"},
        {"ar", "svc.syncSent", 1, "أُرسلت حركة واحدة إلى الخادم وحُذفت من الجهاز"},
        {"ar", "svc.syncSent", 2, "أُرسلت حركتان إلى الخادم وحُذفتا من الجهاز"},
        {"ar", "svc.syncSent", 3, "أُرسلت 3 حركات إلى الخادم وحُذفت من الجهاز"},
        {"ar", "svc.syncSent", 11, "أُرسلت 11 حركة إلى الخادم وحُذفت من الجهاز"},
        {"fr", "dash.left", 1, "1 restant"},
        {"fr", "dash.left", 4, "4 restants"},
        {"en", "dash.left", 1, "1 left"},
        {"fr", "qk.newToday", 1, "Aujourd'hui : 1 nouveau"},
        {"fr", "qk.newToday", 2, "Aujourd'hui : 2 nouveaux"},
        {"ar", "qk.newToday", 3, "اليوم: 3 جدد"},
        {"en", "acct.signOutPending", 1,
         "1 change is still waiting to upload to the server. Connect and let it upload, then sign out."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.key + " " + std::to_string(c.count));
        // n has no language argument here and reads the current one, so the switch comes first in
        // each round.
        use(c.lang);
        EXPECT_EQ(L::n(QString::fromLatin1(c.key), c.count), QString::fromUtf8(c.text));
    }
}

// The quick mode's short wordings have their plural forms too.
TEST_F(L10nTest, ShortWordingsOfCountedTextsAgreeWithTheirNumber) {
    use("en");
    // From here n prefers the short wording of the composed key. The count still chooses the form,
    // so 1 gives "transaction" and 3 gives "transactions".
    L::setQuick(true);
    EXPECT_EQ(L::n(QStringLiteral("login.switchBlocked"), 1),
              "Cannot change the server: 1 transaction not synced yet");
    EXPECT_EQ(L::n(QStringLiteral("login.switchBlocked"), 3),
              "Cannot change the server: 3 transactions not synced yet");
    use("ar");
    EXPECT_EQ(L::n(QStringLiteral("acct.signOutPending"), 2), "حركتان لم تُرفعا بعد: زامن قبل الخروج.");
    L::setQuick(false);
}

// The form follows the count even when the count is not the first placeholder, on screen and in a
// document's own language.
TEST_F(L10nTest, CountedTextsWithSeveralPlaceholders) {
    use("en");
    // nf takes the count apart from the values: the count picks the form, the list fills the
    // placeholders. The 1 is therefore given twice, once to get "row was" and once to be printed.
    EXPECT_EQ(L::nf(QStringLiteral("prn.rowsCut"), 1, {1, 500}),
              "1 row was not printed: a design prints at most 500 pages.");
    EXPECT_EQ(L::nf(QStringLiteral("qk.repeatSub"), 2, {2, QStringLiteral("Amoxicillin")}),
              "2 drugs · Amoxicillin");
    EXPECT_EQ(L::nIn(QStringLiteral("fr"), QStringLiteral("med.ageMonths"), 1, {1}), "1 mois");
    // The sync's summary counts its refusals, the second placeholder.
    use("fr");
    // The count 1 is that of the second value, so "refusée" is singular although 3 were sent.
    EXPECT_EQ(L::nf(QStringLiteral("svc.syncPartial"), 1, {3, 1}),
              "Envoyées : 3 ; 1 refusée par le serveur — conservée sur l'appareil avec le motif");
    EXPECT_EQ(L::nf(QStringLiteral("svc.syncPartial"), 2, {1, 2}),
              "Envoyées : 1 ; 2 refusées par le serveur — conservées sur l'appareil avec le motif");
    // The value is itself a counted text, built first and put in whole. Both calls get the same
    // count so that their forms agree.
    EXPECT_EQ(L::nf(QStringLiteral("st.ofAppts"), 1, {L::n(QStringLiteral("book.appts"), 1)}),
              "Sur 1 rendez-vous terminé ou manqué");
    EXPECT_EQ(L::nf(QStringLiteral("st.ofAppts"), 0, {L::n(QStringLiteral("book.appts"), 0)}),
              "Sur 0 rendez-vous terminé ou manqué");
    use("ar");
    EXPECT_EQ(L::nf(QStringLiteral("svc.syncPartial"), 2, {0, 2}),
              "أُرسل 0، ورفض الخادم 2 — محفوظتان على الجهاز مع السبب");
    // Arabic's zero form of the count says "no appointments": the sentence is then said whole, not
    // as "of no appointments".
    EXPECT_EQ(L::nf(QStringLiteral("st.ofAppts"), 0, {L::n(QStringLiteral("book.appts"), 0)}),
              "لا مواعيد مكتملة أو فائتة");
    use("en");
    EXPECT_EQ(L::nf(QStringLiteral("st.ofAppts"), 0, {L::n(QStringLiteral("book.appts"), 0)}),
              "Of 0 appointments done or missed");
    EXPECT_EQ(L::nIn(QStringLiteral("ar"), QStringLiteral("med.ageYears"), 2, {2}), "سنتان");
    EXPECT_EQ(L::nIn(QStringLiteral("en"), QStringLiteral("med.ageYears"), 5, {5}), "5 yrs");
    EXPECT_EQ(L::nf(QStringLiteral("clm.createAsk"), 1, {"Alpha", "Mar 2024", 1, "800"}),
              "A claim batch for \"Alpha\" for Mar 2024: 1 bill, 800. Create it?");
}

TEST_F(L10nTest, CountedTextTakesTheGivenArgumentInsteadOfTheCount) {
    use("en");
    // The 5 still picks the "other" form; the third argument only takes the number's place in the
    // text.
    EXPECT_EQ(L::n(QStringLiteral("users.n"), 5, QStringLiteral("five")), "five users");
    EXPECT_EQ(L::n(QStringLiteral("users.n"), 5), "5 users");
}

TEST_F(L10nTest, MissingKeysShowTheKeyItself) {
    EXPECT_EQ(L::t(QStringLiteral("no.such.key")), "no.such.key");
    // The missing key serves as the pattern too, so its own {0} is filled with 7.
    EXPECT_EQ(L::f(QStringLiteral("no.such {0}"), {7}), "no.such 7");
    EXPECT_EQ(L::tIn(QStringLiteral("fr"), QStringLiteral("no.such.key")), "no.such.key");
    EXPECT_EQ(L::long_(QStringLiteral("no.such.key")), "no.such.key");
    // The key shown carries its form suffix: 11 in Arabic gives "many".
    EXPECT_EQ(L::n(QStringLiteral("book.appts.missing"), 11), "book.appts.missing.many");
    L::setQuick(true);
    EXPECT_EQ(L::t(QStringLiteral("no.such.key")), "no.such.key");
}

TEST_F(L10nTest, AppMarkerBecomesTheProductName) {
    use("en");
    EXPECT_EQ(L::t(QStringLiteral("login.appTitle")), "NUV Clinic");
    EXPECT_EQ(L::t(QStringLiteral("wel.signIn")), "Already have a NUV Clinic account? Sign in");
    EXPECT_EQ(L::tIn(QStringLiteral("ar"), QStringLiteral("login.appTitle")), "NUV Clinic");
}

TEST_F(L10nTest, LanguageSelectsTheColumn) {
    EXPECT_EQ(L::lang(), "ar");
    EXPECT_TRUE(L::isRtl());
    EXPECT_EQ(L::t(QStringLiteral("theme.title")), "المظهر");
    use("en");
    EXPECT_FALSE(L::isRtl());
    EXPECT_EQ(L::t(QStringLiteral("theme.title")), "Appearance");
    use("fr");
    EXPECT_EQ(L::t(QStringLiteral("theme.title")), "Apparence");
}

TEST_F(L10nTest, SetLangNormalisesStoresAndNotifies) {
    // The spy counts only signals sent after it is made, so the fixture's own reset is left out.
    QSignalSpy spy(L::changed(), &Notifier::changed);
    use("en");
    EXPECT_EQ(spy.count(), 1);
    Prefs* prefs = run(Prefs::instance());
    EXPECT_EQ(prefs->getString(QStringLiteral("AppLang")), QStringLiteral("en"));

    // An unknown language becomes Arabic before it is stored, so the preference holds "ar" and not
    // "de". Coming from English this is a real change and sends the second signal.
    use("de");
    EXPECT_EQ(L::lang(), "ar");
    EXPECT_EQ(prefs->getString(QStringLiteral("AppLang")), QStringLiteral("ar"));
    EXPECT_EQ(spy.count(), 2);

    use("ar");  // no change, no rebuild
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(L10nTest, LoadReadsTheStoredLanguage) {
    Prefs* prefs = run(Prefs::instance());
    // Only the exact lower-case codes count: "EN" falls back to Arabic like "xx". Its row follows
    // "en", so the fallback shows as a change of language.
    const struct {
        const char* stored;
        const char* lang;
    } cases[] = {{"fr", "fr"}, {"en", "en"}, {"EN", "ar"}, {"xx", "ar"}, {"", "ar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written straight to the preference, past setLang, so the current language changes only
        // when load reads it.
        run(prefs->setString(QStringLiteral("AppLang"), QString::fromLatin1(c.stored)));
        run(L::load());
        EXPECT_EQ(L::lang(), QString::fromLatin1(c.lang));
    }
    // The last row ended in Arabic, where a load that did nothing would pass unnoticed. setLang
    // also stores "en", so the removal has to come after it.
    use("en");
    run(prefs->remove(QStringLiteral("AppLang")));
    run(L::load());
    EXPECT_EQ(L::lang(), "ar");
}

TEST_F(L10nTest, FillReplacesEachPlaceholderOnceInOnePass) {
    // An argument that holds a placeholder is not replaced again by a later argument.
    EXPECT_EQ(L::fill(QStringLiteral("{0} and {1}"), {QStringLiteral("{1}"), QStringLiteral("b")}),
              "{1} and b");
    // Values are taken by number, not by position: {1} stands first and receives the second value.
    // Each value is its placeholder's own text, so the result equals the pattern.
    EXPECT_EQ(L::fill(QStringLiteral("{1}{0}"), {QStringLiteral("{0}"), QStringLiteral("{1}")}), "{1}{0}");
    // Missing arguments leave the placeholder; surplus ones are ignored; null is empty.
    EXPECT_EQ(L::fill(QStringLiteral("{0}/{1}/{3}"), {QVariant(), 2}), "/2/{3}");
    EXPECT_EQ(L::fill(QStringLiteral("{0}"), {1, 2, 3}), "1");
    // Numbers in their standard text forms.
    EXPECT_EQ(L::fill(QStringLiteral("{0} {1} {2}"), {42, 2.5, -7LL}), "42 2.5 -7");
    // Braces that are no placeholder stay.
    EXPECT_EQ(L::fill(QStringLiteral("{a} {} {0"), {1}), "{a} {} {0");
}

TEST_F(L10nTest, AppMarkerInsideAnArgumentIsKept) {
    use("en");
    // The marker is replaced in the table's text only; a value that happens to read {app} appears
    // as typed.
    EXPECT_EQ(L::f(QStringLiteral("users.newPassFor"), {QStringLiteral("{app}")}),
              "A new password for {app} (at least 6 characters):");
    // The value "{1}" is left alone, while the {1} of the text itself becomes 3.
    EXPECT_EQ(L::f(QStringLiteral("users.count"), {QStringLiteral("{1}"), 3}), "{1} · stopped: 3");
}

TEST_F(L10nTest, QuickModeUsesShortTextsFirst) {
    use("en");
    const QString key = QStringLiteral("svc.syncSent.other");
    const QString longText = L::t(key);
    // The answer depends on the mode: the same key gives true once the quick mode is on.
    EXPECT_FALSE(L::hasShort(key));
    L::setQuick(true);
    EXPECT_TRUE(L::hasShort(key));
    EXPECT_FALSE(L::hasShort(QStringLiteral("theme.title")));
    EXPECT_EQ(L::t(key), "{0} transactions posted to the server");
    // long_ and tIn pass over the quick mode, so the full wording stays within reach while short
    // texts are shown.
    EXPECT_EQ(L::long_(key), longText);
    EXPECT_EQ(L::tIn(QStringLiteral("en"), key), longText);
    // A counted text takes the short wording of its form.
    EXPECT_EQ(L::n(QStringLiteral("svc.syncSent"), 1), "1 transaction posted to the server");
    EXPECT_EQ(L::n(QStringLiteral("svc.syncSent"), 3), "3 transactions posted to the server");
    // A key without a short text keeps its main text.
    EXPECT_EQ(L::t(QStringLiteral("theme.title")), "Appearance");
}

TEST_F(L10nTest, LongOfCarriesTheValuesBack) {
    use("en");
    // longOf works back from a text on screen: it finds the short wording that the text fits and
    // returns the long one with the same values, here 3 and 1.
    const QString shown = L::nf(QStringLiteral("svc.syncPartial"), 1, {3, 1});
    EXPECT_FALSE(L::longOf(shown).has_value());  // quick mode off
    L::setQuick(true);
    const QString quickShown = L::nf(QStringLiteral("svc.syncPartial"), 1, {3, 1});
    EXPECT_EQ(quickShown, "3 posted, 1 rejected");
    EXPECT_EQ(L::longOf(quickShown),
              QStringLiteral("3 posted, 1 rejected by the server — kept on the device with the reason"));

    // A value with brackets has to come back unchanged, although brackets have a meaning of their
    // own in a regular expression.
    const QString silent =
        L::f(QStringLiteral("win.silentFail"), {QStringLiteral("Desk (A4)"), QStringLiteral("off")});
    EXPECT_EQ(L::longOf(silent),
              QStringLiteral("Printing on \"Desk (A4)\" failed (off). Open the print dialog instead?"));

    // An empty optional, not an empty text, says that there is no longer wording: for an unknown
    // text, an empty one and one that is long already.
    EXPECT_FALSE(L::longOf(QStringLiteral("Not a short text")).has_value());
    EXPECT_FALSE(L::longOf(QString()).has_value());
    EXPECT_FALSE(L::longOf(L::long_(QStringLiteral("svc.syncSent.other"))).has_value());

    use("fr");
    // One count for each of two French forms, so the long wording must return in the form that was
    // shown. The quick mode stays on through the change of language.
    for (const long long count : {1LL, 4LL}) {
        const QString fr = L::n(QStringLiteral("svc.syncSent"), count);
        EXPECT_EQ(L::longOf(fr),
                  L::nIn(QStringLiteral("fr"), QStringLiteral("svc.syncSent"), count, {count}));
    }
    EXPECT_EQ(L::longOf(QStringLiteral("1 opération envoyée au serveur")),
              "1 opération envoyée au serveur et retirée de l'appareil");
    // No call above produced this sentence, so the 3 and the 1 can come from its words alone.
    EXPECT_EQ(L::longOf(QStringLiteral("Envoyées : 3 ; 1 refusée")),
              "Envoyées : 3 ; 1 refusée par le serveur — conservée sur l'appareil avec le motif");
    EXPECT_FALSE(L::longOf(quickShown).has_value());  // the English wording is no French short text
}

TEST_F(L10nTest, ShortPatternCapturesTheFirstOccurrenceOnly) {
    // {0} stands twice: its first place becomes the group a0, the second matches text without
    // capturing it and need not be equal. Two groups of one name would make the expression invalid
    // by default.
    const QRegularExpression re = L::shortPattern(QStringLiteral("{0} (then {0}) and {1}?"));
    ASSERT_TRUE(re.isValid());
    auto m = re.match(QStringLiteral("a (then b) and c?"));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(QStringLiteral("a0")), "a");
    EXPECT_EQ(m.captured(QStringLiteral("a1")), "c");
    // The literal parts are escaped and the whole text must match, across line breaks.
    EXPECT_FALSE(re.match(QStringLiteral("a Xthen b) and c?")).hasMatch());
    EXPECT_FALSE(re.match(QStringLiteral("a (then b) and c? more")).hasMatch());
    EXPECT_TRUE(L::shortPattern(QStringLiteral("x {0}")).match(QStringLiteral("x one\ntwo")).hasMatch());
}

TEST_F(L10nTest, TextsInAGivenLanguage) {
    EXPECT_EQ(L::tIn(QStringLiteral("en"), QStringLiteral("theme.title")), "Appearance");
    EXPECT_EQ(L::tIn(QStringLiteral("fr"), QStringLiteral("theme.title")), "Apparence");
    // An unknown language reads the Arabic column, the same fallback as in setLang.
    EXPECT_EQ(L::tIn(QStringLiteral("de"), QStringLiteral("theme.title")), "المظهر");
    EXPECT_EQ(L::fIn(QStringLiteral("en"), QStringLiteral("theme.now"), {QStringLiteral("Navy")}),
              "Appearance: Navy");
    EXPECT_EQ(L::fIn(QStringLiteral("fr"), QStringLiteral("users.newPassFor"), {QStringLiteral("Sara")}),
              "Un nouveau mot de passe pour Sara (au moins 6 caractères) :");
    EXPECT_EQ(L::lang(), "ar");  // the screen's language is untouched
}

}  // namespace
