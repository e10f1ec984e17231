/*
 * Checks which attachments the controller lists for a patient, a visit or a ticket, in which
 * order, and when its list changes. Rows go into the local store through MedStore under a clock
 * the fixture moves by hand, then a controller loads them. Its list is a snapshot: nothing shows
 * before the first load, and later additions appear only after another one.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/env/clock.h"
#include "data/med_store_fixture.h"
#include "ui/pages/attachments/attachments_controller.h"

using testing_support::run;

namespace {

// Shared by the tests in this file and not set back between them, so they may rely on the order of
// times but not on exact ones.
QDateTime attClock(QDate(2026, 3, 5), QTime(10, 0));

class AttachmentsControllerTest : public MedStoreTest {
  protected:
    void SetUp() override {
        // Installed before the base setup, so that what it stores is dated by this clock too.
        Clock::setSource([] { return attClock; });
        MedStoreTest::SetUp();
    }
    void TearDown() override {
        MedStoreTest::TearDown();
        // An empty source ends the use of the fixed clock, so it does not reach other suites.
        Clock::setSource({});
    }
    // Stored one minute after the one before, so the newest is the last added.
    QString add(const QString& caption, std::optional<QString> visit = {}, std::optional<QString> appt = {},
                const QString& patient = "p1") {
        attClock = attClock.addSecs(60);
        return run(MedStore::addAttachment(patient, visit, "photo", caption, caption + ".jpg", "image/jpeg",
                                           QByteArray("jpeg"), appt))
            .Caption;
    }
    // A list not yet loaded reads as empty here; use items() or count() to tell the two apart.
    static QStringList captions(const AttachmentsController& c) {
        QStringList out;
        for (const MedAttachment& a : c.items().value_or(QList<MedAttachment>{})) out << a.Caption;
        return out;
    }
};

TEST_F(AttachmentsControllerTest, CountIsNoneBeforeTheFirstLoadAndZeroForAPatientWithout) {
    AttachmentsController c("p1");
    EXPECT_EQ(c.count(), std::nullopt);
    EXPECT_FALSE(c.items().has_value());
    QSignalSpy spy(&c, &AttachmentsController::changed);
    run(c.load());
    EXPECT_EQ(c.count(), std::optional(0));
    // One load gives one signal, even when it finds nothing.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(AttachmentsControllerTest, ListsWhatTheGivenScopeHoldsNewestFirst) {
    add("plain");
    add("of-visit", QStringLiteral("v1"));
    add("of-ticket", std::nullopt, QStringLiteral("t1"));
    add("other-visit", QStringLiteral("v2"));
    add("other-patient", std::nullopt, std::nullopt, "p2");
    const QString gone = run(MedStore::addAttachment("p1", std::nullopt, "lab", "gone", "g.pdf",
                                                     "application/pdf", QByteArray("%PDF-")))
                             .Id;
    // A removed row stays out of the patient's list, although its patient matches.
    run(MedStore::markAttachmentRemoved(gone));

    struct Case {
        const char* name;
        std::optional<QString> visit, appt;
        QStringList shown;
    } cases[] = {
        {"patient", {}, {}, {"other-visit", "of-ticket", "of-visit", "plain"}},
        {"visit", QStringLiteral("v1"), {}, {"of-visit"}},
        {"ticket", {}, QStringLiteral("t1"), {"of-ticket"}},
        // A ticket wins over a visit given with it.
        {"both", QStringLiteral("v1"), QStringLiteral("t1"), {"of-ticket"}},
        // Blank ids narrow nothing.
        {"blank ids", QString(""), QString(" "), {"other-visit", "of-ticket", "of-visit", "plain"}},
    };
    for (const Case& k : cases) {
        AttachmentsController c("p1", k.visit, k.appt);
        run(c.load());
        EXPECT_EQ(captions(c), k.shown) << k.name;
        EXPECT_EQ(c.count(), std::optional(int(k.shown.size()))) << k.name;
    }
}

TEST_F(AttachmentsControllerTest, LoadingAgainShowsWhatWasAddedMeanwhile) {
    AttachmentsController c("p1");
    run(c.load());
    add("first");
    // Still the count of the first load: adding to the store does not reach a controller by
    // itself.
    EXPECT_EQ(c.count(), std::optional(0));
    run(c.load());
    EXPECT_EQ(captions(c), QStringList{"first"});
}

}  // namespace
