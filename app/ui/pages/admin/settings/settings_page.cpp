/*
 * Loads the stored preferences and the session's working hours into member fields, draws the page
 * from those fields, and writes them back when Save runs. Controls change a field through edit,
 * which marks the page dirty and queues redraw; redraw makes a new header and body but keeps the
 * footer bar. Saving, printing a test and listing printers are coroutines that check a QPointer
 * before touching the page again after a wait, since it may have been closed meanwhile. save
 * writes the device preferences first and sends the working hours last, only if hoursDirty_ is
 * set. A refused session gets a closed page without those fields loaded.
 */
#include "ui/pages/admin/settings/settings_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async/on_worker.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/records/work_hours.h"
#include "net/api_client.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "print/printers/spool_message.h"
#include "print/spool/win_spool.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/admin/admin_gate.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/fold_all_button.h"
#include "ui/parts/fold_card.h"
#include "ui/parts/fold_group.h"
#include "ui/parts/page_parts.h"
#include "ui/quick/quick_mode.h"

namespace {

constexpr int kSettingsRefreshGlyph = 58837;  // "refresh"

// Translated on each call, so a redraw after a language change picks up the new title.
QString settingsTitle() {
    return L::t(QStringLiteral("set.title"));
}

// One step of Save; its failure is told and ends the save with the page still marked changed.
using SaveStep = std::function<QCoro::Task<>()>;

}  // namespace

// The order here matters: access is checked before any setting is read, the fields are filled
// before redraw because the section bodies read them, and the footer widgets exist before redraw
// because updateBar writes to them.
SettingsPage::SettingsPage(PrinterLister lister, QWidget* parent)
    : PageFrame(parent), lister_(lister ? std::move(lister) : PrinterLister(&WinSpool::printers)) {
    setObjectName(QStringLiteral("settingsPage"));
    const auto refused = admin_gate::refusal(AdminNeed::deviceAdmin);
    closed_ = refused.has_value();
    // A closed page shows only the header and a panel with the reason. fold_, save_ and dirtyText_
    // stay null from here on, so code that uses them must not run on such a page; changeEvent
    // checks closed_ for that.
    if (closed_) {
        setHeader(new ClinicHeader(settingsTitle()));
        setBody(admin_gate::closedPanel(settingsTitle(), *refused));
        return;
    }
    // Created before the first redraw because the fold-all button and the section cards are all
    // given this group. The page is its parent and deletes it.
    fold_ = new FoldGroup(QStringLiteral("settings"), this);
    // These are working copies. The controls change them freely, and PrinterSettings keeps its old
    // values until save writes the new ones.
    rollPrinter_ = PrinterSettings::defaultMac();
    rollName_ = PrinterSettings::defaultName();
    sheetPrinter_ = PrinterSettings::sheetPrinter();
    widthDots_ = PrinterSettings::widthDots();
    copies_ = PrinterSettings::copies();
    feedLines_ = PrinterSettings::feedLines();
    rasterMode_ = PrinterSettings::rasterMode();
    cutPaper_ = PrinterSettings::cutPaper();
    printDirect_ = PrinterSettings::printDirect();
    footer_ = PrinterSettings::footerText();
    font_ = AppFonts::current();
    quick_ = QuickMode::on();
    const MedEssentials& med = AppSession::med();
    hoursGiven_ = med.hours.has_value();
    // Without hours in the session, from_, to_ and slot_ keep their initial 540, 1020 and 20,
    // which is 09:00 to 17:00 with a slot of 20, and only the days are chosen by the clinic's
    // country.
    if (med.hours) {
        days_ = med.hours->days;
        from_ = med.hours->from;
        to_ = med.hours->to;
        slot_ = med.hours->slot;
    } else {
        days_ = WorkHours::defaultDays(med.clinic.country);
    }
    // The bar is made once and survives every redraw, unlike the header and the body. That is why
    // dirtyText_ and save_ can be plain pointers that updateBar uses again and again.
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    dirtyText_ = page_parts::muted(QString(), 13);
    dirtyText_->setObjectName(QStringLiteral("settingsDirty"));
    dirtyText_->setWrap(false);
    row->addWidget(dirtyText_, 1);
    save_ = new Btn(L::t(QStringLiteral("set.save")), BtnKind::success);
    save_->setObjectName(QStringLiteral("settingsSave"));
    row->addWidget(save_);
    setFooter(new BottomBar(bar, QMargins(16, 10, 16, 10)));
    // The subtitle sits on a card that redraw replaces, so the guarded pointer is tested before
    // the text is set.
    connect(NuvTheme::changed(), &Notifier::changed, this, [this] {
        if (themeSubtitle_) themeSubtitle_->setText(themeName());
    });
    // The page is drawn at once, with no printers listed yet and the fold state not loaded. The
    // two tasks started below each draw it again when they finish, in whichever order that
    // happens.
    redraw();
    QPointer<SettingsPage> self(this);
    // The page is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while the captures of this temporary lambda would be gone after the first
    // suspension.
    Uncaught::spawn([](QPointer<SettingsPage> page) -> QCoro::Task<> {
        auto loading = page->fold_->load();
        co_await loading;
        if (page) page->redraw();
    }(self));
    Uncaught::spawn(buildPrinters());
}

void SettingsPage::changeEvent(QEvent* e) {
    // redraw does not rebuild the footer, so the Save label has to be translated again here. On a
    // closed page save_ is null, hence the second condition.
    if (e->type() == QEvent::LanguageChange && !closed_) {
        save_->setLabel(L::t(QStringLiteral("set.save")));
        redraw();
    }
    PageFrame::changeEvent(e);
}

// Counts the '1' characters for the number of working days. With days "0111110", from 540, to 1020
// and slot 20 the result is "5 · 09:00–17:00 · 20".
QString SettingsPage::joinDotHours(const QString& days, int from, int to, int slot) {
    return QString::number(days.count(QLatin1Char('1'))) + QStringLiteral(" · ") + WorkHours::clock(from) +
           QChar(0x2013) + WorkHours::clock(to) + QStringLiteral(" · ") + QString::number(slot);
}

bool SettingsPage::letterheadHere() {
    return !AppSession::demo() && !AppSession::pendingReg() && AppSession::hasSession();
}

bool SettingsPage::mySignatureHere() {
    return AppSession::med().doctor.isDoctor;
}

QString SettingsPage::letterheadSummary() {
    const MedLetterhead& lh = AppSession::med().letterhead;
    return lh.isEmpty() ? L::t(QStringLiteral("fold.none")) : lh.clinic.title;
}

// All conditions must hold together. With a server build of 12 the section is left out even for an
// administrator, so the hours cannot be edited on the page and hoursDirty_ stays false.
bool SettingsPage::hoursHere() {
    return AppSession::isAdmin() && !AppSession::demo() && !AppSession::pendingReg() &&
           AppSession::hasSession() && AppSession::med().serverBuild >= 13;
}

// The saved printer is looked up by its id, with case respected, but shown by its name. One that
// is not in the latest list keeps its name and gets the "not found" note, so the user sees which
// printer is meant.
QString SettingsPage::curName() const {
    if (rollPrinter_.isEmpty()) return L::t(QStringLiteral("set.none"));
    if (printers_.contains(rollPrinter_, Qt::CaseSensitive)) return rollName_;
    return rollName_ + QStringLiteral(" (") + L::t(QStringLiteral("set.notFound")) + QLatin1Char(')');
}

// A width of 576 dots is told as 80 and every other width as 58, the same split that joinPaper and
// the paper picker use.
QString SettingsPage::curKind() const {
    if (rollPrinter_.isEmpty()) return L::t(QStringLiteral("win.kindSys"));
    const QString paper = L::f(QStringLiteral("set.paperOf"), {widthDots_ == 576 ? 80 : 58});
    return L::t(QStringLiteral("win.kindPrinter")) + QStringLiteral(" · ") + paper;
}

QString SettingsPage::joinPaper() const {
    return L::t(widthDots_ == 576 ? QStringLiteral("prn.paper80") : QStringLiteral("prn.paper58")) +
           QStringLiteral(" · ") + L::t(QStringLiteral("set.copies")) + QLatin1Char(' ') +
           QString::number(copies_);
}

// Refreshes only the footer bar and leaves the body alone. The receipt footer field calls this
// directly, so typing does not replace the field being typed in.
void SettingsPage::setDirty() {
    dirty_ = true;
    updateBar();
}

// The field changes at once, but the redraw is queued, because redraw replaces the body that holds
// the very control whose handler is still running. Passing hours as true also makes save send the
// working hours to the server.
void SettingsPage::edit(std::function<void()> change, bool hours) {
    change();
    if (hours) hoursDirty_ = true;
    setDirty();
    QPointer<SettingsPage> self(this);
    // The page is the context object of the queued call, so Qt drops the call if the page is
    // destroyed first.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->redraw();
        },
        Qt::QueuedConnection);
}

// Brings the footer in line with dirty_ and busy_. It does not watch them, so code that changes
// either flag on a page that stays open has to call this or redraw afterwards.
void SettingsPage::updateBar() {
    dirtyText_->setText(dirty_ ? L::t(QStringLiteral("set.dirty")) : QString());
    QPointer<SettingsPage> self(this);
    // Save has a handler only while there is something to store and no task is running; otherwise
    // the handler is cleared.
    if (dirty_ && !busy_)
        save_->setOnPressed([self] {
            if (self) Uncaught::spawn(self->save());
        });
    else
        save_->setOnPressed({});
}

// Makes the header and body anew from the fields. Anything a widget knows that is not in a field
// is lost here, which is why the letterhead form is kept in letterhead_ and moved along.
void SettingsPage::redraw() {
    QPointer<SettingsPage> self(this);
    auto* refresh = new RoundBtn(kSettingsRefreshGlyph, [self] {
        if (!self) return;
        Uncaught::spawn([](QPointer<SettingsPage> page) -> QCoro::Task<> {
            // The flag is set before the redraw so that the busy bar appears and Save loses its
            // handler. buildPrinters draws the new list while the flag is still set, and the last
            // redraw below takes the bar away.
            page->busy_ = true;
            page->redraw();
            auto listing = page->buildPrinters();
            co_await listing;
            if (!page) co_return;
            page->busy_ = false;
            page->redraw();
        }(self));
    });
    refresh->setObjectName(QStringLiteral("settingsRefresh"));
    // The printers' hint sends the user to this button by its name.
    refresh->setAccessibleName(L::t(QStringLiteral("set.refresh")));
    refresh->setToolTip(refresh->accessibleName());
    setHeader(new ClinicHeader(settingsTitle(), L::t(QStringLiteral("set.sub")),
                               {new FoldAllButton(fold_), refresh}));
    setBody(column());
    updateBar();
}

QWidget* SettingsPage::column() {
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    QPointer<SettingsPage> self(this);
    // Makes a fold card from its parts. The helper captures by reference because it is used only
    // during this call, while the body and summary callbacks are kept by the cards and therefore
    // capture self by value.
    auto section = [&](const QString& id, const QString& title, std::function<QWidget*()> body, bool open,
                       std::function<std::optional<QString>()> summary, int icon, int cat) {
        FoldCardArgs a;
        a.id = id;
        a.title = title;
        a.body = std::move(body);
        a.defaultOpen = open;
        a.summary = std::move(summary);
        a.icon = icon;
        a.iconCategory = cat;
        return new FoldCard(fold_, a);
    };
    col->addWidget(section(
        QStringLiteral("way"), L::t(QStringLiteral("qk.way")), [self] { return self->wayBody(); }, true,
        [self] {
            return std::optional<QString>(
                L::t(self->quick_ ? QStringLiteral("qk.mode") : QStringLiteral("qk.full")));
        },
        59636, 3));
    // The section starts folded, and its summary then shows the edited hours, not the stored ones.
    if (hoursHere())
        col->addWidget(section(
            QStringLiteral("hours"), L::t(QStringLiteral("qk.hours")), [self] { return self->hoursBody(); },
            false,
            [self] {
                return std::optional<QString>(joinDotHours(self->days_, self->from_, self->to_, self->slot_));
            },
            59573, 0));
    col->addWidget(section(
        QStringLiteral("current"), L::t(QStringLiteral("set.current")),
        [self] { return self->currentBody(); }, true,
        [self] { return std::optional<QString>(self->curName()); }, 59565, 1));
    // Built without the helper because this card has a count badge in place of a summary. The
    // badge adds one for the system row that printersBody puts after the printers: three printers
    // give 4.
    FoldCardArgs list;
    list.id = QStringLiteral("printers");
    list.title = L::t(QStringLiteral("win.listTitle"));
    list.body = [self] { return self->printersBody(); };
    list.defaultOpen = true;
    list.badge = [self] { return std::optional<QString>(QString::number(self->printers_.size() + 1)); };
    list.icon = 59565;
    list.iconCategory = 1;
    col->addWidget(new FoldCard(fold_, list));
    col->addWidget(section(
        QStringLiteral("sheet"), L::t(QStringLiteral("win.a4Title")), [self] { return self->sheetBody(); },
        true,
        [self] {
            // An empty sheetPrinter_ means that the print dialog is used, so its label stands in
            // for a name.
            return std::optional<QString>(self->sheetPrinter_.isEmpty() ? L::t(QStringLiteral("win.a4Dialog"))
                                                                        : self->sheetPrinter_);
        },
        59565, 2));
    col->addWidget(section(
        QStringLiteral("options"), L::t(QStringLiteral("set.opts")), [self] { return self->optionsBody(); },
        true, [self] { return std::optional<QString>(self->joinPaper()); }, 57400, 4));
    col->addWidget(section(
        QStringLiteral("font"), L::t(QStringLiteral("set.font")), [self] { return self->fontBody(); }, true,
        [self] { return std::optional<QString>(self->font_.label); }, 57958, 6));
    col->addWidget(themeLink());
    if (letterheadHere())
        col->addWidget(section(
            QStringLiteral("letterhead"), L::t(QStringLiteral("lh.title")),
            [self] { return self->letterheadBody(); }, false,
            [] { return std::optional<QString>(letterheadSummary()); }, 59507, 5));
    if (AppSession::isAdmin()) col->addWidget(consentFormsLink());
    if (mySignatureHere()) col->addWidget(mySignatureLink());
    if (busy_) col->addWidget(page_parts::busyBar(QStringLiteral("settingsBusy")));
    col->addStretch();
    return area;
}

// Stores the names and the matching hint, then redraws. It leaves busy_ to the caller: the refresh
// button sets the flag around the call, while the constructor starts the listing without it so the
// page can be used at once.
QCoro::Task<> SettingsPage::buildPrinters() {
    QPointer<SettingsPage> self(this);
    // The spooler is asked on a worker: it may take its time over network printers.
    auto listing = onWorker([lister = lister_] { return lister(); });
    const QStringList names = co_await listing;
    // The lister was copied into the worker's closure, so the listing can finish after the page
    // has closed; its answer is then dropped.
    if (!self) co_return;
    printers_ = names;
    printersHint_ = L::t(names.isEmpty() ? QStringLiteral("win.noPrinters") : QStringLiteral("win.listHint"));
    redraw();
}

QCoro::Task<> SettingsPage::save() {
    // A second call ends here while another task runs. The flag is set below before the first
    // wait, so no other call can slip in between.
    if (busy_) co_return;
    QPointer<SettingsPage> self(this);
    busy_ = true;
    redraw();
    // Each preference is awaited: a write that fails stops the save, and the page stays changed.
    const QString fontId = font_.id;
    const bool quick = quick_;
    // Each step holds a copy of its value, taken when the save began, so later edits do not mix
    // into it. The list lives in this coroutine's frame and so keeps the captures of the two
    // coroutine steps alive while they are awaited.
    const QList<SaveStep> steps{
        [v = rollPrinter_] { return PrinterSettings::setDefaultMac(v); },
        [v = rollName_] { return PrinterSettings::setDefaultName(v); },
        [v = widthDots_] { return PrinterSettings::setWidthDots(v); },
        [v = copies_] { return PrinterSettings::setCopies(v); },
        [v = feedLines_] { return PrinterSettings::setFeedLines(v); },
        [v = rasterMode_] { return PrinterSettings::setRasterMode(v); },
        [v = cutPaper_] { return PrinterSettings::setCutPaper(v); },
        [v = printDirect_] { return PrinterSettings::setPrintDirect(v); },
        [v = footer_] { return PrinterSettings::setFooterText(v); },
        [v = sheetPrinter_] { return PrinterSettings::setSheetPrinter(v); },
        [fontId]() -> QCoro::Task<> {
            // An unchanged font is not chosen again, and the way of working below is skipped in
            // the same manner.
            if (fontId == AppFonts::current().id) co_return;
            // The fonts keep the entry of their own list as the current one.
            auto choosing = AppFonts::choose(AppFonts::byId(fontId));
            co_await choosing;
        },
        [quick]() -> QCoro::Task<> {
            if (quick == QuickMode::on()) co_return;
            auto switching = QuickMode::set(quick);
            co_await switching;
        },
    };
    // C++ does not allow co_await inside a catch block, so the exception is kept here and the
    // dialog is shown after the loop.
    std::exception_ptr failure;
    for (const SaveStep& step : steps) {
        try {
            auto writing = step();
            co_await writing;
        } catch (...) {
            failure = std::current_exception();
        }
        // The remaining steps are skipped, but those already done stay stored. Since dirty_ is
        // still set, the next Save goes through the whole list again.
        if (failure) break;
    }
    if (!self) co_return;
    if (failure) {
        Crash::log(failure, QStringLiteral("Settings.Save"));
        busy_ = false;
        redraw();
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")),
                                      L::f(QStringLiteral("set.saveFail"), {Crash::describe(failure)}));
        co_await telling;
        co_return;
    }
    // The preferences are stored by now. If the hours fail, saveHours has already told the user
    // why, and returning before dirty_ is cleared keeps Save available for another try.
    if (hoursDirty_) {
        auto storing = saveHours();
        const bool stored = co_await storing;
        if (!self) co_return;
        if (!stored) {
            busy_ = false;
            redraw();
            co_return;
        }
    }
    // Both flags are cleared and the page redrawn before the message is shown, so no busy bar
    // stays behind the open dialog.
    busy_ = false;
    dirty_ = false;
    redraw();
    auto telling = dialogs::alert(this, settingsTitle(), L::t(QStringLiteral("set.saved")));
    co_await telling;
}

QCoro::Task<> SettingsPage::testPrint() {
    if (busy_) co_return;
    QPointer<SettingsPage> self(this);
    // A missing printer is told first, even when there are unsaved changes as well.
    if (rollPrinter_.isEmpty() || dirty_) {
        // The test prints what is saved, so unsaved changes would not be tested.
        const QString why = rollPrinter_.isEmpty() ? QStringLiteral("set.testNoPrinter")
                                                   : QStringLiteral("set.testSaveFirst");
        auto telling = dialogs::alert(this, settingsTitle(), L::t(why));
        co_await telling;
        co_return;
    }
    busy_ = true;
    redraw();
    std::exception_ptr failure;
    try {
        auto printing = PrintRouter::testPrint();
        co_await printing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    busy_ = false;
    redraw();
    if (failure) {
        Crash::log(failure, QStringLiteral("Settings.TestPrint"));
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")),
                                      L::f(QStringLiteral("set.testFail"), {spoolMessage(failure)}));
        co_await telling;
        co_return;
    }
    // The message names the printer from the stored settings, the ones the test used, and falls
    // back to its id when no name is stored.
    const QString shown = PrinterSettings::defaultName().isEmpty() ? PrinterSettings::defaultMac()
                                                                   : PrinterSettings::defaultName();
    auto telling = dialogs::alert(this, settingsTitle(), L::f(QStringLiteral("set.testOk"), {shown}));
    co_await telling;
}

// Returns true only once the server has accepted the hours and the session holds the result. Every
// failure is told to the user here, so save shows no message of its own for it; a page closed
// during the request also gives false.
QCoro::Task<bool> SettingsPage::saveHours() {
    QPointer<SettingsPage> self(this);
    const QString title = L::t(QStringLiteral("qk.hours"));
    if (!WorkHours::valid(days_, from_, to_, slot_)) {
        auto telling = dialogs::alert(this, title, L::t(QStringLiteral("qk.hoursBad")));
        co_await telling;
        co_return false;
    }
    // The hours go to the clinic server, so without a connection the attempt ends before a request
    // is made. The edits and hoursDirty_ stay as they are.
    if (AppSession::offline()) {
        auto telling = dialogs::alert(this, title, L::t(QStringLiteral("qk.hoursOnline")));
        co_await telling;
        co_return false;
    }
    // Filled before the wait, because the fields may be edited while the request is under way.
    WorkHours sentHours;
    sentHours.days = days_;
    sentHours.from = from_;
    sentHours.to = to_;
    sentHours.slot = slot_;
    sentHours.explicit_ = true;
    std::exception_ptr failure;
    Js reply;
    try {
        auto sending = ApiClient::hoursSave(days_, from_, to_, slot_);
        reply = co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return false;
    if (failure) {
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        co_return false;
    }
    // The server's own message is shown when there is one, and a general text when it is missing
    // or empty.
    if (!reply.b(QStringLiteral("ok"))) {
        const QString message = reply.message().value_or(QString());
        auto telling =
            dialogs::alert(this, title, message.isEmpty() ? L::t(QStringLiteral("svc.unexpected")) : message);
        co_await telling;
        co_return false;
    }
    // Taken after the reply, so the copy holds the session's present data; only the hours in it
    // are replaced before it is put back.
    MedEssentials med = AppSession::med();
    // An older server answers "ok" without the hours: what was just sent is what it stored.
    std::optional<WorkHours> given;
    if (reply.has(QStringLiteral("hours"))) {
        try {
            given = WorkHours::fromJson(reply[QStringLiteral("hours")]);
        } catch (const JsTypeError&) {
            // Hours that cannot be read leave the session without any, and the save still counts
            // as done. hoursBody then shows its note about guessed hours.
            given.reset();
        }
    } else {
        given = sentHours;
    }
    med.hours = given;
    AppSession::setMed(std::move(med));
    hoursGiven_ = given.has_value();
    hoursDirty_ = false;
    co_return true;
}

// True lets the page close. An unchanged page closes without a question.
QCoro::Task<bool> SettingsPage::allowPop() {
    if (!dirty_) co_return true;
    QPointer<SettingsPage> self(this);
    auto asking = dialogs::confirm(this, settingsTitle(), L::t(QStringLiteral("set.leaveDirty")));
    const bool leave = co_await asking;
    if (!self || !leave) co_return false;
    // The user agreed to drop the changes. With the flag cleared, asking again before the page is
    // gone does not show the question a second time.
    dirty_ = false;
    co_return true;
}
