#pragma once
// Administration screens against the clinic server stand-in: the administrator "omar" signed in
// online, a window holding the navigator the screens are pushed on, and helpers that find and tap
// what a user would, answer the shared dialogs and keep PNG pictures of the screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/more_text.h"
#include "session/session_fixture.h"
#include "support/clinic_admin.h"
#include "support/pictures.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/shown_dialogs.h"

class AdminUiTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        testing_support::run(L::setLang(QStringLiteral("en")));
        window.resize(720, 900);
        window.setLayoutDirection(Qt::LeftToRight);
        nav = new Nav(&window);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(nav);
        auto* home = new QWidget;
        home->setObjectName(QStringLiteral("home"));
        nav->addWidget(home);
        nav::setAppNav(nav);
        window.show();
    }
    void TearDown() override {
        closeDialogs();
        nav::setAppNav(nullptr);
        delete nav.data();
        testing_support::run(L::setLang(QStringLiteral("ar")));
        SessionTest::TearDown();
    }

    // Omar signed in online against the stand-in, with the essentials changed by `edit` first.
    void signIn(const std::function<void(OJson&)>& edit = {}) {
        if (edit) {
            OJson e = standIn.reference().essentials();
            edit(e);
            standIn.reference().setEssentials(e);
        }
        const SignInResult r = testing_support::run(SignIn::online(cred("omar", "pw-omar")));
        ASSERT_EQ(r.outcome, SignInOutcome::ok) << r.message.value_or("").toStdString();
        settleAfterLogin();
        clearLog();
    }

    // The server reports roles, so rights pages, department kinds and the queue switch are offered.
    static void withRoles(OJson& e) { e["role"] = "admin"; }

    // Pushes the page (the navigator owns it) and lets it start.
    template <class Page>
    Page* open(Page* page) {
        pushing = std::make_unique<QCoro::Task<QVariant>>(nav->push(page));
        QCoreApplication::processEvents();
        return page;
    }

    template <class W = QWidget>
    W* find(const QString& key, QWidget* in = nullptr) {
        QWidget* root = in ? in : nav->top();
        W* found = nullptr;
        testing_support::waitUntil(
            [&] {
                found = root ? root->findChild<W*>(key) : nullptr;
                return found && found->isVisible();
            },
            3000);
        return found;
    }
    // The open dialog of that key; null when none opens.
    static QDialog* dialog(const QString& key) { return ui_test::shownDialog(key, 3000); }
    static bool dialogOpen(const QString& key) { return ui_test::shownNow(key); }
    // The message of the open alert or confirmation.
    static QString messageOf(QDialog* d) {
        if (!d) return {};
        auto* m = d->findChild<MoreText*>(QStringLiteral("dialog-message"));
        // The short text is the message block's first text.
        auto* text = m ? m->findChild<KitText*>() : nullptr;
        return text ? text->text() : QString();
    }
    static void tapIn(QWidget* root, const QString& key) {
        ASSERT_TRUE(root);
        auto* w = root->findChild<QWidget*>(key);
        ASSERT_NE(w, nullptr) << key.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }
    void tapKey(const QString& key) {
        QWidget* w = find(key);
        ASSERT_NE(w, nullptr) << key.toStdString();
        if (auto* box = qobject_cast<QAbstractButton*>(w)) {
            box->click();
        } else {
            // A composite part takes its taps in the widget under the pointer, as a user's would.
            auto* tapper = qobject_cast<KitTap*>(w);
            QWidget* target = tapper && tapper->tappable() ? w : w->childAt(w->rect().center());
            if (!target) target = w;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w, w->rect().center()));
        }
        QCoreApplication::processEvents();
    }
    // Answers the open alert with "ok" and returns its message.
    QString answerAlert() {
        QDialog* d = dialog(QStringLiteral("alert"));
        if (!d) return QStringLiteral("<no alert>");
        const QString text = messageOf(d);
        tapIn(d, QStringLiteral("alert-ok"));
        testing_support::waitUntil([] { return !dialogOpen(QStringLiteral("alert")); });
        return text;
    }
    QString answerConfirm(bool yes) {
        QDialog* d = dialog(QStringLiteral("confirm"));
        if (!d) return QStringLiteral("<no confirmation>");
        const QString text = messageOf(d);
        tapIn(d, yes ? QStringLiteral("confirm-yes") : QStringLiteral("confirm-no"));
        testing_support::waitUntil([] { return !dialogOpen(QStringLiteral("confirm")); });
        return text;
    }
    static void typeInto(QWidget* root, const QString& key, const QString& text) {
        auto* f = root ? root->findChild<Field*>(key) : nullptr;
        ASSERT_NE(f, nullptr) << key.toStdString();
        f->setText(text);
        emit f->changed(text);
    }
    static void closeDialogs() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        QCoreApplication::processEvents();
    }
    // Fields sent in a request, in order, as "name=value".
    static QStringList sentFields(const testing_support::ClinicRequest& r) {
        QStringList out;
        for (const auto& [k, v] : r.form) out << k + QLatin1Char('=') + v;
        return out;
    }
    QList<testing_support::ClinicRequest> sent(const QString& path) { return server.requests(path); }
    bool waitFor(const std::function<bool()>& condition) {
        return testing_support::waitUntil(condition, 8000);
    }

    // Saves the window as pictures/admin/<name>-<lang>.png in each of `pictureLangs` (Arabic right to
    // left, the others left to right), and an open dialog as <name>-dialog.png.
    void picture(const QString& name) {
        const QString area = QStringLiteral("admin");
        pictureDialogs(area, name);
        pictureLanguages(area, name, pictureLangs, 30);
    }
    // Saves each open dialog, a window of its own drawn in the language it was opened in, as
    // pictures/<area>/<name>-dialog.png; when several are open (a message over a sheet), each as
    // <name>-dialog-<its object name>.png, so that none hides another.
    static void pictureDialogs(const QString& area, const QString& name) {
        QList<QDialog*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) open << d;
        for (QDialog* d : open) {
            const QString variant =
                open.size() == 1 ? QStringLiteral("dialog") : QStringLiteral("dialog-") + d->objectName();
            EXPECT_FALSE(pictures::save(d->grab().toImage(), area, name, variant).isEmpty());
        }
    }
    // Saves the window as pictures/<area>/<name>-<lang>.png in each of `langs` (Arabic right to left,
    // the others left to right), each given `settleMs` to draw itself, and goes back to English.
    void pictureLanguages(const QString& area, const QString& name, const QList<const char*>& langs,
                          int settleMs) {
        inLanguages(langs, settleMs, [&](const QString& lang) {
            EXPECT_FALSE(pictures::save(window.grab().toImage(), area, name, lang).isEmpty())
                << name.toStdString();
        });
    }
    // Runs `each` with the page on top relabelled in each language, then goes back to English.
    void inLanguages(const QList<const char*>& langs, int settleMs,
                     const std::function<void(const QString&)>& each) {
        for (const char* lang : langs) {
            testing_support::run(L::setLang(QString::fromLatin1(lang)));
            window.setLayoutDirection(QString::fromLatin1(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                       : Qt::LeftToRight);
            relabel();
            QTest::qWait(settleMs);
            each(QString::fromLatin1(lang));
        }
        testing_support::run(L::setLang(QStringLiteral("en")));
        window.setLayoutDirection(Qt::LeftToRight);
        relabel();
    }
    // The visible kit texts under `in` named `key` (all of them when empty) that their boxes cut short.
    static QStringList cutTexts(QWidget* in, const QString& key = {}) {
        QStringList cut;
        if (!in) return {QStringLiteral("<no widget>")};
        for (KitText* t : in->findChildren<KitText*>())
            if ((key.isEmpty() || t->objectName() == key) && t->isVisible() && t->cut())
                cut << t->objectName() + QStringLiteral(": ") + t->text();
        return cut;
    }
    // The page on top takes the new language, as every open page does when it changes.
    void relabel() {
        QWidget* top = nav->top();
        if (!top) return;
        QList<QPointer<QWidget>> all{top};
        for (QWidget* w : top->findChildren<QWidget*>()) all << w;
        for (const QPointer<QWidget>& w : all) {
            QEvent change(QEvent::LanguageChange);
            if (w) QCoreApplication::sendEvent(w, &change);
        }
        QCoreApplication::processEvents();
    }

    QWidget window;
    QList<const char*> pictureLangs{"en", "ar"};
    QPointer<Nav> nav;
    std::unique_ptr<QCoro::Task<QVariant>> pushing;
    testing_support::ClinicAdmin admin{standIn.server(), standIn.reference()};
};
