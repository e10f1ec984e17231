/*
 * Answers the print channel's "load", "cdp", "print" and "dialog" calls by driving a hidden web
 * view. invoke first makes sure a live view exists, then hands the call to a coroutine and awaits
 * its reply. load gives the HTML to the view's server and navigates to it, so later calls work on
 * the document that view shows. The dialog works on a snapshot in a second view, and printing
 * starts once that copy has loaded and the user has accepted. Coroutines that need the channel
 * after a wait hold a QPointer to it, as it can be destroyed while they are suspended.
 */
#include "print_channel.h"

#include <QCoro/QCoroSignal>
#include <QLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScreen>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include "font_file_path.h"
#include "later.h"
#include "print_devtools.h"
#include "print_dialog_place.h"
#include "print_doc_server.h"
#include "print_origin.h"
#include "print_view.h"

using nuv::ChannelReply;

namespace {

QString argString(const QVariantMap& args, const char* key) {
    const QVariant v = args.value(QLatin1String(key));
    // The type is checked because QVariant would convert: a number 5 would otherwise arrive as "5"
    // instead of counting as missing.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Only a real number counts: an integer is a missing value, as the channel's codec tells them apart.
double argDouble(const QVariantMap& args, const char* key) {
    const QVariant v = args.value(QLatin1String(key));
    // A width sent as the integer 8 gives 0.0, which print then answers with "other"; 8.0 passes.
    return v.typeId() == QMetaType::Double ? v.toDouble() : 0.0;
}

bool argBool(const QVariantMap& args, const char* key) {
    const QVariant v = args.value(QLatin1String(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Uses nothing of the channel, so a coroutine that resumes after the channel's destruction can
// still build its reply.
ChannelReply channelClosed() {
    return ChannelReply::error(QStringLiteral("no_webview"), QStringLiteral("the print channel closed"));
}

// Loads the document the view's server holds; true once the navigation succeeded, else the failure.
QCoro::Task<std::optional<QString>> navigateToDocument(PrintView* view) {
    Later<std::optional<QString>> finished;
    auto deliver = finished.deliver();
    // The context of both connections. It lives in the coroutine's frame, so they end with this
    // wait and a later navigation cannot report to an earlier one.
    QObject guard;
    QObject::connect(
        view->page(), &QWebEnginePage::loadingChanged, &guard, [deliver](const QWebEngineLoadingInfo& info) {
            // Reports about other addresses say nothing of this document and must not end the
            // wait.
            if (info.url() != print_origin::documentUrl()) return;
            switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    return;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    deliver(std::nullopt);
                    return;
                default:
                    deliver(QStringLiteral("navigation status ") + QString::number(info.errorCode()));
            }
        });
    // A renderer that has ended may send no further loading report, so its loss has to end the
    // wait too.
    QObject::connect(view, &PrintView::lost, &guard,
                     [deliver] { deliver(QStringLiteral("navigation status -1 (the renderer ended)")); });
    // Set after both connections are made, so that no report of this navigation is missed.
    view->page()->setUrl(print_origin::documentUrl());
    auto waiting = finished.value();
    // Two layers: the outer one is empty when no result was delivered, the inner one is empty on
    // success and holds the failure's text otherwise.
    std::optional<std::optional<QString>> outcome = co_await waiting;
    if (!outcome) co_return QStringLiteral("the print view closed");
    co_return *outcome;
}

}  // namespace

PrintChannel::PrintChannel(QWidget* window, QString fontsDir)
    : window_(window), fontsDir_(fontsDir.isEmpty() ? programFontsDir() : std::move(fontsDir)) {
    placeTimer_.setInterval(100);
    connect(&placeTimer_, &QTimer::timeout, this, &PrintChannel::placeDialogTick);
}

PrintChannel::~PrintChannel() {
    placeTimer_.stop();
    closeDialog();
    // The tools keep a plain pointer to the view, so they go before it, here and in ensureReady.
    devTools_.reset();
    view_.reset();
}

// Gives an empty string when the view can be used, else the reason it cannot. A lost view is
// replaced here, at the start of the next call, and not at the moment it is lost.
QString PrintChannel::ensureReady() {
    if (view_ && !viewLost_) return {};
    // A view whose renderer ended has failed its job already; the next job gets a fresh one.
    devTools_.reset();
    view_.reset();
    viewLost_ = false;
    // The scheme must be known to the web engine before the application object exists; without it the
    // view could not reach its document.
    if (!print_origin::registered())
        return QStringLiteral("print view: the document scheme was not registered at start-up");
    view_ = std::make_unique<PrintView>(fontsDir_);
    devTools_ = std::make_unique<PrintDevTools>(view_.get());
    // Sets a flag and no more: destroying the view inside its own signal would take it from under
    // the code that is emitting.
    connect(view_.get(), &PrintView::lost, this, [this] { viewLost_ = true; });
    return {};
}

// The parameters are taken by value because the coroutine's frame must own them across its waits.
// An unknown method also passes ensureReady first, so it can answer "no_webview" before "not
// implemented" is reached.
QCoro::Task<ChannelReply> PrintChannel::invoke(QString method, QVariant arguments) {
    const QVariantMap args = arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap();
    const QString failure = ensureReady();
    if (!failure.isEmpty()) co_return ChannelReply::error(QStringLiteral("no_webview"), failure);
    if (method == QStringLiteral("load")) {
        auto loading = load(argString(args, "html"));
        co_return co_await loading;
    }
    if (method == QStringLiteral("cdp")) {
        auto calling = cdp(argString(args, "method"), argString(args, "params"));
        co_return co_await calling;
    }
    if (method == QStringLiteral("print")) {
        auto printing = print(argString(args, "printer"), argDouble(args, "widthIn"),
                              argDouble(args, "heightIn"), argBool(args, "landscape"));
        co_return co_await printing;
    }
    if (method == QStringLiteral("dialog")) {
        auto opening = openDialog();
        co_return co_await opening;
    }
    co_return ChannelReply::notImplemented();
}

QCoro::Task<ChannelReply> PrintChannel::load(QString html) {
    // Two loads at once would navigate to the same address, and the first could take the second's
    // report for its own.
    if (loadPending_)
        co_return ChannelReply::error(QStringLiteral("busy"),
                                      QStringLiteral("a document is already loading"));
    QPointer<PrintChannel> self(this);
    loadPending_ = true;
    // Kept even when the navigation then fails: the document served is always the last one accepted.
    view_->server()->setDocument(html.toUtf8());
    auto navigating = navigateToDocument(view_.get());
    const std::optional<QString> failed = co_await navigating;
    if (!self) co_return channelClosed();
    // Cleared before the outcome is looked at, so a failed load does not leave the channel busy.
    loadPending_ = false;
    if (failed) co_return ChannelReply::error(QStringLiteral("load_failed"), *failed);
    co_return ChannelReply::ok(QVariant());
}

// Failures of the tools become a "cdp_failed" reply. An unknown method Foo.bar, for example, gives
// the text: failed {"code":-32601,"message":"'Foo.bar' wasn't found"}.
QCoro::Task<ChannelReply> PrintChannel::cdp(QString method, QString params) {
    QPointer<PrintChannel> self(this);
    QByteArray reply;
    QString failure;
    try {
        auto calling = devTools_->call(method, params.isEmpty() ? QByteArray("{}") : params.toUtf8());
        reply = co_await calling;
    } catch (const DevToolsFailure& e) {
        failure = QStringLiteral("failed ") + QString::fromUtf8(e.what());
    } catch (const PrintViewLost& e) {
        failure = QStringLiteral("failed ") + QString::fromUtf8(e.what());
    } catch (const PrintViewUnfit& e) {
        failure = QStringLiteral("failed ") + QString::fromUtf8(e.what());
    }
    if (!self) co_return channelClosed();
    if (!failure.isEmpty()) co_return ChannelReply::error(QStringLiteral("cdp_failed"), failure);
    co_return ChannelReply::ok(QString::fromUtf8(reply));
}

// The outcome of a print is a word in a successful reply: "ok", "unavailable" or "other". An error
// is returned when the channel has closed meanwhile.
QCoro::Task<ChannelReply> PrintChannel::print(QString printer, double widthIn, double heightIn,
                                              bool landscape) {
    // An empty name is the system's default printer.
    const QPrinterInfo target =
        printer.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printer);
    if (target.isNull()) co_return ChannelReply::ok(QStringLiteral("unavailable"));
    // Written as a negation so that NaN is turned away along with zero and negative sizes.
    if (!(widthIn > 0) || !(heightIn > 0)) co_return ChannelReply::ok(QStringLiteral("other"));
    // Held in the coroutine's frame until printFinished, as the web engine goes on using the
    // printer after print has returned.
    auto device = std::make_unique<QPrinter>(target, QPrinter::HighResolution);
    device->setFullPage(true);
    // The size is that of the upright sheet and the orientation turns it: 8.5 by 11 with landscape
    // prints 11 wide and 8.5 tall. ExactMatch keeps a size near a standard one from being replaced
    // by it.
    device->setPageLayout(
        QPageLayout(QPageSize(QSizeF(widthIn, heightIn), QPageSize::Inch, QString(), QPageSize::ExactMatch),
                    landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                    QPageLayout::Inch));
    if (!device->isValid()) co_return ChannelReply::ok(QStringLiteral("unavailable"));
    QPointer<PrintChannel> self(this);
    QPointer<QWebEngineView> view(view_->view());
    // The wait is set up before printing starts, so an early signal is not lost. Its result is
    // empty if the view goes away first, which counts as "other".
    auto finishing = qCoro(view.data(), &QWebEngineView::printFinished);
    view->print(device.get());
    const std::optional<bool> printed = co_await std::move(finishing);
    if (!self) co_return channelClosed();
    co_return ChannelReply::ok(printed && *printed ? QStringLiteral("ok") : QStringLiteral("other"));
}

QCoro::Task<ChannelReply> PrintChannel::openDialog() {
    QPointer<PrintChannel> self(this);
    QString snapshot;
    try {
        // Copies the page as it stands now, changes by scripts included. outerHTML leaves the
        // doctype out, and without one the copy would be laid out in quirks mode.
        auto copying =
            view_->run(QStringLiteral("(()=>{const d=document;return (d.doctype?'<!DOCTYPE "
                                      "html>':'')+d.documentElement.outerHTML})()"));
        snapshot = (co_await copying).toString();
    } catch (const PrintViewLost&) {
        snapshot.clear();
    }
    if (!self) co_return channelClosed();
    if (snapshot.isEmpty())
        co_return ChannelReply::error(QStringLiteral("print_failed"), QStringLiteral("no document to print"));
    closeDialog();
    dialogView_ = std::make_unique<PrintView>(fontsDir_);
    // The copy's view has a server of its own, so both views use the same address and get
    // different documents.
    dialogView_->server()->setDocument(snapshot.toUtf8());
    dialogPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(dialogPrinter_.get(), window_);
    dialog->setObjectName(QStringLiteral("print-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing; the QPointer then turns null instead of dangling.
    dialog_ = dialog;
    // Loading and accepting can come in either order. Each handler sets its own flag and checks
    // the other's, so the later of the two starts the print.
    dialogReady_ = false;
    dialogAccepted_ = false;
    connect(dialogView_->page(), &QWebEnginePage::loadFinished, this, [this](bool) {
        dialogReady_ = true;
        if (dialogAccepted_) printDialogCopy();
    });
    // The copy loads while the dialog is up; an early accept waits for it.
    connect(dialog, &QDialog::accepted, this, [this] {
        dialogAccepted_ = true;
        if (dialogReady_) printDialogCopy();
    });
    // Put off to the next turn of the event loop, since closeDialog frees the printer the dialog
    // uses while the dialog is still sending this signal.
    connect(dialog, &QDialog::rejected, this,
            [this] { QTimer::singleShot(0, this, [this] { closeDialog(); }); });
    dialogView_->page()->setUrl(print_origin::documentUrl());
    // Returns at once, unlike exec, so the reply tells that the dialog is up and not what the user
    // chose.
    dialog->open();
    placeTicks_ = 0;
    placeTimer_.start();
    co_return ChannelReply::ok(QVariant());
}

void PrintChannel::printDialogCopy() {
    if (!dialogView_) return;
    // A printer that is a file gets the view's own PDF, text and all, as Share PDF makes it: printed
    // through the system's printing, the file would hold pictures of the pages, many times the size.
    if (dialogPrinter_->outputFormat() == QPrinter::PdfFormat &&
        !dialogPrinter_->outputFileName().isEmpty()) {
        // Moving the view out lets the PDF job outlive the closeDialog queued next. dialogView_ is
        // null from here, so a repeated call returns at the top.
        saveDialogPdf(std::move(dialogView_), dialogPrinter_->outputFileName());
        QTimer::singleShot(0, this, [this] { closeDialog(); });
        return;
    }
    connect(dialogView_->view(), &QWebEngineView::printFinished, this,
            [this](bool) { QTimer::singleShot(0, this, [this] { closeDialog(); }); });
    dialogView_->view()->print(dialogPrinter_.get());
}

// Static, and owner of the view through its parameter, so the job touches no member and can finish
// after the channel is gone.
QCoro::Task<> PrintChannel::saveDialogPdf(std::unique_ptr<PrintView> copy, QString path) {
    // The copy is this job's own from here: a dialog opened meanwhile makes a copy of its own.
    try {
        PrintDevTools tools(copy.get());
        // The parameters the print engine asks for when it saves a PDF.
        const nlohmann::json params{
            {"printBackground", true}, {"preferCSSPageSize", true}, {"displayHeaderFooter", false},
            {"marginTop", 0},          {"marginBottom", 0},         {"marginLeft", 0},
            {"marginRight", 0}};
        auto printing =
            tools.call(QStringLiteral("Page.printToPDF"), QByteArray::fromStdString(params.dump()));
        const QByteArray reply = co_await printing;
        const nlohmann::json answer = nlohmann::json::parse(reply.toStdString());
        const QByteArray pdf =
            QByteArray::fromBase64(QByteArray::fromStdString(answer.at("data").get<std::string>()));
        // The data goes to a temporary file that replaces the target at commit, so a failed write
        // leaves an existing file of that name as it was.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
            qWarning("the PDF chosen in the print dialog cannot be written: %s",
                     qPrintable(out.errorString()));
    } catch (const std::exception& e) {
        qWarning("the PDF chosen in the print dialog was not made: %s", e.what());
    }
}

void PrintChannel::placeDialogTick() {
    if (dialog_ && dialog_->isVisible() && window_) {
        // Once shown and polished, at the size its contents ask for: left to itself it stays cramped,
        // its labels over one another.
        if (QLayout* layout = dialog_->layout()) layout->activate();
        // Grows a side but does not shrink one: 400 by 300 with a hint of 500 by 250 becomes 500
        // by 300.
        dialog_->resize(dialog_->size().expandedTo(dialog_->sizeHint()));
        const QScreen* screen = window_->screen();
        std::optional<QRect> work;
        if (screen) work = screen->availableGeometry();
        dialog_->move(printDialogPlace(window_->frameGeometry(), dialog_->frameGeometry().size(), work));
        placeTimer_.stop();
        return;
    }
    // Gives up on the 101st fruitless tick, about ten seconds at 100 ms each.
    if (++placeTicks_ > 100) placeTimer_.stop();
}

// Can be called with nothing open, as openDialog and the destructor do.
void PrintChannel::closeDialog() {
    placeTimer_.stop();
    if (dialog_) {
        QPrintDialog* open = dialog_;
        dialog_.clear();
        // Closing a visible dialog rejects it. Still connected, that would queue another
        // closeDialog, which could shut a dialog opened in the meantime.
        open->disconnect(this);
        open->close();
    }
    // The view goes before the printer, which a print still under way in it would be using.
    dialogView_.reset();
    dialogPrinter_.reset();
}
