/*
 * Carries a print job from its source data to a preview, a printer or a PDF file. start fetches
 * the designs and labels, runs the job and picks the remembered design; render makes the HTML for
 * that choice and resets the pane, whose width callback then runs loadFor. Printing and saving
 * take the same HTML the preview was made from. The coroutines hold a QPointer to the page and
 * test it after waiting, since the page may be closed meanwhile. The visible state is derived in
 * redraw from the error, the busy flag and the document.
 */
#include "ui/pages/print/print_page.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "core/async/on_worker.h"
#include "core/env/clock.h"
#include "core/env/new_file.h"
#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "print/designs/med_print.h"
#include "print/designs/report_renderer.h"
#include "print/engine/file_reveal.h"
#include "print/engine/print_engine.h"
#include "print/engine/print_errors.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/print/preview_pane.h"
#include "ui/pages/print/print_rules.h"
#include "ui/parts/clinic_header.h"

namespace {

constexpr int kPrintGlyph = 59565;  // "print"
constexpr int kShareGlyph = 59405;  // "share"

// One revealer shared by all print pages, created on first use. While it is empty, sharePdf uses
// the desktop's own way of showing a folder.
PrintPage::Revealer& printRevealer() {
    static PrintPage::Revealer revealer;
    return revealer;
}

}  // namespace

PrintPage::PrintPage(QString title, QString jobName, std::optional<QString> kind, Job job,
                     std::optional<QString> note, std::optional<QString> leaveAsk, QWidget* parent)
    : PageFrame(parent),
      title_(std::move(title)),
      jobName_(std::move(jobName)),
      kind_(std::move(kind)),
      job_(std::move(job)),
      note_(std::move(note)),
      leaveAsk_(std::move(leaveAsk)) {
    setObjectName(QStringLiteral("printPage"));
    setHeader(new ClinicHeader(title_));
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 8, 16, 0);
    col->setSpacing(8);
    if (note_) {
        auto* note = new KitText(*note_, [] { return T::reg(12.5, C::amber()); });
        note->setObjectName(QStringLiteral("printNote"));
        note->setWrap(true);
        col->addWidget(note);
    }
    // The picker starts without entries; redraw fills it once start has read the designs.
    picker_ = new Picker({}, 0, [this](int i) { choose(i); });
    picker_->setObjectName(QStringLiteral("printDesign"));
    col->addWidget(picker_);
    noticeLine_ = new KitText(QString(), [] { return T::reg(12.5, C::amber()); });
    noticeLine_->setObjectName(QStringLiteral("printNotices"));
    noticeLine_->setWrap(true);
    col->addWidget(noticeLine_);
    QPointer<PrintPage> self(this);
    pane_ = new PreviewPane([self](double width) {
        if (self) Uncaught::spawn(self->loadFor(width));
    });
    col->addWidget(pane_, 1);
    setBody(body);

    auto* row = new QWidget;
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    printBtn_ = new Btn(L::t(QStringLiteral("med.cardPrint")), BtnKind::primary);
    printBtn_->setObjectName(QStringLiteral("printNow"));
    printBtn_->setIcon(kPrintGlyph);
    printBtn_->setHeight(46);
    printBtn_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->print());
    });
    shareBtn_ = new Btn(L::t(QStringLiteral("prn.sharePdf")), BtnKind::ghost);
    shareBtn_->setObjectName(QStringLiteral("printShare"));
    shareBtn_->setIcon(kShareGlyph);
    shareBtn_->setHeight(46);
    shareBtn_->setOnPressed([self] {
        if (self) Uncaught::spawn(self->sharePdf());
    });
    printBtn_->setFullWidth(true);
    buttons->addWidget(printBtn_, 1);
    buttons->addWidget(shareBtn_);
    bar_ = new BottomBar(row, QMargins(16, 10, 16, 10));
    bar_->setObjectName(QStringLiteral("printBar"));
    setFooter(bar_);
    // Needs the widgets made above, so it comes last. busy_ is true from the start, which keeps
    // both buttons disabled until a preview has arrived.
    redraw();
    Uncaught::spawn(start());
}

PrintPage::~PrintPage() = default;

void PrintPage::setRevealer(Revealer revealer) {
    printRevealer() = std::move(revealer);
}

double PrintPage::laidOut() const {
    // The pane is a child widget held by a QPointer; 0 is the answer when it is gone, as before a
    // first layout.
    return pane_ ? pane_->laidOut() : 0;
}

void PrintPage::redraw() {
    const bool failed = error_.has_value();
    QStringList items;
    for (const PrintDesign& d : designs_) items.append(d.name);
    // The built-in layout is the last entry, so its index equals the number of designs: with two
    // designs it is entry 2. With none it is entry 0, and the picker is hidden because there is
    // nothing to choose.
    items.append(L::t(QStringLiteral("med.printBuiltIn")));
    picker_->setState(items, std::clamp(index_, 0, static_cast<int>(designs_.size())));
    // The picker stays usable while the screen is busy.
    picker_->setVisible(!designs_.isEmpty() && !failed);
    noticeLine_->setText(notices_.join(QLatin1Char('\n')));
    noticeLine_->setVisible(!notices_.isEmpty() && !failed);
    bar_->setVisible(!failed);
    // Both conditions count: a preview can be ready while a print or a save is still running.
    printBtn_->setEnabled(ready() && !busy_);
    shareBtn_->setEnabled(ready() && !busy_);
    // Also clears the pane's error page when error_ is empty, which setShot alone does not do.
    pane_->setError(error_);
}

void PrintPage::setBusy(bool busy) {
    busy_ = busy;
    redraw();
}

QCoro::Task<> PrintPage::start() {
    QPointer<PrintPage> self(this);
    // C++ does not allow co_await inside a catch block, so failures are kept here and dealt with
    // after the try.
    std::exception_ptr failure;
    PrintSource source;
    try {
        auto opening = Prefs::instance();
        // Waits for the store to be open, because later code here and in render reads it through
        // Prefs::opened without waiting.
        co_await opening;
        if (!self) co_return;
        if (kind_) {
            auto asking = MedPrint::kind(*kind_);
            const PrintKind k = co_await asking;
            if (!self) co_return;
            // The stored choice and the picker both refer to this reordered list, so the order
            // must be settled before entryFor runs.
            designs_ = print_rules::defaultsFirst(k.designs);
            labels_ = k.labels;
        }
        // Runs after the labels are read, since the job takes them; without a kind it receives an
        // empty set.
        auto running = job_(labels_);
        source = co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        Crash::log(failure, QStringLiteral("PrintPage.Load"));
        error_ = Crash::describe(failure);
        setBusy(false);
        co_return;
    }
    // A job can also report failure as text in its result instead of throwing; that text is shown
    // as it is and is not logged.
    if (!source.error.isEmpty()) {
        error_ = source.error;
        setBusy(false);
        co_return;
    }
    source_ = std::move(source);
    // Stays -1 for a page without a kind, which has no stored choice. With a kind, a missing or
    // unreadable number becomes 0.
    long long stored = -1;
    if (kind_) {
        // Never keep the store across a wait: read it now.
        const Prefs* prefs = Prefs::opened();
        const QString text =
            prefs ? prefs->getString(print_rules::prefKey(*kind_)).value_or(QString()) : QString();
        bool ok = false;
        const long long read = text.toLongLong(&ok);
        stored = ok ? read : 0;
    }
    index_ = print_rules::entryFor(designs_, stored);
    render();
}

void PrintPage::choose(int index) {
    // Choosing the current entry again would throw away a good preview and load the same document
    // once more.
    if (index == index_) return;
    index_ = index;
    render();
}

void PrintPage::render() {
    // A choice made before the job has delivered leaves nothing to render; start sets the index
    // itself and then calls this.
    if (!source_) return;
    // False for the built-in entry, whose index is one past the last design.
    const bool designed = index_ >= 0 && index_ < designs_.size();
    if (kind_) {
        // Runs on the first render as well, so the entry start settled on is stored too. The
        // stored value comes from storedFor, not from the picker index.
        if (Prefs* prefs = Prefs::opened())
            Uncaught::spawn(prefs->setString(print_rules::prefKey(*kind_),
                                             QString::number(print_rules::storedFor(designs_, index_))));
    }
    notices_.clear();
    // Begins with the built-in document and replaces it only when a design gives text, so a failed
    // or empty design still leaves something to print.
    QString html = source_->builtIn;
    if (designed) {
        try {
            const QString rendered =
                ReportRenderer::renderOrBuiltIn(designs_[index_], MedPrint::merge(labels_, source_->scalars),
                                                source_->rows, L::isRtl(), jobName_, QString(), &notices_);
            // An empty text is the renderer's fall-back (logged there): the built-in document shows.
            if (!rendered.isEmpty()) html = print_rules::fitToScreen(rendered);
        } catch (...) {
            Crash::log(std::current_exception(), QStringLiteral("DesignedPrintPage.Render"));
            // Notices collected before the failure belong to a design that is not shown.
            notices_.clear();
        }
    }
    // From here the old preview no longer counts: dropping shot_ makes ready() false, and the new
    // generation makes a load under way discard its result.
    html_ = html;
    shot_.reset();
    ++generation_;
    pane_->setShot(std::nullopt);
    // A laid-out width of 0 makes the queued check see a changed width, and that check starts
    // loadFor. A pane that is hidden then is checked again when it is shown.
    pane_->setLaidOut(0);
    // Stays set until the load for this document finishes, so the buttons cannot act between the
    // render and its preview.
    busy_ = true;
    redraw();
    pane_->recheck();
}

QCoro::Task<> PrintPage::loadFor(double width) {
    if (html_.isEmpty() || !pane_) co_return;
    QPointer<PrintPage> self(this);
    // Recorded before the wait, so further checks at about this width do not start the same load
    // again.
    pane_->setLaidOut(width);
    const int generation = generation_;
    // A copy, because html_ may be replaced by another choice while the engine works.
    const QString html = html_;
    const qreal ratio = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio()
                                                             : devicePixelRatioF();
    setBusy(true);
    ++loads_;
    std::exception_ptr failure;
    PreviewShot shot;
    try {
        // Asks for 16 less than the pane, so a pane of 600 gives a page of 584, with a pixel ratio
        // of 2 or more.
        auto previewing = PrintRouter::engine().preview(html, width - 16, std::max<double>(ratio, 2.0));
        shot = co_await previewing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A newer document has replaced this one meanwhile: its own load follows.
    if (generation != generation_) co_return;
    if (failure) {
        error_ = Crash::describe(failure);
    } else {
        shot_ = shot;
        // A load that succeeds after a failed one, for instance at a new width, brings the picker,
        // the notices and the button bar back at the next redraw.
        error_.reset();
        pane_->setShot(shot_);
        // The preview stands whatever the direct-print check meets: the screen must not stay busy.
        try {
            autoPrint();
        } catch (...) {
            Crash::log(std::current_exception(), QStringLiteral("PrintPage.Print"));
        }
    }
    setBusy(false);
}

void PrintPage::autoPrint() {
    // Resizing and choosing a design both lead here again after their load, so the flag limits
    // direct printing to once per page. It is set only when direct printing is on; with it off,
    // the next preview asks the setting again.
    if (autoPrinted_ || !PrinterSettings::printDirect()) return;
    autoPrinted_ = true;
    Uncaught::spawn(print());
}

QCoro::Task<> PrintPage::print() {
    QPointer<PrintPage> self(this);
    // The picker can still change html_ during the waits, so this copy serves both the print and
    // the system dialog that may follow it.
    const QString html = html_;
    setBusy(true);
    ++prints_;
    std::exception_ptr failure;
    try {
        // The document is handed over with the job: what prints is what the preview shows.
        auto printing = PrintRouter::printLoaded(html);
        const PrintOutcome outcome = co_await printing;
        if (!self) co_return;
        if (outcome.sentTo) dialogs::toast(this, L::f(QStringLiteral("prn.sent"), {*outcome.sentTo}));
        // An error in the outcome is an answer from the router, not an exception: the user may go
        // on to the system's print dialog with the same document or cancel.
        if (outcome.error) {
            auto asking =
                dialogs::confirm(this, L::t(QStringLiteral("error")), *outcome.error,
                                 {L::t(QStringLiteral("prn.sysDialog")), L::t(QStringLiteral("cancel")), {}});
            const bool yes = co_await asking;
            if (!self) co_return;
            if (yes) {
                auto opening = PrintRouter::showDialog(html);
                co_await opening;
            }
        }
    } catch (...) {
        // Covers the router and the dialogs alike; the alert follows below, where waiting is
        // allowed again.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        Crash::log(failure, QStringLiteral("PrintPage.Print"));
        // The failure itself says what went wrong; the dialog is only one of the ways a print can fail.
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        if (!self) co_return;
    }
    setBusy(false);
}

QCoro::Task<> PrintPage::sharePdf() {
    QPointer<PrintPage> self(this);
    const QString html = html_;
    setBusy(true);
    std::exception_ptr failure;
    QString path;
    try {
        auto making = PrintRouter::engine().pdf(html);
        const QByteArray bytes = co_await making;
        // An empty result is turned into an exception, so no empty file is written and the user
        // gets the same message as for other failures.
        if (bytes.isEmpty()) throw PrintStateError(QStringLiteral("empty PDF"));
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (docs.isEmpty()) throw PrintStateError(QStringLiteral("there is no Documents folder"));
        const QString folder = QDir(docs).filePath(QStringLiteral("NUV Clinic"));
        const QString name =
            print_rules::pdfFileName(jobName_, source_ ? source_->fileTag : QString(), Clock::now());
        // The file is written through onWorker, with folder, name and bytes captured by value, so
        // the lambda does not touch the page, which may close meanwhile. The path it returns is
        // the one kept and shown.
        auto writing = onWorker([folder, name, bytes] { return new_file::write(folder, name, bytes); });
        path = co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        Crash::log(failure, QStringLiteral("PrintPage.Pdf"));
        // The user sees one general message whatever step failed; the cause goes to the log only.
        auto telling =
            dialogs::alert(this, L::t(QStringLiteral("error")), L::t(QStringLiteral("prn.pdfFail")));
        co_await telling;
        if (!self) co_return;
    } else {
        // Set only after the file was written, so a failed attempt leaves the path of the previous
        // one.
        savedPdf_ = path;
        dialogs::toast(this, L::f(QStringLiteral("prn.pdfSaved"), {QDir::toNativeSeparators(path)}));
        // A revealer set through setRevealer goes first and its answer is final: when it returns
        // false, the desktop is not tried as well.
        const bool shown = printRevealer() ? printRevealer()(path) : file_reveal::showInFolder(path);
        // A desktop without a file manager leaves the user the folder's name, which outlasts the toast.
        if (!shown) {
            auto telling = dialogs::alert(
                this, L::t(QStringLiteral("prn.sharePdf")),
                L::f(QStringLiteral("prn.noFolderShown"),
                     {format::ltrRun(QDir::toNativeSeparators(QFileInfo(path).absolutePath()))}));
            co_await telling;
            if (!self) co_return;
        }
    }
    setBusy(false);
}

QCoro::Task<bool> PrintPage::allowPop() {
    // Only pages given a question ask before closing.
    if (!leaveAsk_) co_return true;
    QPointer<PrintPage> self(this);
    auto asking = dialogs::confirm(this, title_, *leaveAsk_);
    const bool yes = co_await asking;
    // A page destroyed while the question was open answers false, even when the user agreed.
    co_return yes&& self;
}
