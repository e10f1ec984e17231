// MainPage: the header band (user block, status chip, pills, round buttons), the search line and the
// strip of new department results.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTime>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/catalogues/pic_store.h"
#include "sync/sync_service.h"
#include "ui/fields/date_names.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/main/main_glyph.h"
#include "ui/pages/main/main_icons.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_photo_avatar.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/main/main_rules.h"
#include "ui/pages/main/main_screens.h"

namespace {

// Builds the widgets at the top of the home screen from the session, sync and inbox state, and
// hands them unparented to the caller to place. _bandTop composes the band from _who, _statusChip
// and the pills, and the wide and narrow layouts put the same parts in different places. The
// search line works in two steps: _searchLine creates its frame around the existing search_, then
// updateSearchLine sizes it and fills the slot beside it, and runs again whenever text or layout
// changes. Taps go through start or opener, so no handler here waits for a screen to finish.
std::pair<std::function<QColor()>, std::function<QColor()>> chipColours(main_rules::ChipTone tone) {
    using main_rules::ChipTone;
    // The pair is text colour first, fill second. Both are functions, so the palette is asked when
    // a colour is needed and not when the chip is made.
    switch (tone) {
        case ChipTone::rose:
            return {[] { return C::critText(); }, [] { return C::critFill(); }};
        case ChipTone::amber:
            return {[] { return C::amber(); }, [] { return C::amberSoft(); }};
        case ChipTone::accent:
            return {[] { return C::accentDeep(); }, [] { return C::accentSoft(); }};
        case ChipTone::critical:
            return {[] { return C::danger(); }, [] { return C::dangerSoft(); }};
        case ChipTone::good:
            return {[] { return C::okText(); }, [] { return C::okFill(); }};
        case ChipTone::warning:
            return {[] { return C::highText(); }, [] { return C::highFill(); }};
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enum.
        case ChipTone::band:
            break;
    }
    return {[] { return C::onBandChip(); }, [] { return C::bandChip(); }};
}

// Null parts are skipped, so callers can write an absent pill as nullptr inside the list. The
// closing stretch takes the spare width and keeps the parts packed at the leading edge.
QWidget* mainHBox(QList<QWidget*> parts, int spacing) {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    for (QWidget* p : parts)
        if (p) box->addWidget(p);
    box->addStretch(1);
    return w;
}

}  // namespace

// Measured on the whole page's width, not on the isWide flag the band is built with, so the two
// can differ.
bool MainPage::_deskQueue() const {
    return main_rules::deskQueue(width());
}

// On a wide page the status chip joins the round buttons and _who carries the pills; on a narrow
// one all of them move to a second row under the name. Moving one means changing both places, or
// it shows twice or not at all.
QWidget* MainPage::_bandTop(bool isWide) {
    auto* top = new QWidget;
    auto* col = new QVBoxLayout(top);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    auto* first = new QWidget;
    auto* row = new QHBoxLayout(first);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_who(isWide), 1);
    auto* controls = new QWidget;
    auto* buttons = new QHBoxLayout(controls);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    // The object name is how a button is found from outside. The tip is passed as a text key and
    // translated here.
    const auto round = [this](int icon, const QString& tip, const QString& key, std::function<void()> tap) {
        auto* b = new RoundBtn(icon, std::move(tap), 38, 20);
        b->setTip(L::t(tip));
        b->setObjectName(key);
        return b;
    };
    if (isWide) {
        buttons->addWidget(_statusChip());
        // The appointments button is left out when the desk queue is shown, and also when no such
        // screen is provided.
        if (!_deskQueue() && main_screens::has(main_screens::appts))
            buttons->addWidget(round(main_icons::calendar, QStringLiteral("med.apTitle"),
                                     QStringLiteral("bandAppts"), opener(main_screens::appts)));
    }
    buttons->addWidget(
        round(main_icons::sync, QStringLiteral("med.sync"), QStringLiteral("bandSync"),
              [this] { start([this]() { return _syncNow(); }, QStringLiteral("MainPage.SyncNow")); }));
    buttons->addWidget(
        round(main_icons::menu, QStringLiteral("med.menu"), QStringLiteral("bandMenu"),
              [this] { start([this]() { return _menu(); }, QStringLiteral("MainPage.Menu")); }));
    // Demo sessions get no lock button, nor does a build that does not provide the action.
    if (!AppSession::demo() && main_screens::hasAction(QStringLiteral("lockNow")))
        buttons->addWidget(
            round(main_icons::lock, QStringLiteral("pin.lockNow"), QStringLiteral("bandLock"), [this] {
                // The captures of a coroutine lambda live in the lambda object, not in the
                // coroutine's frame. Here `this` is read before the first wait and not again after
                // it; code added after the co_await could not count on the captures.
                start(
                    [this]() -> QCoro::Task<> {
                        QCoro::Task<bool> locking = main_screens::run(QStringLiteral("lockNow"), this);
                        co_await locking;
                    },
                    QStringLiteral("MainPage.Lock"));
            }));
    row->addWidget(controls, 0, Qt::AlignTop);
    col->addWidget(first);

    if (!isWide) {
        // The account pill needs loaded essentials (`ok`), the mode pill needs quick mode; the
        // status chip is there in either case.
        col->addWidget(mainHBox({_statusChip(), AppSession::med().ok ? _pill() : nullptr,
                                 main_quick::on() ? _modePill() : nullptr},
                                6));
    }
    return top;
}

// Falls back step by step: a blank clinic name gives the app title, a user without a doctor's full
// name gives the session's display name, and a missing photo gives initials.
QWidget* MainPage::_who(bool isWide) {
    const MedEssentials& med = AppSession::med();
    // Trimming only serves the test: a name of spaces counts as missing, while any other name is
    // shown with its spaces as stored.
    const QString clinic =
        med.clinic.name.trimmed().isEmpty() ? L::t(QStringLiteral("login.appTitle")) : med.clinic.name;
    const QString shown = med.doctor.isDoctor && !med.doctor.fullName.isEmpty() ? med.doctor.fullName
                                                                                : AppSession::userDisplay();
    const QDateTime now = Clock::now();
    // The day has two greetings, split at noon: 11:59 still gives the morning one, 12:00 the
    // evening one, and 00:30 is morning again.
    const QString greeting = L::f(
        now.time().hour() >= 12 ? QStringLiteral("dash.evening") : QStringLiteral("dash.morning"), {shown});
    const QString dateCaption = dash::weekdayDayMonth(now.date());
    // Switching users is offered only outside the demo, with no registration pending, and when the
    // accounts screen is provided. It decides both the swap sign and whether the block can be
    // tapped.
    const bool switching =
        !AppSession::demo() && !AppSession::pendingReg() && main_screens::has(main_screens::accounts);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QWidget* avatar = nullptr;
    // Two lookups have to succeed, the picture's record and then its bytes, and even then the
    // avatar may come back null. In each of these cases avatar stays null and the initials below
    // take over.
    if (const std::optional<MedPic> pic =
            PicStore::of(clinicScope(), QStringLiteral("user"), AppSession::userName()))
        if (const std::optional<QByteArray> bytes = PicStore::photo(clinicScope(), *pic)) {
            avatar = MainPhotoAvatar::from(*bytes, 42);
            if (avatar) avatar->setObjectName(QStringLiteral("whoPic"));
        }
    if (!avatar) {
        avatar = new InitialsAvatar(shown, AppSession::userName(), 46, true);
        avatar->setObjectName(QStringLiteral("whoAvatar"));
    }
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* texts = new QWidget;
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    QWidget* firstLine = nullptr;
    QString second;
    // The wide layout leads with the clinic and puts the person and date on the second line. The
    // narrow one leads with the greeting, which already holds the person's name, so only the date
    // is left for the second line.
    if (isWide) {
        auto* name = new KitText(clinic, [] { return T::bold(18, C::onDeep()); });
        name->setMaxLines(2);
        name->setObjectName(QStringLiteral("whoClinic"));
        firstLine = mainHBox({name, med.ok ? _pill() : nullptr, main_quick::on() ? _modePill() : nullptr}, 8);
        second = format::joinDot({shown, dateCaption});
    } else {
        auto* hello = new KitText(greeting, [] { return T::bold(17, C::onDeep()); });
        hello->setWrap(false);
        hello->setObjectName(QStringLiteral("whoGreeting"));
        firstLine = hello;
        second = dateCaption;
    }
    col->addWidget(firstLine);
    auto* secondText = new KitText(second, [] { return T::reg(13, C::onDeepMuted()); });
    secondText->setMaxLines(2);
    secondText->setObjectName(QStringLiteral("whoLine"));
    col->addWidget(
        switching
            ? mainHBox({secondText, mainGlyph(main_icons::swap, 14, [] { return C::onDeepMuted(); })}, 4)
            : secondText);
    row->addWidget(texts, 1);
    // Without switching the plain block is returned. Otherwise it is wrapped in a transparent card
    // that adds the tap but no colour of its own.
    if (!switching) return body;
    auto* tap = new CoatCard(
        body,
        CoatCardOptions{QMargins(4, 4, 4, 4), QColor(Qt::transparent), QColor(Qt::transparent), 0, 12,
                        QMargins(), false, L::t(QStringLiteral("sw.title"))},
        [this] { start([this]() { return _switchUsers(); }, QStringLiteral("MainPage.Switch")); });
    tap->setObjectName(QStringLiteral("whoSwitch"));
    tap->setToolTip(L::t(QStringLiteral("sw.title")));
    return tap;
}

// Text, tone, icon and colours all follow from one reading of the pending count and the syncing
// flag. The chip does not update itself: a change shows when the band is built again.
QWidget* MainPage::_statusChip() {
    const main_rules::ChipState state =
        main_rules::statusChip(SyncService::pendingCount(), SyncService::syncing());
    const auto [text, fill] = chipColours(state.tone);
    auto* chip = new Pill(state.text, text, fill, state.icon, opener(main_screens::pending));
    chip->setObjectName(QStringLiteral("syncChip"));
    // Stored as the enum's number, so reordering ChipTone changes what readers of this property
    // see.
    chip->setProperty("tone", int(state.tone));
    return chip;
}

// Given no tap handler, unlike the status chip and the account pill: it only informs.
QWidget* MainPage::_modePill() {
    auto* pill = new Pill(
        L::t(QStringLiteral("qk.mode")), [] { return C::onBandChip(); }, [] { return C::bandChip(); },
        main_icons::quick);
    pill->setObjectName(QStringLiteral("modePill"));
    return pill;
}

// Starts from the active look and replaces key, icon and colours together for a pending or demo
// account, so an account in any other state would show as active.
QWidget* MainPage::_pill() {
    const main_rules::Acct acct = main_rules::acct();
    QString key = QStringLiteral("acct.active");
    int icon = main_icons::verified;
    std::pair<std::function<QColor()>, std::function<QColor()>> colours = {[] { return C::accentDeep(); },
                                                                           [] { return C::accentSoft(); }};
    if (acct == main_rules::Acct::pending) {
        key = QStringLiteral("acct.pending");
        icon = main_icons::hourglass;
        colours = {[] { return C::highText(); }, [] { return C::highFill(); }};
    } else if (acct == main_rules::Acct::demo) {
        key = QStringLiteral("acct.demo");
        icon = main_icons::demo;
        colours = {[] { return C::onBandChip(); }, [] { return C::bandChip(); }};
    }
    const QString label = L::t(key);
    // The label is captured by value because the tap comes long after this method has returned; it
    // becomes the title of the message.
    auto* pill = new Pill(label, colours.first, colours.second, icon, [this, label] {
        start([this, label]() { return _pillInfo(label); }, QStringLiteral("MainPage.Pill"));
    });
    pill->setObjectName(QStringLiteral("acctPill"));
    return pill;
}

// The account state is read again at the tap to choose the text; whatever is neither active nor
// pending gets the demo text. The label is taken by value so that it lives in the coroutine's
// frame across the wait. Nothing of the page is used after the wait, so there is no check that it
// still exists.
QCoro::Task<> MainPage::_pillInfo(QString label) {
    const main_rules::Acct acct = main_rules::acct();
    const QString text = acct == main_rules::Acct::active    ? QStringLiteral("acct.activeInfo")
                         : acct == main_rules::Acct::pending ? QStringLiteral("acct.pendingInfo")
                                                             : QStringLiteral("demo.banner");
    QCoro::Task<> telling = dialogs::alert(this, label, L::t(text));
    co_await telling;
}

// Needs search_ to exist already and sets clearBtn_ and newPatientSlot_. The returned row must be
// kept as searchRow_ before updateSearchLine runs, because that method looks inside it.
QWidget* MainPage::_searchLine() {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    auto* inner = new QWidget;
    auto* line = new QHBoxLayout(inner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(mainGlyph(main_icons::search, 20, [] { return C::muted(); }));
    line->addWidget(search_, 1);
    clearBtn_ = new RoundBtn(
        main_icons::close,
        [this] {
            // Clearing comes first, so the steps after it run with the line already empty;
            // updateSearchLine hides this button for that reason.
            search_->clear();
            _searchChanged();
            updateSearchLine();
            rebuild();
            // The tap took the focus to the button, which hides with the empty line: typing goes on
            // in the line.
            search_->setFocus(Qt::OtherFocusReason);
        },
        30, 18);
    static_cast<RoundBtn*>(clearBtn_)->setTip(L::t(QStringLiteral("cancel")));
    clearBtn_->setObjectName(QStringLiteral("searchClear"));
    line->addWidget(clearBtn_);
    auto* field = new CoatCard(
        inner,
        CoatCardOptions{QMargins(14, 0, 8, 0), std::nullopt, std::nullopt, 1, 16, QMargins(), false, {}});
    // updateSearchLine finds the field by this exact name and uses the result without a null test,
    // so the two strings must change together.
    field->setObjectName(QStringLiteral("searchBox"));
    box->addWidget(field, 1);
    // Stays empty here; updateSearchLine puts the button in, as its form depends on the width and
    // its presence on the user's rights.
    newPatientSlot_ = new QWidget;
    auto* slot = new QHBoxLayout(newPatientSlot_);
    slot->setContentsMargins(0, 0, 0, 0);
    box->addWidget(newPatientSlot_);
    return row;
}

// Can be called repeatedly: heights and visibility are set afresh, and the new-patient button is
// thrown away and made again.
void MainPage::updateSearchLine() {
    const bool isWide = wide();
    QWidget* field = searchRow_->findChild<QWidget*>(QStringLiteral("searchBox"));
    field->setFixedHeight(isWide ? 54 : 50);
    clearBtn_->setVisible(!search_->text().isEmpty());
    QLayout* slot = newPatientSlot_->layout();
    // takeAt hands over only the layout item, while its widget remains a child of the slot. Both
    // have to be deleted, or each call would leave another button behind. The loop ends when
    // takeAt returns null.
    while (QLayoutItem* item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::function<void()> open = opener(main_screens::newPatient);
    // Needs the right to patient cards and a non-empty opener; an empty one means there is nothing
    // to open.
    const bool offered = AppSession::med().canCards() && open;
    // A hidden slot takes neither room nor spacing in the row, so the search field gets the full
    // width.
    newPatientSlot_->setVisible(offered);
    if (!offered) return;
    // Narrow pages get the icon alone, 52 wide and 50 high to match the field; the tooltip still
    // carries the words.
    auto* btn = new Btn(isWide ? L::t(QStringLiteral("med.newPatient")) : QString(), BtnKind::primary);
    btn->setIcon(main_icons::personAdd);
    btn->setHeight(isWide ? 54 : 50);
    if (!isWide) btn->setFixedWidth(52);
    btn->setToolTip(L::t(QStringLiteral("med.newPatient")));
    btn->setObjectName(QStringLiteral("newPatient"));
    btn->setOnPressed(open);
    slot->addWidget(btn);
}

// The headline counts all unseen items, the second line names patients of critical ones only. With
// five unseen, two of them critical and one of those without an appointment, it says 5 and lists
// one name. An empty unseen_ still gives a strip, with the count 0.
QWidget* MainPage::_inboxStrip() {
    QStringList names;
    bool critical = false;
    for (const InboxItem& item : unseen_) {
        if (item.critical().isEmpty()) continue;
        // Set before the name is looked at, so a critical result without a patient name still
        // turns the strip to its critical look.
        critical = true;
        const QString name = item.appt ? item.appt->PatientName : QString();
        if (!name.isEmpty()) names << name;
    }
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QColor badgeFill = critical ? C::danger() : C::accent();
    auto* badge = new CoatCard(
        mainGlyph(critical ? main_icons::critical : main_icons::results, 20, [] { return C::onAccent(); }),
        CoatCardOptions{QMargins(7, 7, 7, 7), badgeFill, badgeFill, 0, 18, QMargins(), false, {}});
    badge->setFixedSize(36, 36);
    row->addWidget(badge);
    auto* texts = new QWidget;
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(new KitText(L::f(QStringLiteral("inbox.strip"), {int(unseen_.size())}), [critical] {
        return T::semi(14, critical ? C::critText() : C::accentDeep());
    }));
    if (critical) {
        auto* second = new KitText(L::f(QStringLiteral("inbox.critical"), {names.join(QStringLiteral("، "))}),
                                   [] { return T::reg(13, C::critText()); });
        second->setMaxLines(2);
        second->setObjectName(QStringLiteral("inboxCritical"));
        col->addWidget(second);
    }
    row->addWidget(texts, 1);
    // Arabic reads from right to left, so it takes the other arrow.
    row->addWidget(
        mainGlyph(L::lang() == QLatin1String("ar") ? main_icons::chevronStart : main_icons::chevronEnd, 20,
                  [] { return C::muted(); }));
    auto* card = new CoatCard(body,
                              CoatCardOptions{QMargins(14, 12, 14, 12),
                                              critical ? C::critText() : C::accentSoft(),
                                              critical ? C::critFill() : C::accentSoft(),
                                              1,
                                              16,
                                              QMargins(),
                                              false,
                                              {}},
                              opener(main_screens::results));
    card->setObjectName(QStringLiteral("inboxStrip"));
    // Lets the critical state be read from the card without comparing colours.
    card->setProperty("critical", critical);
    return card;
}
