/*
 * Checks that a prescription phrase written in Arabic, English or French can be shown in any of
 * the three. The first test walks the whole table and compares folded texts, so case and accents
 * do not count; the second pins exact results, including texts that must come back as typed.
 */
#include "core/l10n/rx_phrases.h"

#include <gtest/gtest.h>

#include "core/text/name_fold.h"

#include "support/utf8.h"

namespace {

// The order matches the forms that _all returns, since one index reads both.
const char* const kRxPhraseLangs[] = {"ar", "en", "fr"};

TEST(RxPhrases, EachPhraseReadsInEveryLanguageFromAnyOfItsWritings) {
    // Keeps the loop below from passing on an empty or cut table.
    ASSERT_GT(rx_phrases::_count(), 100);
    for (int i = 0; i < rx_phrases::_count(); ++i) {
        const QStringList forms = rx_phrases::_all(i);
        for (const QString& written : forms)
            for (int l = 0; l < 3; ++l)
                // A writing that two phrases shared would give the other phrase's form here.
                EXPECT_EQ(name_fold::fold(rx_phrases::in(QString::fromLatin1(kRxPhraseLangs[l]), written)),
                          name_fold::fold(forms[l]))
                    << written.toStdString() << " in " << kRxPhraseLangs[l];
    }
}

TEST(RxPhrases, CaseAccentsAndBlanksAroundDoNotHideAPhraseAndOtherTextStaysAsTyped) {
    // A phrase is recognised only as a whole: "3× daily" stays as typed although it holds a known
    // word.
    const struct {
        const char* lang;
        const char* text;
        const char* shown;
    } cases[] = {
        {"fr", " 3 TIMES DAILY ", "3 fois par jour"},
        {"ar", "Twice daily", "مرتين يوميًا"},
        {"en", "gelule", "Capsule"},
        {"en", "once DAILY", "once DAILY"},        // already English: as written
        {"fr", "مرة يوميا", "Une fois par jour"},  // without its tanween
        {"fr", "3× daily", "3× daily"},
        {"ar", "when febrile", "when febrile"},
        {"fr", "5 ml", "5 ml"},
        {"ar", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rx_phrases::in(c.lang, u8(c.text)), u8(c.shown)) << c.text;
}

}  // namespace
