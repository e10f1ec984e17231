// The consent chooser's cards read their forms' titles whole at the widths the sheet is opened at.
#include "ui/pages/consent/consent_chooser.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/kit_text.h"
#include "support/async.h"
#include "support/pictures.h"

namespace {

using testing_support::run;

// Lays out the chooser's content at two widths in three languages and asks each title whether it
// was cut. The sample forms take their titles from the translations, so the lengths measured are
// those of the real starter texts.
QList<ConsentForm> starterLikeForms() {
    QList<ConsentForm> forms;
    for (const char* id : {"s1", "s2", "s3"}) {
        ConsentForm f;
        f.id = QString::fromLatin1(id);
        const QString key = QStringLiteral("consent.") + f.id + QStringLiteral(".title");
        f.title = L::tIn(QStringLiteral("ar"), key);
        f.titleEn = L::tIn(QStringLiteral("en"), key);
        forms << f;
    }
    return forms;
}

TEST(ConsentChooser, EveryCardShowsItsWholeTitle) {
    for (const int width : {800, 420}) {
        for (const char* lang : {"ar", "en", "fr"}) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(width));
            // The language comes first because both the content and the frame's direction below
            // depend on it.
            run(L::setLang(QString::fromLatin1(lang)));
            QWidget frame;
            frame.setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
            auto* content =
                consent_chooser::content(starterLikeForms(), width, [](consent_chooser::Choice) {});
            // The frame owns the content from here on, so both are destroyed at the end of each
            // round.
            content->setParent(&frame);
            frame.resize(width, 520);
            content->resize(width, 520);
            frame.show();
            // Lets the event loop lay out and paint the shown frame before the titles are asked
            // whether they are cut.
            QTest::qWait(20);
            for (const char* id : {"s1", "s2", "s3"}) {
                auto* title =
                    frame.findChild<KitText*>(QStringLiteral("consentForm-%1-title").arg(QLatin1String(id)));
                ASSERT_NE(title, nullptr) << id;
                EXPECT_FALSE(title->cut()) << title->text().toStdString();
            }
            // The picture's name holds the language but not the width, so only the wide round
            // saves one.
            if (width == 800)
                EXPECT_FALSE(pictures::save(frame.grab().toImage(), QStringLiteral("consent"),
                                            QStringLiteral("chooser"), QString::fromLatin1(lang))
                                 .isEmpty());
        }
    }
    // Leaves English set for tests that run later in the same process.
    run(L::setLang(QStringLiteral("en")));
}

}  // namespace
