/*
 * Shows an unexpected error as a bar at the bottom of the app's window, with one button for repair
 * or details and one to dismiss it. show() limits the rate, sorts database errors from others and
 * leaves building the bar to the event loop. The time of the last notice and the repair action are
 * function-local statics shared by the whole process. Exceptions raised while showing the notice
 * are swallowed, so reporting an error doesn't raise another.
 */
#include "ui/start/error_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/db/sqlite_error.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"

namespace {

QDateTime& last() {
    // A date long past, so the first error is not held back by the 10-second limit.
    static QDateTime t(QDate(2000, 1, 1), QTime(0, 0));
    return t;
}

std::function<void(std::exception_ptr)>& repairAction() {
    static std::function<void(std::exception_ptr)> a;
    return a;
}

void placeAtBottom(QWidget* bar) {
    QWidget* host = bar->parentWidget();
    if (!host) return;
    bar->adjustSize();
    // Between 200 and 640 wide: a host of 1000 gives 640 at x = 180, a host of 500 gives 476 at x
    // = 12.
    const int w = std::min(host->width() - 24, 640);
    bar->setFixedWidth(std::max(w, 200));
    // Sized again because the text wraps at the width just fixed, which changes the height used to
    // place the bar.
    bar->adjustSize();
    bar->move((host->width() - bar->width()) / 2, host->height() - bar->height() - 16);
}

void showBar(std::exception_ptr error, bool database) {
    Nav* n = nav::appNav();
    if (!n) return;
    QWidget* host = n->window();
    // An earlier bar is replaced, so notices don't pile up.
    if (auto* old = host->findChild<QWidget*>(QStringLiteral("error-notice"))) old->deleteLater();
    auto* bar = new QFrame(host);
    bar->setObjectName(QStringLiteral("error-notice"));
    bar->setStyleSheet(
        QStringLiteral("#error-notice { background: #323232; border-radius: 8px; } "
                       "#error-notice QLabel { color: white; } "
                       "#error-notice QPushButton { color: #8FD6CC; background: transparent; border: none; "
                       "font-weight: 600; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 8, 10);
    auto* text = new QLabel(L::t(QStringLiteral("err.unexpected")), bar);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* action =
        new QPushButton(L::t(database ? QStringLiteral("rep.title") : QStringLiteral("rep.details")), bar);
    action->setObjectName(QStringLiteral("error-notice-action"));
    auto* dismiss = new QPushButton(QStringLiteral("\u2715"), bar);
    dismiss->setObjectName(QStringLiteral("error-notice-close"));
    row->addWidget(text, 1);
    row->addWidget(action);
    row->addWidget(dismiss);
    QPointer<QFrame> guard(bar);
    QObject::connect(dismiss, &QPushButton::clicked, bar, &QObject::deleteLater);
    // The captured exception_ptr keeps the error alive for as long as the bar can be clicked.
    QObject::connect(action, &QPushButton::clicked, bar, [guard, error, database] {
        try {
            // Deletion waits for the event loop, so this handler can finish although its bar is
            // going away.
            if (guard) guard->deleteLater();
            if (!nav::appNav()) return;
            // The repair action is looked up at the click; a database error without one falls back
            // to the details.
            if (database && repairAction()) {
                repairAction()(error);
            } else {
                Uncaught::spawn(
                    dialogs::alert(nav::appContext(), L::t(QStringLiteral("error")), Crash::describe(error)));
            }
        } catch (...) {
        }
    });
    placeAtBottom(bar);
    bar->show();
    bar->raise();
}

}  // namespace

bool ErrorNotice::concernsDatabase(std::exception_ptr error) {
    if (!error) return false;
    try {
        // An exception_ptr can't be inspected directly, so it is thrown again and sorted by the
        // handlers. Just one level of nesting is opened: an SqliteError wrapped twice gives false.
        std::rethrow_exception(error);
    } catch (const SqliteError&) {
        return true;
    } catch (const std::exception& e) {
        try {
            std::rethrow_if_nested(e);
        } catch (const SqliteError&) {
            return true;
        } catch (...) {
        }
    } catch (...) {
    }
    return false;
}

void ErrorNotice::show(std::exception_ptr error) {
    try {
        const QDateTime now = Clock::now();
        // After a notice at 12:00:00.000, an error at 12:00:09.999 is dropped and one at
        // 12:00:10.000 is shown.
        if (last().msecsTo(now) < 10000) return;
        if (!nav::appNav()) return;
        // Set after the navigator check, so an error that comes before there is a window doesn't
        // use up the interval.
        last() = now;
        const bool database = concernsDatabase(error);
        QTimer::singleShot(0, [error, database] {
            try {
                showBar(error, database);
            } catch (...) {
            }
        });
    } catch (...) {
    }
}

void ErrorNotice::setRepairAction(std::function<void(std::exception_ptr)> a) {
    repairAction() = std::move(a);
}

bool ErrorNotice::canRepair() {
    return static_cast<bool>(repairAction());
}

void ErrorNotice::openRepair(std::exception_ptr error) {
    if (repairAction()) repairAction()(std::move(error));
}

QDateTime ErrorNotice::lastShown() {
    // The time a notice was scheduled, or the start of 2000 when there has been none.
    return last();
}

void ErrorNotice::resetForTests() {
    last() = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}
