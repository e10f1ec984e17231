// The letterhead section of the settings page against the clinic server stand-in: where it stands and
// for which sessions, its closed summary, the form inside it keeping what was typed across the page's
// redraws and a language change, and a save through it that the summary then shows.
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

#include "data/local/app_session.h"
#include "nuv_ui/controls/picker.h"
#include "print/printers/printer_settings.h"
#include "support/pictures.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/settings/settings_page.h"
#include "ui/pages/letterhead/letterhead_editor.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

class LetterheadSection : public AdminUiTest {
  protected:
    // The base set-up comes first, and the load is waited for, so the printer settings are in
    // place before a test builds the page.
    void SetUp() override {
        AdminUiTest::SetUp();
        run(PrinterSettings::load());
    }
    SettingsPage* openSettings() {
        // The page gets its printer names from this function, so no real printer is needed. The
        // names arrive later: a non-empty hint marks their arrival, and the events processed after
        // it let the redraw they cause finish before a test looks up widgets.
        auto* page = open(new SettingsPage([] { return QStringList{QStringLiteral("Zebra ZD220")}; }));
        EXPECT_TRUE(waitFor([page] { return !page->printersHint().isEmpty(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // The ids of the page's sections, top to bottom.
    QStringList sectionOrder() {
        QList<QWidget*> cards;
        for (QWidget* w : nav->top()->findChildren<QWidget*>())
            if (w->objectName().startsWith(QStringLiteral("foldCard-")) && w->isVisible()) cards.append(w);
        // findChildren follows the object tree, which need not match the screen, so the cards are
        // sorted by their global y.
        std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        QStringList ids;
        // The prefix "foldCard-" is nine characters long, so "foldCard-letterhead" gives
        // "letterhead".
        for (QWidget* w : cards) ids.append(w->objectName().mid(9));
        return ids;
    }
    // The summary label is sought within the letterhead card, since the name "fold-summary" does
    // not say which section it belongs to. A missing card or label gives a marker text, so a
    // comparison fails readably instead of crashing.
    QString summary() {
        QWidget* card = nav->top()->findChild<QWidget*>(QStringLiteral("foldCard-letterhead"));
        auto* text = card ? card->findChild<KitText*>(QStringLiteral("fold-summary")) : nullptr;
        return text ? text->text() : QStringLiteral("<no summary>");
    }
    // The tap toggles the section, so this must be called while it is closed; a second call would
    // fold it again. The result is null when no editor appeared, which callers must check.
    LetterheadEditor* openSection() {
        tapKey(QStringLiteral("fold-letterhead"));
        auto* editor = find<LetterheadEditor>(QStringLiteral("letterheadEditor"));
        if (editor) scrollTo(editor);
        return editor;
    }
    void scrollTo(QWidget* w) {
        if (auto* area = nav->top()->findChild<QScrollArea*>()) {
            // The section's head at the top of the view.
            const QPoint at = w->mapTo(area->widget(), QPoint(0, 0));
            // Eight pixels of space stay above the widget; the scroll bar itself holds the value
            // within its range.
            area->verticalScrollBar()->setValue(at.y() - 8);
            QCoreApplication::processEvents();
        }
    }
    // The window in English and in Arabic, scrolled to the letterhead section, as
    // pictures/admin/<name>-<lang>.png.
    void sectionPictures(const QString& name) {
        for (const char* lang : {"en", "ar"}) {
            run(L::setLang(QString::fromLatin1(lang)));
            window.setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                 : Qt::LeftToRight);
            // The new texts come only with relabel, and the card is looked up after it because the
            // redraw may have replaced the earlier one.
            relabel();
            QTest::qWait(30);
            if (QWidget* card = nav->top()->findChild<QWidget*>(QStringLiteral("foldCard-letterhead")))
                scrollTo(card);
            QTest::qWait(30);
            EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("admin"), name,
                                        QString::fromLatin1(lang))
                             .isEmpty())
                << name.toStdString();
        }
        // Back to English and left to right whatever the language was before, so a caller that was
        // in Arabic goes on in English.
        run(L::setLang(QStringLiteral("en")));
        window.setLayoutDirection(Qt::LeftToRight);
        relabel();
    }
    // Accepts a null editor, so the result of a failed lookup can be passed straight in and shows
    // up as "<no field>".
    static QString typed(LetterheadEditor* editor, const char* key) {
        auto* f = editor ? editor->findChild<Field*>(QString::fromLatin1(key)) : nullptr;
        return f ? f->text() : QStringLiteral("<no field>");
    }
};

TEST_F(LetterheadSection, StandsClosedAfterTheFontWithTheClinicsTitleAndOpensOnTheForm) {
    signIn();
    openSettings();
    const QStringList order = sectionOrder();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.back(), QStringLiteral("letterhead"));
    ASSERT_GE(order.size(), 2);
    // The size check above keeps this index in range: with two sections it reads index 0.
    EXPECT_EQ(order[order.size() - 2], QStringLiteral("font"));
    EXPECT_EQ(summary(), QStringLiteral("Al-Noor Clinic"));
    // The editor must not exist at all while the section is closed, not merely be hidden.
    EXPECT_EQ(nav->top()->findChild<LetterheadEditor*>(), nullptr) << "the section opens closed";
    LetterheadEditor* editor = openSection();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(typed(editor, "lhTitle"), QStringLiteral("Al-Noor Clinic"));
    EXPECT_NE(find(QStringLiteral("lhSave")), nullptr);
    EXPECT_NE(find(QStringLiteral("lhPreview")), nullptr);
    sectionPictures(QStringLiteral("settings-letterhead"));
}

TEST_F(LetterheadSection, AnEmptyLetterheadIsSummedUpAsNone) {
    // The change is made to the essentials the server will hand out, so the empty letterhead
    // arrives by the ordinary sign-in path.
    signIn([](OJson& e) {
        e["letterhead"] = {{"clinic", {{"title", ""}, {"lines", ""}, {"titleEn", ""}, {"linesEn", ""}}},
                           {"logo", ""},
                           {"topMm", 0},
                           {"doctors", OJson::array()}};
    });
    openSettings();
    EXPECT_EQ(summary(), QStringLiteral("None"));
}

TEST_F(LetterheadSection, IsOnlyForASessionWithAServer) {
    signIn();
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<void()> undo;
    };
    // The order matters: the last case removes the login and has nothing to undo it with, so a
    // case placed after it would run without a session.
    const std::vector<Case> cases{
        {"demo", [] { AppSession::setDemo(true); }, [] { AppSession::setDemo(false); }},
        {"registration under review", [] { AppSession::setPendingReg(true); },
         [] { AppSession::setPendingReg(false); }},
        {"no login", [] { AppSession::setSnapshot(std::nullopt); }, [] {}},
    };
    openSettings();
    // With the ordinary session the section is present, which shows that its absence in the cases
    // below comes from the session state.
    EXPECT_NE(nav->top()->findChild<QWidget*>(QStringLiteral("fold-letterhead")), nullptr);
    nav->pop();
    QCoreApplication::processEvents();
    for (const Case& c : cases) {
        c.set();
        EXPECT_FALSE(SettingsPage::letterheadHere()) << c.name;
        // A new page is built for each state, and it is popped before the state is undone, so no
        // page lives through the change back.
        auto* page = open(new SettingsPage([] { return QStringList(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("fold-letterhead")), nullptr) << c.name;
        nav->pop();
        QCoreApplication::processEvents();
        c.undo();
    }
}

TEST_F(LetterheadSection, WhatWasTypedSurvivesThePagesRedrawsAndALanguageChange) {
    signIn([](OJson& e) {
        // One doctor besides the clinic itself, which is why the list of owners must count two
        // entries further down.
        e["doctors"] = OJson::array({{{"userName", "sami"}, {"fullName", "Dr. Sami Haddad"}}});
    });
    openSettings();
    LetterheadEditor* editor = openSection();
    ASSERT_NE(editor, nullptr);
    typeInto(editor, QStringLiteral("lhTitle"), QStringLiteral("Typed, not saved"));
    QComboBox* paper = editor->findChild<Picker*>(QStringLiteral("lhPaper"))->combo();
    paper->setCurrentIndex(3);
    // Setting the index from code does not send activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand as a real pick would.
    emit paper->activated(3);
    // An edit elsewhere on the page draws it again; the folding of another section does too.
    tapKey(QStringLiteral("copiesPlus"));
    QCoreApplication::processEvents();
    tapKey(QStringLiteral("fold-font"));
    QCoreApplication::processEvents();
    auto* again = find<LetterheadEditor>(QStringLiteral("letterheadEditor"));
    // The same object is demanded, not just equal text: a rebuilt form with its values copied over
    // would fail here.
    ASSERT_EQ(again, editor) << "the form was made anew";
    EXPECT_EQ(typed(again, "lhTitle"), QStringLiteral("Typed, not saved"));
    EXPECT_EQ(again->topMm(), 30);

    run(L::setLang(QStringLiteral("ar")));
    window.setLayoutDirection(Qt::RightToLeft);
    relabel();
    // Looked up again, since after a language change only the content has to survive, not the
    // widget itself.
    again = find<LetterheadEditor>(QStringLiteral("letterheadEditor"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(typed(again, "lhTitle"), QStringLiteral("Typed, not saved"));
    EXPECT_EQ(again->topMm(), 30);
    QComboBox* who = again->findChild<Picker*>(QStringLiteral("lhWho"))->combo();
    // The texts must follow the new language although the form kept its input; the next check
    // rules out a leftover English entry.
    EXPECT_EQ(who->itemText(0), L::t(QStringLiteral("lh.clinic")));
    EXPECT_NE(who->itemText(0), QStringLiteral("The clinic (everyone)"));
    EXPECT_EQ(who->count(), 2);
    sectionPictures(QStringLiteral("settings-letterhead-typed"));
    // The pictures took the page through English, Arabic and English again, and the typed title
    // must have outlived those redraws too.
    EXPECT_EQ(typed(find<LetterheadEditor>(QStringLiteral("letterheadEditor")), "lhTitle"),
              QStringLiteral("Typed, not saved"));
}

TEST_F(LetterheadSection, ASaveThroughTheSectionReloadsAndTheClosedSummaryShowsTheNewTitle) {
    signIn();
    server.handle(QStringLiteral("Med/LetterheadSave"), [this](const testing_support::ClinicRequest& r) {
        const OJson sent = OJson::parse(r.body.toStdString(), nullptr, false);
        OJson e = standIn.reference().essentials();
        e["letterhead"]["clinic"]["title"] = sent.value("title", "");
        standIn.reference().setEssentials(e);
        return testing_support::ClinicReply::ok();
    });
    openSettings();
    LetterheadEditor* editor = openSection();
    ASSERT_NE(editor, nullptr);
    typeInto(editor, QStringLiteral("lhTitle"), QStringLiteral("  Al-Noor Day Clinic "));
    tapIn(editor, QStringLiteral("lhSave"));
    EXPECT_EQ(answerAlert(), L::t(QStringLiteral("lh.saved")));
    // The alert comes before the work is over; the session and the field are read only once the
    // editor is no longer busy.
    ASSERT_TRUE(waitFor([&] { return editor && !editor->busy(); }));
    EXPECT_EQ(AppSession::med().letterhead.clinic.title, QStringLiteral("Al-Noor Day Clinic"));
    EXPECT_EQ(typed(editor, "lhTitle"), QStringLiteral("Al-Noor Day Clinic"));
    // The second tap on the head closes the section, which brings the summary back.
    tapKey(QStringLiteral("fold-letterhead"));
    EXPECT_EQ(summary(), QStringLiteral("Al-Noor Day Clinic"));
    EXPECT_FALSE(qobject_cast<SettingsPage*>(nav->top())->dirty()) << "the letterhead has its own save";
}

}  // namespace
