#pragma once
// Entry screen tests: the session fixture (own data folder and preferences, the clinic server
// stand-in addressed in local mode) with the application's navigator in a shown window, helpers
// to find and drive widgets by their keys, and PNG renderings in both directions.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_ui.h"
#include "session/session_fixture.h"
#include "support/pictures.h"
#include "ui/nav/nav.h"
#include "ui/pages/sign_in/shade_box.h"
#include "ui/pages/start_page.h"
#include "ui/pages/start_routes.h"
#include "ui/shown_dialogs.h"
#include "ui/theme/clinic_theme.h"

class EntryScreenTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        directionBefore = QGuiApplication::layoutDirection();
        useLang("en");
        // A new start page routes on at once; here it ends on a marked page and asks for no PIN, so
        // the tests see where the entry screens handed over.
        StartRoutes routes = appStartRoutes();
        routes.main = [] {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("routed-main"));
            return page;
        };
        routes.requirePin = []() -> QCoro::Task<> { co_return; };
        routes.ensurePin = []() -> QCoro::Task<> { co_return; };
        start_routes::replace(routes);
        window = new QWidget;
        window->setObjectName("entry-window");
        auto* box = new QVBoxLayout(window);
        box->setContentsMargins(0, 0, 0, 0);
        nav = new Nav(window);
        box->addWidget(nav);
        nav::setAppNav(nav);
        window->resize(520, 900);
        window->show();
    }
    void TearDown() override {
        closeDialogs();
        start_routes::replace(std::nullopt);
        nav::setAppNav(nullptr);
        delete window;
        QApplication::processEvents();
        useLang("ar");
        // Later suites lay out and measure in the direction the process started with.
        QGuiApplication::setLayoutDirection(directionBefore);
        testing_support::run(SyncService::waitIdle());
        SessionTest::TearDown();
    }

    Qt::LayoutDirection directionBefore = Qt::LeftToRight;

    // A fresh start page opened, whether it is still deciding or has already routed on.
    bool startPageOpened(int ms = 15000) {
        return testing_support::waitUntil(
            [&] {
                QWidget* top = nav->top();
                return qobject_cast<StartPage*>(top) != nullptr ||
                       (top && top->objectName() == QLatin1String("routed-main"));
            },
            ms);
    }

    static void useLang(const char* code) {
        testing_support::run(L::setLang(QString::fromLatin1(code)));
        const bool rtl = L::isRtl();
        NuvUi::setIsRtl([rtl] { return rtl; });
        QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        fx::applyClinicTheme();
    }

    // The widget with the key on the navigator's top page (or anywhere in the window), or null.
    template <typename W = QWidget>
    W* find(const QString& key) const {
        QWidget* top = nav->top();
        if (top)
            if (auto* w = top->findChild<W*>(key)) return w;
        return window->findChild<W*>(key);
    }
    template <typename W = QWidget>
    W* waitFor(const QString& key, int limitMs = 5000) const {
        W* found = nullptr;
        testing_support::waitUntil([&] { return (found = find<W>(key)) != nullptr && found->isVisible(); },
                                   limitMs);
        return found && found->isVisible() ? found : nullptr;
    }
    bool visible(const QString& key) const {
        QWidget* w = find(key);
        return w && w->isVisible();
    }
    // Taps the widget with the key; false when it is missing or hidden.
    bool press(const QString& key) {
        // A widget just added is laid out by queued events: let them run before the tap.
        QApplication::processEvents();
        QWidget* w = find(key);
        if (!w || !w->isVisible()) return false;
        testing_support::waitUntil([&] { return !w->rect().isEmpty() && w->width() > 1; }, 1000);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
        return true;
    }
    bool tappable(const QString& key) const {
        auto* b = find<KitTap>(key);
        return b && b->tappable();
    }
    // Types into the field of a shaded box, as a user does, key by key.
    void type(const QString& key, const QString& text) {
        auto* box = find<ShadeBox>(key);
        ASSERT_NE(box, nullptr) << key.toStdString();
        box->edit()->setFocus();
        box->edit()->selectAll();
        QTest::keyClick(box->edit(), Qt::Key_Backspace);
        QTest::keyClicks(box->edit(), text);
    }
    void enter(const QString& key) {
        auto* box = find<ShadeBox>(key);
        ASSERT_NE(box, nullptr) << key.toStdString();
        QTest::keyClick(box->edit(), Qt::Key_Return);
    }
    QString textOf(const QString& key) const {
        if (auto* t = find<KitText>(key)) return t->text();
        return {};
    }

    // The open dialog with the key, waiting for it.
    static QDialog* dialog(const QString& key, int limitMs = 5000) {
        return ui_test::shownDialog(key, limitMs);
    }
    static void pressIn(QWidget* dialog, const QString& key) {
        auto* w = dialog->findChild<QWidget*>(key);
        ASSERT_NE(w, nullptr) << key.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    static void closeDialogs() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        QApplication::processEvents();
    }

    // The window as shown now, saved as pictures/entry/<name>-<lang>.png.
    QImage png(const QString& name) {
        QApplication::processEvents();
        window->layout()->activate();
        const QImage img = window->grab().toImage();
        pictures::save(img, QStringLiteral("entry"), name, L::lang());
        return img;
    }

    // An account remembered on this device with a PIN, as after an online sign-in there.
    SavedCred remember(const QString& user, const QString& password, const QString& pin,
                       const QString& slug = "clinic-a") {
        SavedCred c = cred(user, password, slug);
        testing_support::run(Accounts::put(c));
        if (!pin.isEmpty()) testing_support::run(PinLock::set(pin, c));
        // Set in an earlier run: this run starts locked.
        PinLock::setUnlocked(false);
        return c;
    }

    QWidget* window = nullptr;
    Nav* nav = nullptr;
};
