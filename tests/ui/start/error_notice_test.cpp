/*
 * Checks how often the error notice may appear and which errors count as database errors. The
 * fixture resets the notice and makes `Clock` read its `now` field, so moving `now` between two
 * calls of `ErrorNotice::show` tests the ten-second gap without waiting. `lastShown()` tells
 * whether a call was accepted: it moves to `now` if so and stays put if not. A navigator must be
 * set before a notice can show.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPushButton>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "data/db/sqlite_error.h"
#include "support/async.h"
#include "ui/nav/nav.h"
#include "ui/start/error_notice.h"

using testing_support::waitUntil;

namespace {

class ErrorNoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The notice's texts are checked in the default language, whatever a suite before left.
        testing_support::run(L::setLang(QStringLiteral("ar")));
        ErrorNotice::resetForTests();
        now = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
        Clock::setSource([this] { return now; });
    }
    void TearDown() override {
        // The source captured this fixture, so it has to go before the fixture does.
        Clock::setSource({});
        nav::setAppNav(nullptr);
    }
    QDateTime now;
};

int noticesIn(QWidget* window) {
    return window->findChildren<QWidget*>("error-notice").size();
}

TEST_F(ErrorNoticeTest, AtMostOneNoticeEveryTenSeconds) {
    QMainWindow window;
    auto* n = new Nav(&window);
    window.setCentralWidget(n);
    n->replaceAll(new QWidget());
    nav::setAppNav(n);
    window.resize(800, 600);
    window.show();
    const auto error = std::make_exception_ptr(std::runtime_error("boom"));

    ErrorNotice::show(error);
    const QDateTime first = ErrorNotice::lastShown();
    EXPECT_EQ(first, now);
    now = now.addMSecs(9900);
    ErrorNotice::show(error);
    EXPECT_EQ(ErrorNotice::lastShown(), first);  // 9.9 s later: no second notice
    now = first.addSecs(10);
    ErrorNotice::show(error);
    EXPECT_EQ(ErrorNotice::lastShown(), now);  // 10 s later: a second notice
    // The time is noted at once, but the widget may appear later, so the test waits for it.
    EXPECT_TRUE(waitUntil([&] { return noticesIn(&window) >= 1; }));
    auto* action = window.findChild<QPushButton*>("error-notice-action");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "التفاصيل");
}

TEST_F(ErrorNoticeTest, BeforeTheFirstScreenNothingIsShownAndTheNextIsNotDelayed) {
    ErrorNotice::show(std::make_exception_ptr(std::runtime_error("early")));
    // Still the starting value, so the early error used up no interval and one only a second later
    // is accepted.
    EXPECT_EQ(ErrorNotice::lastShown(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    Nav n;
    nav::setAppNav(&n);
    now = now.addSecs(1);
    ErrorNotice::show(std::make_exception_ptr(std::runtime_error("later")));
    EXPECT_EQ(ErrorNotice::lastShown(), now);
}

TEST_F(ErrorNoticeTest, DatabaseErrorsOfferTheRepairEvenWhenWrapped) {
    EXPECT_TRUE(ErrorNotice::concernsDatabase(
        std::make_exception_ptr(SqliteError(11, "database disk image is malformed"))));
    std::exception_ptr wrapped;
    try {
        try {
            throw SqliteError(26, "file is not a database");
        } catch (...) {
            // The outer error is a plain `runtime_error` carrying the `SqliteError` inside, so the
            // check has to look through the nested exceptions.
            std::throw_with_nested(std::runtime_error("database worker failed"));
        }
    } catch (...) {
        wrapped = std::current_exception();
    }
    EXPECT_TRUE(ErrorNotice::concernsDatabase(wrapped));
    EXPECT_FALSE(ErrorNotice::concernsDatabase(std::make_exception_ptr(std::runtime_error("other"))));
    EXPECT_FALSE(ErrorNotice::concernsDatabase(nullptr));
}

}  // namespace
