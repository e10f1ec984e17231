// MainPage: the banner card and its actions.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "session/onboard.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_screens.h"

namespace {

// The screen or provided action behind a banner action; the page runs "checkReg" itself.
bool mainBannerActionReady(const QString& action) {
    // This chain and the one in _bannerAction have to agree: an action ready here but not handled
    // there would fall through to the doctor application, as any unknown name does.
    if (action == QLatin1String("checkReg")) return true;
    if (action == QLatin1String("register")) return main_screens::has(main_screens::registration);
    if (action == QLatin1String("exitDemo")) return true;
    if (action == QLatin1String("editReg")) return main_screens::has(main_screens::registration);
    return main_screens::has(main_screens::doctorApply);
}

}  // namespace

// A demo banner takes its colours before a refused one, and anything else is amber. Actions with
// nothing behind them get no button, so a banner can end up as text alone.
QWidget* MainPage::_bannerCard(const Banner& banner) {
    // Copies the banner, because the text keeps this function and may call it after the reference
    // passed in is gone. The card below instead takes the colours as they are now.
    const auto tint = [banner] {
        return banner.demo ? C::accent() : banner.refused ? C::mean(0xFF7C0E1A) : C::amber();
    };
    const auto fill = [banner] {
        return banner.demo ? C::accentSoft() : banner.refused ? C::dangerSoft() : C::amberSoft();
    };
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* text = new KitText(banner.text, [tint] { return T::reg(14, tint()); });
    text->setObjectName(QStringLiteral("bannerText"));
    col->addWidget(text);
    QList<QWidget*> buttons;
    for (const QString& action : banner.actions) {
        if (!mainBannerActionReady(action)) continue;
        const bool filled = main_banner::buttonFilled(action);
        auto* b = new Btn(L::t(main_banner::buttonKey(action)), BtnKind::plain);
        b->setFill(filled ? C::accent() : C::coat());
        b->setTextColor(filled ? C::onAccent() : C::accent());
        b->setObjectName(QStringLiteral("banner-") + action);
        // The action is captured by value: the loop variable is gone by the time of a tap.
        b->setOnPressed([this, action] {
            start(
                [this, action]() -> QCoro::Task<> {
                    // A failed action is logged here and goes no further, so start sees a job that
                    // ended normally. `_bannerAction` takes its own copy of the action, and no
                    // capture is read after the wait.
                    try {
                        QCoro::Task<> running = _bannerAction(action);
                        co_await running;
                    } catch (...) {
                        Crash::log(std::current_exception(), QStringLiteral("MainPage.Banner"));
                    }
                },
                QStringLiteral("MainPage.Banner"));
        });
        buttons << b;
    }
    // Without buttons no wrapper is added, which would otherwise leave the column's spacing under
    // the text.
    if (!buttons.isEmpty()) {
        auto* wrap = new QWidget;
        auto* flow = new FlowLayout(wrap, 8, 8);
        for (QWidget* b : buttons) flow->addWidget(b);
        col->addWidget(wrap);
    }
    auto* card = new CoatCard(
        body, CoatCardOptions{QMargins(16, 14, 16, 14), tint(), fill(), 1, 16, QMargins(), false, {}});
    card->setObjectName(QStringLiteral("mainBanner"));
    return card;
}

// The page can be destroyed during any wait, so self is tested before the page is used again.
// Branches that end right after their wait need no test.
QCoro::Task<> MainPage::_bannerAction(QString action) {
    QPointer<MainPage> self(this);
    if (action == QLatin1String("checkReg")) {
        QCoro::Task<std::optional<QString>> checking = Onboard::check();
        const std::optional<QString> text = co_await checking;
        if (!self) co_return;
        // Read after the check has finished, so its outcome counts. If the registration is no
        // longer pending, or there is no text, the message is skipped and the page is just
        // rebuilt.
        if (AppSession::pendingReg() && text) {
            QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("acct.pending")), *text);
            co_await telling;
            if (!self) co_return;
        }
        rebuild();
        co_return;
    }
    if (action == QLatin1String("exitDemo")) {
        QCoro::Task<> leaving = _exitDemo();
        co_await leaving;
        co_return;
    }
    if (action == QLatin1String("editReg")) {
        QCoro::Task<std::optional<OnboardState>> reading = Onboard::get();
        const std::optional<OnboardState> record = co_await reading;
        // Without a stored record there is nothing to edit, and the tap does nothing.
        if (!self || !record) co_return;
        QWidget* page = main_screens::make(main_screens::registration,
                                           {{QStringLiteral("kind"), record->kind},
                                            {QStringLiteral("record"), QVariant::fromValue(*record)}});
        if (!page) co_return;
        QCoro::Task<> opening = _open(page);
        co_await opening;
        co_return;
    }
    if (action == QLatin1String("register")) {
        QCoro::Task<std::optional<int>> asking =
            dialogs::actionSheet(this, L::t(QStringLiteral("demo.register")),
                                 {L::t(QStringLiteral("wel.doctor")), L::t(QStringLiteral("wel.clinic")),
                                  L::t(QStringLiteral("wel.join"))});
        const std::optional<int> chosen = co_await asking;
        // A dismissed sheet gives no value. The range covers the three entries offered and must
        // grow with them.
        if (!self || !chosen || *chosen < 0 || *chosen > 2) co_return;
        // The kind is the entry's position plus one: the first entry, 0, gives kind 1 and the
        // last, 2, gives 3. Reordering the sheet would therefore open the wrong kind.
        QWidget* page =
            main_screens::make(main_screens::registration, {{QStringLiteral("kind"), *chosen + 1}});
        if (!page) co_return;
        // Not through `_open`: the page does not refresh when the registration closes.
        QCoro::Task<QVariant> pushing = dialogs::push(this, page);
        co_await pushing;
        co_return;
    }
    // Reached by every action not named above, matching the last line of mainBannerActionReady.
    QWidget* page = main_screens::make(main_screens::doctorApply);
    if (!page) co_return;
    QCoro::Task<> opening = _open(page);
    co_await opening;
}
