// MainPage: the page's structure, its rebuilds by width and mode, and the patient rows.
#include "ui/pages/main/main_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/rules/med_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/deep_band.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "session/onboard.h"
#include "sync/catalogues/pic_store.h"
#include "sync/sync_service.h"
#include "ui/pages/main/main_glyph.h"
#include "ui/pages/main/main_grid.h"
#include "ui/pages/main/main_icons.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/main/main_rules.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pages/main/patient_list.h"
#include "ui/start/error_notice.h"

// Builds the parts that live as long as the page: the search field, the scroll area and the
// content column with the list. The band and the home above the list are left to rebuild(), which
// replaces them as width, mode or language change. The search row must exist before that call,
// because the band takes it in.
MainPage::MainPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainPage"));
    // Comes before the rebuild at the end, which asks main_screens for the desk queue.
    main_screens::ensureBuiltIns();
    nextLine_ = L::t(QStringLiteral("med.tdNext"));
    dueLine_ = L::t(QStringLiteral("med.tdDue"));

    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("patientSearch"));
    search_->setFrame(false);
    search_->setPlaceholderText(L::t(QStringLiteral("med.searchHint")));
    search_->installEventFilter(this);
    // textEdited reports typing only, not setText, so code that changes the text itself must run
    // these two steps on its own.
    connect(search_, &QLineEdit::textEdited, this, [this] {
        _searchChanged();
        updateSearchLine();
    });
    searchRow_ = _searchLine();

    bodyRow_ = new QWidget(this);
    auto* bodyBox = new QHBoxLayout(bodyRow_);
    bodyBox->setContentsMargins(0, 0, 0, 0);
    bodyBox->setSpacing(0);
    scroll_ = new QScrollArea(bodyRow_);
    scroll_->setObjectName(QStringLiteral("mainScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    contentCol_ = new QVBoxLayout(content_);
    contentCol_->setSpacing(12);
    // An empty placeholder that holds the place above the title until rebuildBody swaps in the
    // real home.
    dash_ = new QWidget(content_);
    listTitle_ = new KitText(
        L::t(QStringLiteral("med.patients")), [] { return T::bold(16); }, content_);
    listTitle_->setObjectName(QStringLiteral("patientsTitle"));
    list_ = new PatientList([this](const MedPatient& p) { return _row(p); }, content_);
    focusRoom_ = new QWidget(content_);
    contentCol_->addWidget(dash_);
    contentCol_->addWidget(listTitle_);
    contentCol_->addWidget(list_);
    contentCol_->addWidget(focusRoom_);
    contentCol_->addStretch(1);
    scroll_->setWidget(content_);
    bodyBox->addWidget(scroll_, 1);
    root_->addWidget(bodyRow_, 1);

    const auto showVisible = [this] {
        // The visible area in content coordinates, then moved into the list's own: scrolled to 500
        // with the list at y 300, the list is told that its part from 200 on is visible.
        const QRect viewport(QPoint(0, scroll_->verticalScrollBar()->value()), scroll_->viewport()->size());
        list_->showArea(viewport.translated(-list_->pos()));
    };
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, showVisible);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, showVisible);
    // A resized viewport or a list pushed down by the home above it need not emit a scroll signal,
    // so eventFilter watches both.
    scroll_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);

    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    // Fires on the next pass of the event loop; starting it again while it is pending still gives
    // a single search.
    searchTimer_->setInterval(0);
    connect(searchTimer_, &QTimer::timeout, this, [this] {
        // The authoritative search follows each keystroke with what the instant answer showed.
        std::optional<Shown> shown = std::move(searchShown_);
        // A moved-from optional still holds a value, so it is emptied here; otherwise a later
        // search could take up an answer that is no longer on the screen.
        searchShown_.reset();
        start([this, shown]() { return _load(false, true, shown); }, QStringLiteral("MainPage.Search"));
    });

    // Listeners: the sync service, onboarding, the working mode and the quick flows, the pulls.
    connect(SyncService::changed(), &Notifier::changed, this, [this] { _onSync(); });
    connect(Onboard::changed(), &Notifier::changed, this, [this] { _onOnboardChanged(); });
    connect(main_quick::changed(), &Notifier::changed, this, [this] { _onQuickChanged(); });
    connect(main_quick::flowsChanged(), &Notifier::changed, this, [this] { _onQuickChanged(); });
    // The user's photo on the band follows the picture store.
    connect(&PicStore::changed(), &Notifier::changed, this, [this] { rebuildBand(); });
    connect(SyncService::pulled(), &PulledFeed::pulled, this, [this](const PullCounts& c) { _onPulled(c); });

    // Last, because it uses the search row, the content column and the list made above.
    rebuild();
}

// Qt's parent-child ownership releases the controllers and timers; the connections above end with
// the page, so nothing outlives it.
MainPage::~MainPage() = default;

QString MainPage::clinicScope() const {
    return AppSession::clinicScope();
}

// A text of blanks only is not a search and leaves the home in place.
bool MainPage::searching() const {
    return !search_->text().trimmed().isEmpty();
}

bool MainPage::wide() const {
    return width() >= main_rules::wideFrom;
}

// The width left for the home and the list once the desk queue has taken its fixed share.
int MainPage::contentWidth() const {
    return width() - (_deskQueue() ? main_rules::deskWidth : 0);
}

// Joins every width-dependent choice of the layout into one string, so that a resize rebuilds the
// page only when one of them changes. Any new breakpoint used while building has to be added here,
// or resizing across it would leave the old layout standing.
QString MainPage::layoutKey() const {
    const int cw = contentWidth();
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(wide())
        .arg(_deskQueue())
        .arg(main_rules::tileColumns(cw))
        .arg(main_rules::squareColumns(cw))
        .arg(cw >= main_rules::wideFrom)
        .arg(main_rules::quickColumns(width(), 9) * 100 + (width() >= 560));
}

// Running jobs plus a search that is due but not started, so the gap between a keystroke and its
// search does not look idle.
int MainPage::busy() const {
    return busy_ + (searchTimer_->isActive() ? 1 : 0);
}

// Runs a job without making the caller wait, and counts it in busy_ until it ends, with or without
// a failure. The coroutine is a lambda without captures that takes everything as parameters: those
// are kept in the coroutine frame, whereas captures would die with the temporary lambda at the end
// of this statement. The frame also keeps the job, and with it the job's own captures, until the
// work is done.
void MainPage::start(std::function<QCoro::Task<>()> job, const QString& tag) {
    ++busy_;
    QPointer<MainPage> self(this);
    // A failure is logged under the tag and shown as the application's error notice.
    [](std::function<QCoro::Task<>()> work, QPointer<MainPage> page, QString tagged) -> QCoro::Task<> {
        // Kept beyond the handler so that the count is lowered first, on the same path for success
        // and failure.
        std::exception_ptr failure;
        try {
            // Called inside the try block, so an exception thrown before a task is returned is
            // handled like one from the wait.
            QCoro::Task<> running = work();
            co_await running;
        } catch (...) {
            failure = std::current_exception();
        }
        // The page may have been destroyed during the wait; a failure is still logged and shown in
        // that case.
        if (page) --page->busy_;
        if (!failure) co_return;
        Crash::log(failure, tagged);
        ErrorNotice::show(failure);
    }(std::move(job), self, tag);
}

// An unknown key gives an empty function, which the receiver can test for; otherwise key and
// arguments are copied into the handler, since it runs long after this call.
std::function<void()> MainPage::opener(const QString& key, const QVariantMap& args) {
    if (!main_screens::has(key)) return {};
    return [this, key, args] { openScreen(key, args); };
}

// The screen is made at once and only its opening runs as a job; when nothing is made, nothing
// happens.
void MainPage::openScreen(const QString& key, const QVariantMap& args) {
    QWidget* screen = main_screens::make(key, args);
    if (!screen) return;
    start([this, screen]() { return _open(screen); }, QStringLiteral("MainPage.Open"));
}

void MainPage::rebuild() {
    ++rebuilds_;
    // With a session, nothing is drawn until main_quick is ready, so the page does not show one
    // home and then switch to the other.
    const bool ready = !AppSession::hasSession() || main_quick::ready();
    // There is no band yet on the first run.
    band_ ? band_->setVisible(ready) : void();
    bodyRow_->setVisible(ready);
    if (!ready) return;
    rebuildBand();
    rebuildBody();
    // Recorded only after a full build. A rebuild that stopped early keeps the old key, so a
    // resize that changes the layout tries again.
    builtLayout_ = layoutKey();
}

// Replaces the whole band only when the page crosses the wide limit; otherwise just its top part
// is renewed, so the search field stays where it is and typing is not disturbed.
void MainPage::rebuildBand() {
    const bool isWide = wide();
    if (!band_ || bandWide_ != isWide) {
        // Read before the move below, because changing a widget's parent hides it and takes the
        // focus away.
        const bool hadFocus = search_->hasFocus();
        auto* column = new QWidget;
        auto* col = new QVBoxLayout(column);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        bandTopHolder_ = new QWidget(column);
        auto* topBox = new QVBoxLayout(bandTopHolder_);
        topBox->setContentsMargins(0, 0, 0, 0);
        col->addWidget(bandTopHolder_);
        // Adding the row to the new column takes it out of the old band, which would otherwise
        // delete the search field along with itself.
        col->addWidget(searchRow_);
        const int side = isWide ? 20 : 12;
        auto* band =
            new DeepBand(column, QMargins(side, 12, side, 14), isWide ? 220 : 160, isWide ? 360 : -20, -46);
        band->setObjectName(QStringLiteral("mainBand"));
        if (band_) {
            root_->replaceWidget(band_, band);
            // Deleted later, not now, so that a handler still running in one of the old band's
            // widgets can finish.
            band_->deleteLater();
        } else {
            // Position 0 keeps the band above the body row, which the constructor has already
            // added.
            root_->insertWidget(0, band);
        }
        band_ = band;
        bandWide_ = isWide;
        if (hadFocus) search_->setFocus();
    }
    QLayout* topBox = bandTopHolder_->layout();
    // takeAt hands over the layout item but does not delete its widget, so each is released
    // separately.
    while (QLayoutItem* item = topBox->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    topBox->addWidget(_bandTop(isWide));
    updateSearchLine();
}

// Renews the desk queue if needed and then the home, full or quick. The list, its title and the
// scroll area are kept, so a rebuild changes only what stands around them.
void MainPage::rebuildBody() {
    const bool isWide = wide();
    const int side = isWide ? 20 : 12;
    contentCol_->setContentsMargins(side, 14, side, 24);

    // The desk queue stands beside the full home only.
    const bool desk = _deskQueue() && !main_quick::on() && main_screens::has(main_screens::deskQueue);
    // The panel is remade when it has to appear or disappear, or when todayGen_ has moved on since
    // it was made, say from 4 to 5. In other rebuilds it stays and keeps its state.
    if (desk != bool(deskPanel_) || (desk && deskPanel_->property("mpGen").toInt() != todayGen_)) {
        delete deskPanel_;
        deskPanel_ = nullptr;
        if (desk) {
            auto* panel = new CoatCard(
                main_screens::make(main_screens::deskQueue, {{QStringLiteral("embedded"), true}}),
                CoatCardOptions{
                    QMargins(0, 0, 0, 0), std::nullopt, std::nullopt, 1, 0, QMargins(), false, {}});
            panel->setObjectName(QStringLiteral("deskQueue") + QString::number(todayGen_));
            panel->setProperty("mpGen", todayGen_);
            panel->setFixedWidth(main_rules::deskWidth);
            static_cast<QHBoxLayout*>(bodyRow_->layout())->addWidget(panel);
            deskPanel_ = panel;
        }
    }

    // The full home stacks banner, inbox strip, next card, tiles and squares in that order; a part
    // with nothing to show is left out entirely, so it takes no spacing either.
    auto* fresh = main_quick::on() ? _quickBuild() : [this] {
        auto* w = new QWidget;
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        if (const std::optional<Banner> banner = main_banner::now()) col->addWidget(_bannerCard(*banner));
        if (!unseen_.isEmpty()) col->addWidget(_inboxStrip());
        if (myNext_) col->addWidget(_nextCard());
        const int cw = contentWidth();
        const QList<std::pair<QString, QWidget*>> tiles = _tiles();
        // Tells _squares which keys the tiles above already show.
        QSet<QString> keys;
        QList<QWidget*> tileWidgets;
        for (const auto& [key, tile] : tiles) {
            keys.insert(key);
            tileWidgets.append(tile);
        }
        if (!tileWidgets.isEmpty()) {
            auto* grid = new MainGrid(tileWidgets, main_rules::tileColumns(cw), 10);
            grid->setObjectName(QStringLiteral("tileGrid"));
            col->addWidget(grid);
        }
        const QList<QWidget*> squares = _squares(keys, !wide());
        if (!squares.isEmpty()) {
            auto* grid = new MainGrid(squares, main_rules::squareColumns(cw), 10);
            grid->setObjectName(QStringLiteral("squareGrid"));
            col->addWidget(grid);
        }
        return w;
    }();
    fresh->setObjectName(main_quick::on() ? QStringLiteral("quickHome") : QStringLiteral("fullHome"));
    // The new home takes the old one's place in the column before the old one is deleted, which
    // keeps it above the title and the list.
    contentCol_->replaceWidget(dash_, fresh);
    delete dash_;
    dash_ = fresh;
    // The new home is visible by default, so a rebuild during a search has to hide it again here.
    showList();
}

// Decides what is visible from the search text and the mode: a search shows the list alone, the
// quick home without a search shows no list, and the full home shows both.
void MainPage::showList() {
    const bool isSearching = searching();
    const bool quick = main_quick::on();
    // While searching both homes give way to the list.
    dash_->setVisible(!isSearching);
    listTitle_->setVisible(!quick || isSearching);
    list_->setVisible(!quick || isSearching);
    const bool listWide = contentWidth() >= main_rules::wideFrom;
    QString empty;
    // While the list is not ready the text stays empty, so the page does not claim that there are
    // no patients.
    if (listReady_)
        empty = L::t(isSearching ? QStringLiteral("med.noMatch") : QStringLiteral("med.noPatients"));
    list_->setPatients(listReady_ ? patients_ : QList<MedPatient>{}, listWide ? 2 : 1, empty);
    // On a narrow page, blank room below the list while the field has the focus lets the content
    // scroll further up: a height of 800 gives 480.
    focusRoom_->setFixedHeight(search_->hasFocus() && !wide() ? int(height() * 0.6) : 0);
    const QRect viewport(QPoint(0, scroll_->verticalScrollBar()->value()), scroll_->viewport()->size());
    // Hiding the home or changing the patients can move the list without any scrolling, so its
    // visible part is reported again.
    list_->showArea(viewport.translated(-list_->pos()));
}

void MainPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Show events come again whenever the page returns to view; the first load must run once only.
    if (appeared_) return;
    appeared_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        start([this]() { return _appearing(); }, QStringLiteral("MainPage.OnAppearing"));
    });
}

void MainPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // builtLayout_ is the key of the last full build, so resizing within the same breakpoints
    // costs nothing more than this comparison.
    if (layoutKey() != builtLayout_) rebuild();
}

void MainPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // The search field and the list title survive rebuilds, so their texts are set by hand;
        // the home's labels are translated as it is built.
        search_->setPlaceholderText(L::t(QStringLiteral("med.searchHint")));
        static_cast<KitText*>(listTitle_)->setText(L::t(QStringLiteral("med.patients")));
        rebuild();
    }
    QWidget::changeEvent(e);
}

bool MainPage::eventFilter(QObject* watched, QEvent* e) {
    // The filter is installed while the constructor is still running, so events can arrive before
    // the list and the scroll area exist.
    if (list_ && watched == search_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        _searchFocused();
    if (scroll_ && list_ && (watched == scroll_->viewport() || watched == list_) &&
        (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
        const QRect viewport(QPoint(0, scroll_->verticalScrollBar()->value()), scroll_->viewport()->size());
        list_->showArea(viewport.translated(-list_->pos()));
    }
    // The events are only observed; the base class lets them go on to their widgets.
    return QWidget::eventFilter(watched, e);
}

// Makes the card for one patient when the list asks for it. Status and debt are looked up by
// patient id at that moment, so a finished card does not follow later changes of statusOf_ or
// owed_.
QWidget* MainPage::_row(const MedPatient& patient) {
    const MedEssentials& med = AppSession::med();
    ListRowParts parts;
    parts.avatar = new InitialsAvatar(patient.Name, patient.Id, 42);
    parts.title = patient.Name;
    parts.titleStyle = [] { return T::semi(14.5); };
    // The mark is for medical users and staff; others see the row without any sign of allergies.
    if (patient.hasAllergies() && (med.medical() || med.isStaff())) {
        QWidget* mark = mainGlyph(main_icons::allergy, 16, [] { return C::danger(); });
        mark->setObjectName(QStringLiteral("allergyMark"));
        mark->setAccessibleName(L::t(QStringLiteral("med.allergies")));
        parts.titleMarks = {mark};
    }
    QStringList sub;
    if (patient.BirthDate) sub << MedText::age(patient.BirthDate->date());
    sub << patient.Phone << patient.identsText();
    parts.subtitle = format::joinDot(sub);
    parts.subtitleStyle = [] { return T::reg(12.5, C::muted()); };

    // The file number above the day's pills, so the name keeps the width.
    auto* end = new QWidget;
    auto* endCol = new QVBoxLayout(end);
    endCol->setContentsMargins(0, 0, 0, 0);
    endCol->setSpacing(4);
    // Numbers start at 1, so 0 or less means that the file has none yet and the label says so.
    const long long fileNo = patient.FileNo;
    auto* number = new KitText(
        fileNo >= 1 ? QStringLiteral("#") + QString::number(fileNo) : L::t(QStringLiteral("med.notUploaded")),
        [] { return T::reg(12, C::muted()); });
    number->setWrap(false);
    number->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    number->setObjectName(QStringLiteral("fileNo"));
    endCol->addWidget(number, 0, Qt::AlignTrailing);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(4);
    pills->addStretch(1);
    // -1 stands for a patient without an entry; like any status other than 0, 1 and 2 it gives no
    // pill.
    const int status = statusOf_.value(patient.Id, -1);
    if (status == 1) pills->addWidget(dash::catPill(L::t(QStringLiteral("med.apS1")), 2));
    if (status == 2) pills->addWidget(dash::catPill(L::t(QStringLiteral("med.apS2")), 0));
    if (status == 0) pills->addWidget(dash::plainPill(L::t(QStringLiteral("med.apS0"))));
    // A missing entry counts as 0, and the sum is shown only to users who may bill.
    const double owes = owed_.value(patient.Id, 0);
    if (owes > 0 && med.canBill())
        pills->addWidget(dash::highPill(format::n0(owes), std::nullopt, QStringLiteral("owedPill")));
    endCol->addLayout(pills);
    parts.trailing = {end};

    auto* card = new CoatCard(new ListRow(std::move(parts)),
                              CoatCardOptions{QMargins(12, 10, 12, 10), std::nullopt, std::nullopt, 1, 16,
                                              QMargins(), false, patient.Name},
                              opener(main_screens::patientDash, {{QStringLiteral("id"), patient.Id}}));
    // Named by the patient's id, so a single card can be found among the list's children.
    card->setObjectName(patient.Id);
    return card;
}
