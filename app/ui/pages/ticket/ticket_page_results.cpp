// TicketPage: the result section, saving a result, printing it and telling the patient.
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <exception>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "print/docs/print_jobs.h"
#include "sync/catalogues/lab_store.h"
#include "ui/lab_view/lab_sheet_view.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/lab/lab_result_editor.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/send_dept/send_dept_rules.h"
#include "ui/pages/ticket/ticket_page.h"
#include "ui/parts/after_save.h"
#include "ui/quick/result_ready.h"
#include "ui/used/used_line.h"

namespace {

constexpr int kTicketPrintGlyph = 0xE8AD;  // print

// A sheet without values counts as no sheet here, so resultBox() falls back to the result's text
// and editResult() reopens that text instead of an empty grid.
bool ticketHasSheet(const MedResult& result) {
    const std::optional<LabSheet> sheet = result.sheet();
    return sheet && !sheet->values.isEmpty();
}

}  // namespace

// Builds the section afresh from results_, patient_ and busy_, so a change to any of them shows
// only once the section is built again. The button callbacks hold a QPointer and test it, because
// a press may be handled after the page is gone.
QWidget* TicketPage::resultsBody() {
    const bool work = works();
    QPointer<TicketPage> self(this);
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    if (results_.isEmpty()) {
        auto* none = new KitText(L::t(work ? QStringLiteral("tk.resultHint") : QStringLiteral("tk.noResult")),
                                 [] { return T::reg(13, C::muted()); });
        none->setObjectName(QStringLiteral("tkNoResult"));
        col->addWidget(none);
    }
    for (int i = 0; i < results_.size(); ++i) col->addWidget(resultBox(i));
    // One button serves both cases: with no result it is the primary add button, otherwise a ghost
    // button for correcting. Besides works(), the clinic state must be 2.
    if (work && AppSession::med().clinic.state == 2) {
        const bool none = results_.isEmpty();
        auto* add = new Btn(none ? QStringLiteral("+ ") + L::t(QStringLiteral("tk.addResult"))
                                 : L::t(QStringLiteral("tk.correct")),
                            none ? BtnKind::primary : BtnKind::ghost);
        add->setObjectName(none ? QStringLiteral("tkAddResult") : QStringLiteral("tkCorrect"));
        // The flag is captured by value, so the press does what the label on the button said even
        // if results_ has changed since.
        add->setOnPressed([self, none] {
            if (self) Uncaught::spawn(self->addResult(!none));
        });
        add->setEnabled(!busy_);
        col->addWidget(add, 0, Qt::AlignLeading);
    }
    if (!results_.isEmpty() && patient_ && !patient_->Phone.trimmed().isEmpty()) {
        auto* wa = new Btn(L::t(QStringLiteral("wa.results")), BtnKind::ghost);
        wa->setObjectName(QStringLiteral("tkWhatsApp"));
        wa->setOnPressed([self] {
            if (self) Uncaught::spawn(self->tellReady());
        });
        col->addWidget(wa, 0, Qt::AlignLeading);
    }
    return w;
}

// Index 0 is the newest result: it gets ink text, a clear background, the print button and
// comparison with earlier values. Higher indexes are captioned as earlier, muted and shaded, so
// the order of results_ decides which one reads as current.
QWidget* TicketPage::resultBox(int index) {
    const MedResult& r = results_[index];
    const bool newest = index == 0;
    QPointer<TicketPage> self(this);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    if (!newest)
        col->addWidget(
            new KitText(L::t(QStringLiteral("tk.earlier")), [] { return T::semi(12, C::muted()); }));
    if (ticketHasSheet(r)) {
        LabSheetView::PreviousOf previous;
        // Older sheets keep a default-constructed lookup, so just the newest one is given earlier
        // values to compare with.
        if (newest) {
            const QList<LabEntry> history = labHistory_;
            const QDateTime at = r.CreatedAt;
            const QString apptId = r.ApptId;
            // The lookup lives on with the view while r refers into results_, which a reload may
            // replace. It therefore owns copies of the history, the time and the ticket id instead
            // of capturing r.
            previous = [history, at, apptId](const LabValue& v) {
                return Lab::previous(history, v.key(), at, apptId);
            };
        }
        // Dereferencing is valid because ticketHasSheet() has just found a sheet in the same
        // result.
        col->addWidget(new LabSheetView(*r.sheet(), previous, !newest));
    } else {
        // Selectable, so that a line can be copied into a letter or a message.
        auto* text = new QLabel(r.Text);
        // QLabel would otherwise guess the format, and a result containing something like markup
        // could lose characters on screen.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setFont(T::reg(14).font());
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, newest ? C::ink() : C::muted());
        text->setPalette(palette);
        text->setObjectName(QStringLiteral("tkResultText-%1").arg(index));
        col->addWidget(text);
    }
    const QList<UsedItem> used = UsedItem::parse(r.Used);
    if (!used.isEmpty()) {
        auto* line = new UsedLine(used);
        line->setObjectName(QStringLiteral("tkResultUsed-%1").arg(index));
        col->addWidget(line);
    }
    auto* foot = new QWidget;
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(0, 0, 0, 0);
    // The user id stands in when no display name was stored with the result.
    const QString author = r.CreatedByName.isEmpty() ? r.CreatedBy : r.CreatedByName;
    auto* footer =
        new KitText(format::joinDot({author, format::ymdHm(r.CreatedAt),
                                     r.Dirty ? L::t(QStringLiteral("med.notUploaded")) : QString()}),
                    [] { return T::reg(12, C::muted()); });
    footer->setObjectName(QStringLiteral("tkResultFoot-%1").arg(index));
    footRow->addWidget(footer, 1);
    if (newest) {
        // r is captured as a copy, so the button prints the result shown in this box even after
        // results_ has changed.
        auto* print = new IconBtn(kTicketPrintGlyph, [self, r] {
            if (self) Uncaught::spawn(self->printResult(r));
        });
        print->setObjectName(QStringLiteral("tkPrintResult"));
        print->setTip(L::t(QStringLiteral("tk.print")));
        footRow->addWidget(print);
    }
    col->addWidget(foot);
    CoatCardOptions o;
    o.radius = 10;
    o.shadow = false;
    o.padding = QMargins(12, 10, 12, 10);
    o.fill = newest ? std::optional<QColor>(Qt::transparent) : std::optional<QColor>(C::coatShade());
    auto* box = new CoatCard(inner, o);
    box->setObjectName(QStringLiteral("tkResult-%1").arg(index));
    return box;
}

// Opens the editor and hands back its draft without saving anything; addResult() does the rest. It
// gives nullopt when there is no ticket, when the page goes away while waiting, or when the closed
// dialog carries no draft. The argument is taken by value because it must outlive the suspensions
// below.
QCoro::Task<std::optional<LabDraft>> TicketPage::editResult(std::optional<MedResult> correcting) {
    if (!appt_) co_return std::nullopt;
    QPointer<TicketPage> self(this);
    const MedEssentials& med = AppSession::med();
    const bool labKnown = med.labKnown();
    QList<LabTest> tests;
    // Tests are gathered only for a new result. A correction works from the sheet or text it
    // already has, so its test list stays empty.
    if (!correcting && labKnown) {
        QCoro::Task<> loading = LabStore::load();
        co_await loading;
        // The fuller ensure() step is taken only when the plain load left the catalogue without
        // tests.
        if (LabStore::tests().isEmpty()) {
            QCoro::Task<QList<LabTest>> ensuring = LabStore::ensure();
            co_await ensuring;
        }
        // The page may have been destroyed during the waits, so self has to be tested before the
        // member appt_ is touched.
        if (!self || !appt_) co_return std::nullopt;
        QList<long long> services;
        for (const MedCharge& c : appt_->Charges) services << c.SrvId;
        tests = LabStore::forServices(services);
    }
    if (!self || !appt_) co_return std::nullopt;
    // Either the sheet or the text is handed to the editor, not both: a result whose sheet has no
    // values opens with its Text.
    const std::optional<LabSheet> sheet =
        correcting && ticketHasSheet(*correcting) ? correcting->sheet() : std::nullopt;
    LabResultArgs args;
    args.title = L::t(correcting ? QStringLiteral("tk.correct") : QStringLiteral("tk.addResult"));
    args.text = correcting && !sheet ? correcting->Text : QString();
    args.sheet = sheet;
    args.tests = tests;
    args.sex = patient_ ? patient_->Gender : 0;
    args.history = labHistory_;
    args.apptId = apptId_;
    args.labKnown = labKnown;
    args.correcting = correcting.has_value();
    args.phrases = phrases_;
    args.usedOn = med.usedApplies(AppSession::demo());
    // A correction starts from the materials stored with that result, a new result from those
    // picked on the session page.
    args.used = correcting ? UsedItem::parse(correcting->Used) : sessionUsed_;
    args.materials = deptUsed_;
    QCoro::Task<QVariant> editing = dialogs::push(this, new LabResultEditor(std::move(args)));
    const QVariant closed = co_await editing;
    if (!self) co_return std::nullopt;
    co_return LabResultEditor::draftOf(closed);
}

// Runs the editor and passes its draft to saveResult(). The corrected result only prefills the
// editor: saveResult() is not told about it, so a correction goes through the same adding call as
// a first result. Asking to correct while results_ is empty opens the editor as for a new one.
QCoro::Task<> TicketPage::addResult(bool correcting) {
    if (!appt_) co_return;
    QPointer<TicketPage> self(this);
    const std::optional<MedResult> corrected =
        correcting && !results_.isEmpty() ? std::optional(results_.first()) : std::nullopt;
    QCoro::Task<std::optional<LabDraft>> editing = editResult(corrected);
    const std::optional<LabDraft> draft = co_await editing;
    if (!self || !draft) co_return;
    // A filled sheet is enough without text, and text is enough without a sheet. With neither, the
    // draft is dropped and the ticket stays as it was.
    const bool hasSheet = draft->sheet && !draft->sheet->isEmpty();
    if (!hasSheet && draft->text.trimmed().isEmpty()) co_return;
    QCoro::Task<> saving = saveResult(draft->text, hasSheet ? draft->sheet : std::nullopt, draft->used);
    co_await saving;
}

QCoro::Task<> TicketPage::saveResult(QString text, std::optional<LabSheet> sheet, QList<UsedItem> used) {
    if (!appt_) co_return;
    QPointer<TicketPage> self(this);
    // The steps below work on this copy, since appt_ may change or vanish with the page while they
    // are suspended.
    const MedAppt ticket = *appt_;
    // Set before redraw(), because the buttons read busy_ when they are built and must come out
    // disabled during the save.
    busy_ = true;
    redraw();
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and
    // reported after the block.
    std::exception_ptr failure;
    try {
        const bool materials = AppSession::med().usedApplies(AppSession::demo());
        QCoro::Task<MedResult> adding =
            MedStore::addResult(ticket, text.trimmed(), sheet, materials ? used : QList<UsedItem>{});
        co_await adding;
        // The first result ends a ticket still open, when the user may move it.
        if (ticket.Status < 3 && send_dept::canMoveAppt(ticket)) {
            // The ticket is read again because the copy may be out of date by now. If it was 2
            // when the save began but is stored as 5, the second status test leaves it alone.
            QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(ticket.Id);
            std::optional<MedAppt> fresh = co_await reading;
            if (fresh && fresh->Status < 3) {
                fresh->Status = 3;
                // A ticket can go straight from 0 to 3 here, so a missing arrival time is filled
                // in; an existing one is kept.
                if (!fresh->ArrivedAt) fresh->ArrivedAt = Clock::now();
                QCoro::Task<> saving = MedStore::saveAppt(*fresh);
                co_await saving;
            }
        }
        QCoro::Task<> following = after_save::followUp(QStringLiteral("Ticket.Result"));
        co_await following;
    } catch (...) {
        failure = std::current_exception();
    }
    // busy_ is still set while the alert is open, so the buttons stay disabled until it is closed.
    if (failure && self) {
        QCoro::Task<> telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
    }
    if (!self) co_return;
    // Reached after success and failure alike. The flag is cleared before load() so that widgets
    // built from then on are enabled, and the reload brings in what was really stored.
    busy_ = false;
    QCoro::Task<> reloading = load();
    co_await reloading;
}

// Both the patient and the ticket are dereferenced for the print page, so without either nothing
// opens.
QCoro::Task<> TicketPage::printResult(MedResult result) {
    if (!appt_ || !patient_) co_return;
    QCoro::Task<QVariant> printing = dialogs::push(this, PrintPage::result(*patient_, *appt_, result));
    co_await printing;
}

QCoro::Task<> TicketPage::tellReady() {
    if (!appt_ || !patient_) co_return;
    // The patient record's name and phone, which may be newer than the copies the ticket keeps; the
    // quick home's list of results told today is its own and is left as it is.
    QCoro::Task<bool> telling =
        result_ready::sendResultReady(this, patient_->Name, patient_->Phone, appt_->DeptId);
    co_await telling;
}
