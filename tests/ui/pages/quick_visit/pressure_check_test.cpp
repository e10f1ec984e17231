// The blood pressure's two fields in the visit editor and the quick visit: each is named where the
// user sees it, the systolic stands on the left in an Arabic screen too, and a systolic that is not
// above its diastolic is questioned before the visit is stored; the user keeps or changes the values.
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "nuv_ui/controls/kit_text.h"
#include "support/utf8.h"
#include "ui/pages/quick_visit/quick_visit_fixture.h"
#include "ui/parts/pressure_pair.h"
#include "ui/shown_figures.h"

namespace {

// One of the two screens that take a pressure, with its keys.
struct PressureScreen {
    const char* name;
    // Decides which page openScreen() opens and which picture helper the tests call.
    bool quick;
    const char* sysKey;
    const char* diaKey;
    const char* complaintKey;
    const char* closeKey;
};

// The order matters: the draft test takes the quick visit as kPressureScreens[1].
const PressureScreen kPressureScreens[] = {
    {"visit editor", false, "vitalBpSys", "vitalBpDia", "complaint", "visitClose"},
    {"quick visit", true, "qvBpSys", "qvBpDia", "qvComplaint", "qvClose"},
};

// Measured from the window's left edge, so that widgets with different parents can be compared.
int pcLeftOf(QWidget* w) {
    return w->mapTo(w->window(), QPoint(0, 0)).x();
}

}  // namespace

// The tests find the two pressure fields by where they stand on the screen and type into the left
// and the right one, so a layout that swaps them in Arabic shows up as swapped values in the
// store. bySide() gives the fields in that order, typeLeftRight() fills them, and visitIdOf()
// gives the id by which the stored visit is read once the page is gone. Positions depend on the
// language and direction, so these must be set before bySide() is called.
class PressureCheckTest : public QuickVisitUiTest {
  protected:
    // Changes the language, the layout direction and the labels, then lets the events run so that
    // positions are up to date. The tests call it again after taking pictures, before they look
    // for the fields by side.
    void inArabic() {
        run(L::setLang(QStringLiteral("ar")));
        window.setLayoutDirection(Qt::RightToLeft);
        relabel();
        QCoreApplication::processEvents();
    }
    QWidget* openScreen(const PressureScreen& s) {
        if (s.quick) return openQuick();
        return openVisit();
    }
    // The page must be one of the two screens: whatever is not a quick visit is taken to be the
    // visit editor.
    QString visitIdOf(QWidget* page) {
        if (auto* q = qobject_cast<QuickVisitPage*>(page)) return q->visit().Id;
        return qobject_cast<VisitPage*>(page)->visit().Id;
    }
    // The two pressure fields as the user sees them: the left one first.
    std::pair<Field*, Field*> bySide(QWidget* page, const PressureScreen& s) {
        auto* sys = find<Field>(QString::fromLatin1(s.sysKey), page);
        auto* dia = find<Field>(QString::fromLatin1(s.diaKey), page);
        // A missing field gives a pair of nulls, which the callers or typeLeftRight() assert on.
        if (!sys || !dia) return {nullptr, nullptr};
        if (pcLeftOf(sys) <= pcLeftOf(dia)) return {sys, dia};
        return {dia, sys};
    }
    // Types into the fields the way a user does: by where they stand, not by what they are.
    void typeLeftRight(const std::pair<Field*, Field*>& fields, const QString& left, const QString& right) {
        // A failed ASSERT here leaves only this helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(fields.first && fields.second);
        fields.first->setText(left);
        // The change is signalled explicitly after the text is set, so that the page takes the
        // value as an edit.
        emit fields.first->changed(left);
        fields.second->setText(right);
        emit fields.second->changed(right);
    }
};

TEST_F(PressureCheckTest, EachPressureFieldIsNamedUnderItAndTheSystolicStandsOnTheLeft) {
    for (const char* lang : {"ar", "en", "fr"}) {
        for (const PressureScreen& s : kPressureScreens) {
            SCOPED_TRACE(std::string(s.name) + " " + lang);
            run(L::setLang(QString::fromLatin1(lang)));
            window.setLayoutDirection(QString::fromLatin1(lang) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
            QWidget* page = openScreen(s);
            const auto [left, right] = bySide(page, s);
            ASSERT_TRUE(left && right);
            // Holds for Arabic as well, although the rest of the layout is mirrored there.
            EXPECT_EQ(left->objectName(), s.sysKey)
                << "the figure is written systolic first in every language";
            // Ties the side to the meaning: the left field must carry the systolic's name and the
            // right one the diastolic's, both under the field and as its placeholder.
            for (const auto& [field, nameKey] : {std::pair{left, QStringLiteral("med.bpSys")},
                                                 std::pair{right, QStringLiteral("med.bpDia")}}) {
                // The label's object name is the field's own with "Name" added, such as
                // vitalBpSysName.
                auto* name = find<KitText>(field->objectName() + QStringLiteral("Name"), page);
                ASSERT_TRUE(name) << field->objectName().toStdString();
                EXPECT_EQ(name->text(), L::t(nameKey));
                EXPECT_EQ(field->line()->placeholderText(), L::t(nameKey));
                // The middle is compared and not the edges, because a name may be wider than its
                // field. A field at 100 that is 60 wide with a name at 85 that is 90 wide gives a
                // middle of 130, which lies between 100 and 160.
                const int middle = pcLeftOf(name) + name->width() / 2;
                EXPECT_GE(middle, pcLeftOf(field));
                EXPECT_LE(middle, pcLeftOf(field) + field->width()) << "the name stands under its own field";
                EXPECT_GT(name->mapTo(&window, QPoint(0, 0)).y(), field->mapTo(&window, QPoint(0, 0)).y());
            }
            nav->pop();
            // The page must be gone before the next language or screen is opened, or its fields
            // could be found in place of the new ones.
            ASSERT_TRUE(closed());
        }
    }
}

TEST_F(PressureCheckTest, APressureTypedTheWrongWayRoundIsQuestionedBeforeTheVisitIsStored) {
    for (const PressureScreen& s : kPressureScreens) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::string(s.name) + (keep ? ": kept" : ": changed"));
            inArabic();
            QWidget* page = openScreen(s);
            // Read now because the page no longer exists when the stored visit is checked.
            const QString id = visitIdOf(page);
            // 130 typed into the right-hand field under the Arabic label, 85 into the left one.
            const auto fields = bySide(page, s);
            typeLeftRight(fields, u8("٨٥"), u8("١٣٠"));
            typeInto(page, QString::fromLatin1(s.complaintKey), u8("صداع"));
            tapKey(QString::fromLatin1(s.closeKey));
            QDialog* asked = dialog(QStringLiteral("confirm"));
            ASSERT_TRUE(asked) << "the question comes before the visit is stored";
            // Typed in Arabic digits, the values are asked about as 85 and 130. The expected text
            // wraps each number with the same ltrRun() so that it can match the message shown in a
            // right-to-left sentence.
            EXPECT_EQ(messageOf(asked), L::f("med.bpAsk", {format::ltrRun(QStringLiteral("85")),
                                                           format::ltrRun(QStringLiteral("130"))}));
            if (keep && s.quick)
                pictureDialogs(QStringLiteral("quick_visit"), QStringLiteral("pressure-question"));
            EXPECT_FALSE(stored(id)) << "nothing is stored while the question is open";
            EXPECT_EQ(answerConfirm(keep), messageOf(asked));
            if (!keep) {
                // Leaves time for an unwanted save or close to happen; without the pause the next
                // two checks could pass too early.
                QTest::qWait(50);
                EXPECT_EQ(nav->top(), page) << "the screen stays with its form";
                EXPECT_FALSE(stored(id));
                if (s.quick)
                    quickShots(QStringLiteral("pressure-reversed"));
                else
                    shots(QStringLiteral("pressure-reversed"));
                inArabic();
                // Now 130 goes to the left and 85 to the right, so the systolic is above the
                // diastolic and the second close must go through without a question.
                typeLeftRight(bySide(page, s), u8("١٣٠"), u8("٨٥"));
                tapKey(QString::fromLatin1(s.closeKey));
            }
            ASSERT_TRUE(closed());
            EXPECT_FALSE(dialogOpen(QStringLiteral("confirm"))) << "a pressure in order is not questioned";
            const auto kept = stored(id);
            ASSERT_TRUE(kept);
            // Keeping stores 85 over 130 exactly as typed; the page does not swap the values by
            // itself. The -1 stands for a missing value and can match neither number.
            EXPECT_EQ(kept->BpSys.value_or(-1), keep ? 85 : 130);
            EXPECT_EQ(kept->BpDia.value_or(-1), keep ? 130 : 85);
            EXPECT_EQ(kept->Status, 1);
        }
    }
}

TEST_F(PressureCheckTest, TheQuickVisitAsksTooWhenItKeepsADraftOnLeavingOrHandsOverToTheEditor) {
    AppSession::setOffline(true);
    // The open confirmation once it is the pressure's question, not the one it follows.
    const auto pressureQuestion = [&] {
        const QString asks =
            L::f("med.bpAsk", {format::ltrRun(QStringLiteral("85")), format::ltrRun(QStringLiteral("130"))});
        QDialog* found = nullptr;
        // The question about leaving has the same object name as the pressure's, so the dialog is
        // recognised by its text; polling goes on until the first has given way to the second. On
        // a timeout the result is null.
        const bool asked = waitFor([&] {
            found = dialog(QStringLiteral("confirm"));
            return found && messageOf(found) == asks;
        });
        return asked ? found : nullptr;
    };
    const auto editorOpened = [this] {
        // Being on top is not enough: the editor must have finished loading before its visit can
        // be compared with the draft.
        return waitFor([this] {
            auto* full = qobject_cast<VisitPage*>(nav->top());
            return full && !full->loading();
        });
    };
    // Four rounds: leaving or handing over, each with the values kept and then with them changed.
    for (const bool handOver : {false, true}) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::string(handOver ? "to the full editor" : "draft on leaving") +
                         (keep ? ": kept" : ": changed"));
            inArabic();
            auto* page = qobject_cast<QuickVisitPage*>(handOver ? openThrough() : openQuick());
            ASSERT_TRUE(page);
            const QString id = page->visit().Id;
            typeLeftRight(bySide(page, kPressureScreens[1]), u8("٨٥"), u8("١٣٠"));
            // Starts the way out and stops where the pressure's question is due. Handing over goes
            // there directly, while leaving first has to get past the question whether to leave.
            const auto leave = [&] {
                if (handOver) {
                    tapKey(QStringLiteral("qvFull"));
                    return;
                }
                // Run in the background because maybePop() waits for an answer that the test
                // itself gives below; waiting for it here would never end.
                Uncaught::spawn(maybePop(page));
                QDialog* leaving = dialog(QStringLiteral("confirm"));
                ASSERT_TRUE(leaving);
                EXPECT_EQ(messageOf(leaving), L::t("qk.leaveAsk"));
                tapIn(leaving, QStringLiteral("confirm-yes"));
            };
            leave();
            QDialog* asked = pressureQuestion();
            ASSERT_TRUE(asked) << "the question comes before the draft is stored";
            if (keep)
                pictureDialogs(QStringLiteral("quick_visit"), handOver ? "pressure-full" : "pressure-leave");
            EXPECT_FALSE(stored(id)) << "nothing is stored while the question is open";
            tapIn(asked, keep ? QStringLiteral("confirm-yes") : QStringLiteral("confirm-no"));
            if (!keep) {
                QTest::qWait(50);
                EXPECT_EQ(nav->top(), page) << "the screen stays with what was typed";
                EXPECT_FALSE(stored(id));
                const auto [left, right] = bySide(page, kPressureScreens[1]);
                // Refusing leaves the text as it was typed, Arabic digits included.
                EXPECT_EQ(left->text(), u8("٨٥")) << "the typed values are still there to change";
                EXPECT_EQ(right->text(), u8("١٣٠"));
                if (!handOver) quickShots(QStringLiteral("pressure-leave-changed"));
                inArabic();
                typeLeftRight(bySide(page, kPressureScreens[1]), u8("١٣٠"), u8("٨٥"));
                // The whole way out is taken again, so on leaving the first question is asked and
                // answered a second time.
                leave();
            }
            if (handOver)
                ASSERT_TRUE(editorOpened());
            else
                ASSERT_TRUE(closed());
            EXPECT_FALSE(dialogOpen(QStringLiteral("confirm"))) << "a pressure in order is not questioned";
            const auto kept = stored(id);
            ASSERT_TRUE(kept) << "the draft was not lost";
            // Both ways store a draft, status 0, unlike the closed visit of the test before, which
            // has status 1.
            EXPECT_EQ(kept->Status, 0);
            EXPECT_EQ(kept->BpSys.value_or(-1), keep ? 85 : 130);
            EXPECT_EQ(kept->BpDia.value_or(-1), keep ? 130 : 85);
            if (handOver) {
                // The editor goes on with the same visit; another id would mean that the hand-over
                // had made a second one.
                EXPECT_EQ(qobject_cast<VisitPage*>(nav->top())->visit().Id, id);
                nav->pop();
                ASSERT_TRUE(closed());
                // The task started by openThrough() is still held in `opening`; it is finished
                // here, after the editor has closed, so that nothing of it runs on into the next
                // round.
                run(std::move(*opening));
            }
        }
    }
}

TEST_F(PressureCheckTest, TheArabicVisitScreensShowEachFigureAsEntered) {
    // An earlier visit with a systolic and no diastolic; the screens must show it as 130/— and not
    // drop or turn round the half that is there.
    storeVisit([](MedVisit& v) {
        v.Status = 1;
        v.BpSys = 130;
    });
    essentials([](MedEssentials& m) { m.services = {MedServiceItem(1, u8("كشفية"), {}, 150)}; });
    inArabic();
    {
        SCOPED_TRACE("visit editor");
        QWidget* page = openVisit();
        typeInto(page, QStringLiteral("vitalBpSys"), u8("١٢٠"));
        // The diastolic stays empty, so the summary reads ١٢٠/ in the digits typed, while the
        // stored figure keeps its 130.
        typeInto(page, QStringLiteral("vitalBpDia"), QString());
        QCoreApplication::processEvents();
        // The earlier pressure without its diastolic, and the one typed so far in the card's summary.
        EXPECT_EQ(shown_figures::readBack(page, QStringLiteral("130/—")).toStdString(), "130/—");
        shots(QStringLiteral("figures"));
        inArabic();
        // Folded, the card sums up what was typed.
        tapKey(QStringLiteral("fold-vitals"));
        QCoreApplication::processEvents();
        EXPECT_EQ(shown_figures::readBack(page, u8("١٢٠/")).toStdString(), u8("١٢٠/").toStdString());
        nav->pop();
        ASSERT_TRUE(closed());
    }
    {
        SCOPED_TRACE("quick visit");
        inArabic();
        // Widened before the page opens, since the charge checked below is read from the side
        // panel.
        widen(1100);
        QWidget* page = openQuick();
        // One tap adds the service once at its price of 150, which gives 1 × 150.
        tapKey(QStringLiteral("qvFee-1"));
        QCoreApplication::processEvents();
        QTest::qWait(30);
        EXPECT_EQ(shown_figures::readBack(page, QStringLiteral("130/—")).toStdString(), "130/—");
        EXPECT_EQ(shown_figures::readBack(page, QStringLiteral("1 × 150")).toStdString(), "1 × 150")
            << "the side panel's charge";
        quickShots(QStringLiteral("figures"));
    }
}

TEST(PressurePair, OnlyASystolicNotAboveItsDiastolicIsDoubtful) {
    struct Case {
        // Optional, because a value not entered differs from an entered 0: 0 over 80 is doubtful,
        // nothing over 80 is not.
        std::optional<long long> sys, dia;
        bool doubtful;
    };
    // Equal values count as doubtful, as 90/90 shows. A missing half is not questioned, nor is a
    // diastolic of 0, so 0/0 passes although the systolic is not above it.
    const Case cases[] = {
        {85, 130, true},           {90, 90, true}, {130, 85, false}, {130, std::nullopt, false},
        {std::nullopt, 80, false}, {0, 0, false},  {85, 0, false},   {0, 80, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pressure_pair::doubtful(c.sys, c.dia), c.doubtful)
            << c.sys.value_or(-1) << "/" << c.dia.value_or(-1);
}
