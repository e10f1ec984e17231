// Qt's own texts follow the application's language, from the system's Qt translations.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/l10n/l10n.h"
#include "core/l10n/qt_texts.h"
#include "support/async.h"

namespace {

using testing_support::run;

// Asks through Qt's own context, so the answer comes from the installed translators; with none
// that knows the text, translate returns the source word "Cancel".
QString qtCancel() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

struct QtTextsCase {
    const char* lang;
    const char* cancel;
};

TEST(QtTexts, EachLanguageGetsQtsOwnWordsAndEnglishDropsThem) {
    for (const QtTextsCase& c :
         {QtTextsCase{"ar", "\u0623\u0644\u063A\u0650"}, QtTextsCase{"fr", "Annuler"}}) {
        // The test needs Qt's translation files on the machine and stops here without them.
        ASSERT_TRUE(QtTexts::use(QString::fromLatin1(c.lang))) << c.lang << ": no Qt translation installed";
        EXPECT_EQ(QtTexts::lang(), QLatin1String(c.lang));
        EXPECT_EQ(qtCancel(), QString::fromUtf8(c.cancel)) << c.lang;
    }
    // English counts as a success, unlike an unknown language, which also ends in English but
    // returns false.
    ASSERT_TRUE(QtTexts::use(QStringLiteral("en")));
    EXPECT_EQ(QtTexts::lang(), QStringLiteral("en"));
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
}

TEST(QtTexts, ALanguageWithoutATranslationLeavesQtInEnglish) {
    ASSERT_TRUE(QtTexts::use(QStringLiteral("ar")));
    EXPECT_FALSE(QtTexts::use(QStringLiteral("xx")));
    EXPECT_EQ(QtTexts::lang(), QStringLiteral("en"));
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
}

TEST(QtTexts, AChangeOfTheApplicationsLanguageChangesQtsBeforeTheScreensHearOfIt) {
    const QString before = L::lang();
    run(L::setLang(QStringLiteral("en")));
    // Called before the screen connects: Qt runs slots in the order of their connection, and the
    // screen must already find the new words.
    QtTexts::follow();
    QString heard;
    QObject screen;
    // screen is destroyed before heard, which ends the connection before the captured reference
    // could dangle.
    QObject::connect(L::changed(), &Notifier::changed, &screen, [&heard] { heard = qtCancel(); });
    run(L::setLang(QStringLiteral("ar")));
    EXPECT_EQ(QtTexts::lang(), QStringLiteral("ar"));
    EXPECT_EQ(heard, QString::fromUtf8("\u0623\u0644\u063A\u0650"));
    run(L::setLang(QStringLiteral("fr")));
    EXPECT_EQ(heard, QStringLiteral("Annuler"));
    run(L::setLang(QStringLiteral("en")));
    EXPECT_EQ(heard, QStringLiteral("Cancel"));
    // No fixture restores the language in this suite, so the test does it itself.
    run(L::setLang(before));
}

}  // namespace
